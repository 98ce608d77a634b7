/*
 * Finds whether a wineserver serves a prefix by checking for an fcntl lock on the "lock" file in
 * each server folder the prefix could use. The calls build on one another: wineServerDirs names
 * the candidate folders, runningWineServer tests their locks and falls back to scanning /proc for
 * wineserver processes in a folder of the same name, waitForWineServerEnd polls that check until a
 * deadline, and requireNoWineServer turns a timeout into an exception. TMPDIR and the prefix's
 * "wineserver" file are read again on every call, and nothing is cached between calls.
 */
#include "platform/registry/wine_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/fs/host_file.h"
#include "platform/text/printable.h"

namespace platform {
namespace {

// The contents of a small file, or nothing when it cannot be read. Under /proc a process may end
// between listing and reading (ESRCH); a prefix's "wineserver" may be anything.
std::optional<std::string> readSmallFile(const std::filesystem::path& file) {
  try {
    if (auto text = readHostFile(file, 4096)) return std::move(text->bytes);
  } catch (const std::system_error&) {
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> wineServerDirName(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  // Only one trailing newline is dropped, so "a\n\n" keeps a control character and is refused.
  // Bytes above 0x7f pass the check.
  if (text.empty() || text.size() > 255 || text == "." || text == "..") return std::nullopt;
  for (char c : text) {
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
  }
  return std::string(text);
}

std::vector<std::filesystem::path> wineServerDirs(const std::filesystem::path& prefix) {
  struct stat st {};
  if (::stat(prefix.c_str(), &st) != 0) return {};
  char leaf[64];
  // The device and inode are written in hex: device 0x803 and inode 0x1a2b give "server-803-1a2b".
  // Two 64-bit numbers need at most 40 characters, which fits in 64.
  std::snprintf(leaf, sizeof leaf, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));

  // The order is $TMPDIR/<name>, then /tmp/<name>, then the per-uid folder, which is always last.
  // An empty TMPDIR is skipped, and a missing or invalid "wineserver" file leaves only the per-uid
  // folder.
  std::vector<std::filesystem::path> bases;
  if (auto file = readSmallFile(prefix / "wineserver")) {
    if (auto name = wineServerDirName(*file)) {
      const char* tmp = std::getenv("TMPDIR");
      if (tmp && *tmp) bases.push_back(std::filesystem::path(tmp) / *name);
      bases.push_back(std::filesystem::path("/tmp") / *name);
    }
  }
  bases.push_back("/tmp/.wine-" + std::to_string(::getuid()));

  std::vector<std::filesystem::path> out;
  for (const auto& b : bases) out.push_back(b / leaf);
  return out;
}

namespace {

// Another process holds a lock on the file.
bool lockHeld(const std::filesystem::path& file) {
  // A missing or unopenable file counts as no server. With O_NOFOLLOW, a lock path that is a
  // symlink fails to open.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  // F_GETLK reports only a lock that conflicts with the write lock described. Because a process's
  // own locks never conflict with it, a lock held by the calling process is not seen. The zeroed
  // start and length cover the whole file.
  bool held = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace

std::vector<std::filesystem::path> wineServerProcessFolders(const std::filesystem::path& procRoot) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  // A root that cannot be opened yields an empty list. An error while advancing ends the scan with
  // what was found so far.
  for (std::filesystem::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string pid = it->path().filename();
    // Only all-digit entries are processes, so "self" and similar entries are skipped.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    auto comm = readSmallFile(it->path() / "comm");
    if (!comm || !comm->starts_with("wineserver")) continue;
    std::error_code linkEc;
    auto cwd = std::filesystem::read_symlink(it->path() / "cwd", linkEc);
    if (!linkEc) out.push_back(cwd);
  }
  return out;
}

std::optional<std::filesystem::path> runningWineServer(const std::filesystem::path& prefix) {
  const auto dirs = wineServerDirs(prefix);
  for (const auto& dir : dirs) {
    if (lockHeld(dir / "lock")) return dir;
  }
  // Empty dirs means the prefix could not be stat'd, so there is no leaf name to compare against.
  if (dirs.empty()) return std::nullopt;
  const auto leaf = dirs.front().filename();
  // Every candidate shares the same leaf, so the front one is enough to compare. This catches a
  // server started with another TMPDIR, and the lock check keeps a stale folder of the same name
  // from counting.
  for (const auto& dir : wineServerProcessFolders("/proc")) {
    if (dir.filename() == leaf && lockHeld(dir / "lock")) return dir;
  }
  return std::nullopt;
}

bool waitForWineServerEnd(const std::filesystem::path& prefix, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // The check comes before any sleep, so a patience of zero still checks once and fails at once if
  // a server runs. Between checks it sleeps 100 ms.
  while (runningWineServer(prefix)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

void requireNoWineServer(const std::filesystem::path& prefix, std::chrono::milliseconds patience) {
  if (waitForWineServerEnd(prefix, patience)) return;
  // The same escaped name is used both in the message and in the suggested command.
  const std::string name = EscapeControlCharacters(prefix.string());
  throw std::system_error(std::make_error_code(std::errc::device_or_resource_busy),
                          "the registry of the Wine prefix " + name +
                              " cannot be saved while a wineserver serves it (the server would write its own "
                              "copy over it when it ends); close the prefix's Wine programs or run "
                              "\"WINEPREFIX='" +
                              name + "' wineserver -k\", then try again");
}

}  // namespace platform
