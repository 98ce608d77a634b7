/*
 * Checks names with platform::winpath::isValidName and splits off the part after the last
 * separator.
 */
#include "setup/Compress/entry_name.h"

#include "platform/fs/windows_path.h"

namespace setup {

bool IsPlainFileName(std::string_view name) {
  if (!platform::winpath::isValidName(name)) return false;
  // Windows drops trailing dots and blanks, so the stripped name, which may be empty, must pass
  // the check too.
  std::string_view kept = name;
  while (!kept.empty() && (kept.back() == '.' || kept.back() == ' ')) kept.remove_suffix(1);
  return platform::winpath::isValidName(kept);
}

std::string_view FileNamePart(std::string_view name) {
  const auto cut = name.find_last_of("\\/:");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

}  // namespace setup
