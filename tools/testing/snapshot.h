// Snapshots of a folder tree for before-and-after comparisons. snapshotRoot: a system root, every
// file, folder and link under it with its bytes and permissions (the hives are files too, so every
// registry value is in it). snapshotTouches: any folder, where a file whose modification time
// changed counts as changed too.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tools/testing/files.h"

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
      snap[rel] = "file " + std::to_string(st.st_mode & 07777) + " " + readFile(p);
    }
  }
  return snap;
}

// Every entry under a folder with its kind, size, time, link target and contents: two snapshots
// differ when anything was written, touched, linked or removed. A missing folder has none.
inline std::map<std::string, std::string> snapshotTouches(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  std::error_code ec;
  if (!fs::exists(dir, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::none, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    std::ostringstream d;
    auto st = fs::symlink_status(p, ec);
    if (fs::is_symlink(st)) {
      d << "link " << fs::read_symlink(p, ec).string();
    } else if (fs::is_directory(st)) {
      d << "dir";
    } else {
      std::ifstream in(p, std::ios::binary);
      d << "file " << fs::file_size(p, ec) << ' ' << fs::last_write_time(p, ec).time_since_epoch().count()
        << ' ' << in.rdbuf();
    }
    out[fs::relative(p, dir, ec).string()] = d.str();
  }
  return out;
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
