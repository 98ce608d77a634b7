#include "platform/system/guarded_paths.h"

#include <system_error>
#include <vector>

#include "platform/system/system.h"
#include "platform/text/ansi.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExplorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
constexpr std::string_view kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";

// Whether `inner` is `outer` or lies below it (host paths, already canonical).
bool within(const fs::path& inner, const fs::path& outer) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

// Whether the Windows path `path` is `folder` or one of its parents ("C:\" and "C:\users" for
// "C:\users\user\Desktop").
bool atOrAbove(std::string_view path, std::string_view folder) {
  if (path.size() > folder.size()) return false;
  if (!equalsIgnoreCase(path, folder.substr(0, path.size()))) return false;
  return path.size() == folder.size() || path.back() == '\\' || folder[path.size()] == '\\';
}

// Folders spelled as the file system does, without a trailing backslash; unexpanded forms
// ("%USERPROFILE%\...") are left out.
std::vector<std::string> normalized(System& system, const std::vector<std::string>& folders) {
  std::vector<std::string> out;
  for (const std::string& f : folders) {
    if (f.size() < 2 || f[1] != ':') continue;
    std::string n = system.fs().normalize(f).value_or(f);
    while (n.size() > 3 && n.back() == '\\') n.pop_back();
    out.push_back(n);
  }
  return out;
}

// The shell folders the root and its registry name (Desktop, Programs, Documents ...).
std::vector<std::string> shellFolders(System& system) {
  SystemRoot& root = system.root();
  std::vector<std::string> folders;
  for (const auto& f : root.userShellFolders()) folders.push_back(f.path);
  for (const auto& f : root.commonShellFolders()) folders.push_back(f.path);
  Registry& reg = system.registry();
  for (RootKey key : {RootKey::CurrentUser, RootKey::LocalMachine}) {
    for (std::string_view sub : {"Shell Folders", "User Shell Folders"}) {
      std::string path = std::string(kExplorer) + std::string(sub);
      for (const std::string& name : reg.valueNames(key, path)) {
        if (auto v = reg.readString(key, path, name)) folders.push_back(*v);
      }
    }
  }
  return normalized(system, folders);
}

std::vector<std::string> protectedFolders(System& system) {
  SystemRoot& root = system.root();
  std::vector<std::string> folders{root.windowsDir(), root.systemDir(),      root.fontsDir(),
                                   root.tempDir(),    root.userProfileDir(), "C:\\users\\Public"};
  if (root.is64Bit()) folders.push_back(root.windowsDir() + "\\syswow64");
  Registry& reg = system.registry();
  for (std::string_view name : {"ProgramFilesDir", "CommonFilesDir", "ProgramFilesDir (x86)"}) {
    if (auto v = reg.readString(RootKey::LocalMachine, kCurrentVersion, name)) folders.push_back(*v);
  }
  folders.push_back("C:\\Program Files");
  folders.push_back("C:\\Program Files\\Common Files");
  std::vector<std::string> out = normalized(system, folders);
  for (std::string& f : shellFolders(system)) out.push_back(std::move(f));
  return out;
}

// Where a shell folder that holds `path` leads on the host, when that is outside the drive: Wine
// links a prefix's Desktop, Documents, Music ... to the host user's folders, and a program puts
// its desktop link there. Nothing when no shell folder above `path` leads elsewhere.
std::vector<fs::path> linkedShellFolderTargets(System& system, const std::string& path) {
  std::vector<fs::path> targets;
  for (const std::string& folder : shellFolders(system)) {
    if (!atOrAbove(folder, path) || folder.size() == path.size()) continue;
    std::optional<fs::path> host = system.fs().toHost(folder);
    std::error_code ec;
    if (!host || !fs::is_symlink(*host, ec)) continue;
    fs::path target = fs::canonical(*host, ec);
    if (!ec && fs::is_directory(target, ec)) targets.push_back(target);
  }
  return targets;
}

}  // namespace

std::optional<GuardedPath> CheckModifiablePath(System& system, std::string_view winPath, std::string* refusal,
                                               bool* systemFolder) {
  if (systemFolder) *systemFolder = false;
  auto refuse = [&](std::string why) -> std::optional<GuardedPath> {
    if (refusal) *refusal = std::move(why);
    return std::nullopt;
  };
  if (winPath.size() < 3 || winPath[1] != ':' || (winPath[2] != '\\' && winPath[2] != '/'))
    return refuse("not a full path with a drive letter");
  std::optional<std::string> norm = system.fs().normalize(winPath);
  if (!norm) return refuse("not a path of this system");
  std::string path = *norm;
  while (path.size() > 3 && path.back() == '\\') path.pop_back();

  // First the drive: it must lead to a folder inside the root.
  std::error_code ec;
  fs::path rootDir = fs::weakly_canonical(system.root().hostDir(), ec);
  if (ec) return refuse("the root folder cannot be resolved");
  std::string letter(1, lowerAnsi(path[0]));
  fs::path drive = fs::weakly_canonical(system.root().dosDevicesDir() / (letter + ":"), ec);
  if (ec || !within(drive, rootDir) || drive == rootDir) return refuse("on a drive outside the root");

  if (path.size() <= 3) {
    if (systemFolder) *systemFolder = true;
    return refuse("a drive root");
  }
  for (const std::string& folder : protectedFolders(system)) {
    if (atOrAbove(path, folder)) {
      if (systemFolder) *systemFolder = true;
      return refuse("a folder of the system itself (" + folder + ")");
    }
  }

  std::optional<fs::path> host = system.fs().toHost(path);
  if (!host) return refuse("not a path of this system");
  // The folder holding the path is resolved through its links; the last component is not, so a
  // link named by a record is removed itself rather than what it points to.
  fs::path parent = fs::weakly_canonical(host->parent_path(), ec);
  if (ec) return refuse("leads outside its drive");
  if (within(parent, drive)) return GuardedPath{path, parent / host->filename()};
  // Below a shell folder that the root links to a host folder, the path must stay inside that
  // folder: a link inside it that leads elsewhere is not followed.
  for (const fs::path& target : linkedShellFolderTargets(system, path)) {
    if (within(parent, target)) return GuardedPath{path, parent / host->filename()};
  }
  return refuse("leads outside its drive");
}

}  // namespace platform
