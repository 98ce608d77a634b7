#include "platform/registry/wine_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/fs/host_file.h"

namespace platform {

std::optional<std::string> wineServerDirName(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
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
  std::snprintf(leaf, sizeof leaf, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));

  std::vector<std::filesystem::path> bases;
  if (auto file = readHostFile(prefix / "wineserver", 4096)) {
    if (auto name = wineServerDirName(file->bytes)) {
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
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  bool held = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// The server folders of the wineservers of this user that run now: a server works in its folder.
// This finds a server started with another TMPDIR than ours.
std::vector<std::filesystem::path> runningServerFolders() {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string pid = it->path().filename();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    auto comm = readHostFile(it->path() / "comm", 64);
    if (!comm || !comm->bytes.starts_with("wineserver")) continue;
    std::error_code linkEc;
    auto cwd = std::filesystem::read_symlink(it->path() / "cwd", linkEc);
    if (!linkEc) out.push_back(cwd);
  }
  return out;
}

}  // namespace

std::optional<std::filesystem::path> runningWineServer(const std::filesystem::path& prefix) {
  const auto dirs = wineServerDirs(prefix);
  for (const auto& dir : dirs) {
    if (lockHeld(dir / "lock")) return dir;
  }
  if (dirs.empty()) return std::nullopt;
  const auto leaf = dirs.front().filename();
  for (const auto& dir : runningServerFolders()) {
    if (dir.filename() == leaf && lockHeld(dir / "lock")) return dir;
  }
  return std::nullopt;
}

bool waitForWineServerEnd(const std::filesystem::path& prefix, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (runningWineServer(prefix)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace platform
