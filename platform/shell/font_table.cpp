/*
 * Records font files by their normalised path, with each path stored once in the order it was
 * first added.
 */
#include "platform/shell/font_table.h"

#include <algorithm>

#include "platform/fs/file_system.h"

namespace platform {

bool FontTable::addFontResource(const FileSystem& fs, std::string_view file) {
  const std::optional<std::string> path = fs.normalize(file);
  if (!path || !fs.isFile(*path)) return false;
  if (std::find(fonts_.begin(), fonts_.end(), *path) == fonts_.end()) fonts_.push_back(*path);
  return true;
}

}  // namespace platform
