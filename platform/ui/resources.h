// A program's resources by number: bitmaps, the string table and the help topics. Bitmaps and
// help topics are files in the program's resource folder ("<id>.bmp" and "help/<context>.html");
// bitmaps and strings may also be registered in memory (tests, resources built into the program).
//
//   app.resources().setFolder(programFolder / "res");
//   if (auto b = LoadBitmapResource(app, 148)) button.setBitmap(*b);
//   app.showHelp(2004);   // the backend shows help/2004.html (headless: only recorded)
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/ui/bitmap.h"

namespace platform::ui {

class Application;

class Resources {
 public:
  void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  const std::filesystem::path& folder() const { return folder_; }

  void addBitmap(int id, Bitmap b) { bitmaps_[id] = std::move(b); }
  // The registered bitmap, else "<id>.bmp" from the folder (read once, then kept); nothing when
  // neither exists or the file is not a picture.
  std::optional<Bitmap> bitmap(int id) const;

  void addString(int id, std::string text) { strings_[id] = std::move(text); }
  bool hasString(int id) const { return strings_.count(id) != 0; }
  // The string with that number; empty when there is none (as loading a missing string gives).
  std::string string(int id) const;

  // Where the topic of a help context lies: "help/<context>.html" in the folder.
  std::filesystem::path helpTopic(int context) const;

 private:
  std::filesystem::path folder_;
  mutable std::map<int, Bitmap> bitmaps_;
  std::map<int, std::string> strings_;
};

// The bitmap resource `id` of the application.
std::optional<Bitmap> LoadBitmapResource(const Application& app, int id);
// The string `id` of the application's string table ("" when missing).
std::string LoadStringResource(const Application& app, int id);

}  // namespace platform::ui
