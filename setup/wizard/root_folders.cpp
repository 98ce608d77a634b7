/*
 * Lists a folder's entries through the file system and keeps only those with the directory
 * attribute; an unreadable folder gives an empty list.
 */
#include "setup/wizard/root_folders.h"

namespace setup {

std::vector<std::string> RootFolders::subfolders(const std::string& windowsPath) const {
  std::vector<std::string> out;
  const auto entries = fs_.listDirectory(windowsPath);
  if (!entries) return out;
  for (const auto& e : *entries)
    if (e.attributes & platform::kAttrDirectory) out.push_back(e.name);
  return out;
}

}  // namespace setup
