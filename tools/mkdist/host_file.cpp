#include "tools/mkdist/host_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>

#include "platform/fs/file_system.h"
#include "platform/text/ansi.h"

namespace mkdist {

namespace fs = std::filesystem;

std::optional<fs::path> FindBelow(const fs::path& base, const std::vector<std::string>& components) {
  fs::path at = base;
  for (const std::string& ansi : components) {
    if (ansi.empty() || ansi == "." || ansi == "..") return std::nullopt;
    std::string host = platform::ansiToUtf8(ansi);
    std::error_code ec;
    if (fs::exists(at / host, ec)) {
      at /= host;
      continue;
    }
    std::optional<fs::path> found;
    for (const auto& entry : fs::directory_iterator(at, ec)) {
      std::string name = entry.path().filename().string();
      if (platform::equalsIgnoreCase(platform::utf8ToAnsi(name), ansi)) {
        found = entry.path();
        break;
      }
    }
    if (!found) return std::nullopt;
    at = *found;
  }
  return at;
}

std::optional<std::string> AnsiFileName(const std::string& utf8Name) {
  std::string ansi = platform::utf8ToAnsi(utf8Name);
  if (platform::ansiToUtf8(ansi) != utf8Name) return std::nullopt;
  return ansi;
}

namespace {

// File systems whose "regular files" are views of the kernel or of processes: their sizes say
// nothing and reading them may block, fail or never end.
bool IsPseudoFileSystem(int fd) {
  struct statfs fsInfo {};
  if (::fstatfs(fd, &fsInfo) != 0) return true;
  switch (static_cast<unsigned long>(fsInfo.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
      return true;
    default:
      return false;
  }
}

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

EntryInput LoadHostFile(const fs::path& hostPath, std::string ansiName) {
  // Opened first and judged by what was opened, so the file cannot be swapped between the
  // check and the read; O_NONBLOCK keeps a FIFO from stalling the open.
  Descriptor file{::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  struct stat st {};
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0)
    throw PackError("\"" + hostPath.string() + "\" is not a readable file");
  if (!S_ISREG(st.st_mode) || IsPseudoFileSystem(file.fd))
    throw PackError("\"" + hostPath.string() + "\" is not a regular file; only regular files can be packed");
  if (static_cast<std::uint64_t>(st.st_size) > 0x7FFFFFFFu)
    throw PackError("\"" + hostPath.string() +
                    "\" is 2 GB or larger; the archive format holds sizes below 2 GB");
  EntryInput e;
  e.name = std::move(ansiName);
  e.data.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < e.data.size()) {
    const ssize_t n = ::read(file.fd, e.data.data() + got, e.data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw PackError("cannot read \"" + hostPath.string() + "\"");
    got += static_cast<std::size_t>(n);
  }
  // A file that holds more than its size said is changing under the packer.
  std::uint8_t extra = 0;
  ssize_t more;
  do {
    more = ::read(file.fd, &extra, 1);
  } while (more < 0 && errno == EINTR);
  if (more != 0) throw PackError("\"" + hostPath.string() + "\" changed while it was read");
  e.dosDateTime = platform::DosDateTime::fromUnix(st.st_mtime);
  std::uint16_t attrs = platform::kAttrArchive;
  char buf[32] = {};
  ssize_t n = ::fgetxattr(file.fd, "user.DOSATTRIB", buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = 0;
    // Wine and Samba write the bits as text, "0x22".
    char* end = nullptr;
    unsigned long v = std::strtoul(buf, &end, 0);
    if (end != buf)
      attrs = static_cast<std::uint16_t>(
          v & (platform::kAttrHidden | platform::kAttrSystem | platform::kAttrArchive));
  }
  if (!(st.st_mode & S_IWUSR)) attrs |= platform::kAttrReadOnly;
  e.attributes = attrs;
  return e;
}

}  // namespace mkdist
