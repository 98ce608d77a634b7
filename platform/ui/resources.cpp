/*
 * Looks up a program's numbered resources. Bitmaps come from the in-memory map, or else from
 * "<id>.bmp" in the folder, read once and then kept in that map. Strings come only from their map,
 * and the two free functions forward to the application's Resources.
 */
#include "platform/ui/resources.h"

#include <system_error>

#include "platform/ui/application.h"

namespace platform::ui {

std::optional<Bitmap> Resources::bitmap(int id) const {
  if (auto it = bitmaps_.find(id); it != bitmaps_.end()) return it->second;
  // With no folder set or a negative id, nothing is looked for on disk.
  if (folder_.empty() || id < 0) return std::nullopt;
  const auto path = folder_ / (std::to_string(id) + ".bmp");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  auto b = Bitmap::loadFile(path.string());
  // Only a successful load is cached, so a file that failed to load is read again on the next
  // call.
  if (b) bitmaps_[id] = *b;
  return b;
}

std::string Resources::string(int id) const {
  auto it = strings_.find(id);
  return it == strings_.end() ? std::string() : it->second;
}

std::filesystem::path Resources::helpTopic(int context) const {
  return folder_ / "help" / (std::to_string(context) + ".html");
}

std::optional<Bitmap> LoadBitmapResource(const Application& app, int id) {
  return app.resources().bitmap(id);
}

std::string LoadStringResource(const Application& app, int id) {
  return app.resources().string(id);
}

}  // namespace platform::ui
