// A snapshot of a system root for before-and-after comparisons: every file, folder and link under
// it with its bytes and permissions (the hives are files too, so every registry value is in it).
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "tools/testing/process.h"

namespace kittest {

using RootSnapshot = std::map<std::string, std::string>;  // relative path -> kind, mode and bytes

inline RootSnapshot snapshotRoot(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  RootSnapshot snap;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    std::string rel = fs::relative(p, root).string();
    struct stat st {};
    ::lstat(p.c_str(), &st);
    if (it->is_symlink()) {
      snap[rel] = "link " + fs::read_symlink(p).string();
      it.disable_recursion_pending();
    } else if (it->is_directory()) {
      snap[rel] = "dir " + std::to_string(st.st_mode & 07777);
    } else {
      snap[rel] = "file " + std::to_string(st.st_mode & 07777) + " " + readWhole(p);
    }
  }
  return snap;
}

// The entries that differ, one per line, for a readable failure message.
inline std::string snapshotDifference(const RootSnapshot& before, const RootSnapshot& after) {
  std::string out;
  for (const auto& [path, what] : before) {
    auto it = after.find(path);
    if (it == after.end())
      out += "removed: " + path + "\n";
    else if (it->second != what)
      out += "changed: " + path + "\n";
  }
  for (const auto& [path, what] : after)
    if (!before.count(path)) out += "added: " + path + "\n";
  return out;
}

}  // namespace kittest
