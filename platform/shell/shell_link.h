// A shell link object, like the shell's: set the target path, arguments, working folder, icon
// location and description, then save it as an MS-SHLLINK ".lnk" file. Texts are ANSI and are
// stored as Unicode strings; a target on a drive or a UNC share is also described by a link-info
// block (its local base path, or its share and the path below it), which is what readers resolve.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class FileSystem;

class ShellLink {
 public:
  // Bounds of one text (the format counts characters in 16 bits; the shell stops far earlier).
  static constexpr std::size_t kMaxPath = 259;
  static constexpr std::size_t kMaxText = 1024;

  void setPath(std::string_view target) { path_ = target; }
  void setArguments(std::string_view arguments) { arguments_ = arguments; }
  void setWorkingDirectory(std::string_view folder) { workingDirectory_ = folder; }
  void setIconLocation(std::string_view file, int index) {
    iconFile_ = file;
    iconIndex_ = index;
  }
  void setDescription(std::string_view text) { description_ = text; }

  const std::string& path() const { return path_; }
  const std::string& arguments() const { return arguments_; }
  const std::string& workingDirectory() const { return workingDirectory_; }
  const std::string& iconFile() const { return iconFile_; }
  int iconIndex() const { return iconIndex_; }
  const std::string& description() const { return description_; }

  // The bytes of the ".lnk" file; nothing when a text is longer than its bound. With a file
  // system, the target's attributes, size and date are recorded when it exists.
  std::optional<std::string> serialize(const FileSystem* fs = nullptr) const;
  // Writes the file (replacing an existing one); false when it cannot be written.
  bool save(FileSystem& fs, std::string_view linkPath) const;

 private:
  std::string path_, arguments_, workingDirectory_, iconFile_, description_;
  int iconIndex_ = 0;
};

}  // namespace platform
