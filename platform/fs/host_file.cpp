/*
 * Reads and rewrites whole host files with POSIX calls: readHostFile makes one bounded read of a
 * regular file, and replaceHostFile writes a temporary file beside the target, syncs it and
 * renames it over the target. Each descriptor lives in a Descriptor, which closes it on every
 * exit, a throw included.
 */
#include "platform/fs/host_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {
namespace {

// The message is the action, a blank and the path, as in "cannot open /a/b".
std::system_error ioError(int err, const std::filesystem::path& file, const char* what) {
  return std::system_error(err, std::generic_category(), std::string(what) + " " + file.string());
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting the error a late write may only show here.
  int close() {
    // Setting fd_ to -1 keeps the destructor from closing that number again, when it may by then
    // belong to another file.
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

}  // namespace

std::optional<HostFileContents> readHostFile(const std::filesystem::path& file, std::size_t maxBytes) {
  // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below anyway.
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) {
    // A missing file is the one failure that is not thrown.
    if (errno == ENOENT) return std::nullopt;
    throw ioError(errno, file, "cannot open");
  }
  HostFileContents out;
  if (::fstat(fd.get(), &out.info) != 0) throw ioError(errno, file, "cannot read");
  // The checks use fstat on the open descriptor, so they judge the very file that is then read.
  if (S_ISDIR(out.info.st_mode)) throw ioError(EISDIR, file, "cannot read");
  if (!S_ISREG(out.info.st_mode)) throw ioError(EINVAL, file, "not a regular file:");
  if (static_cast<std::uintmax_t>(out.info.st_size) > maxBytes) throw ioError(EFBIG, file, "too large:");
  out.bytes.reserve(static_cast<std::size_t>(out.info.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ioError(errno, file, "cannot read");
    if (n == 0) break;
    // The file may have grown since fstat: the bound holds for what is read.
    if (out.bytes.size() + static_cast<std::size_t>(n) > maxBytes) throw ioError(EFBIG, file, "too large:");
    out.bytes.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

struct stat replaceHostFile(const std::filesystem::path& file, std::string_view bytes,
                            const ReplaceOptions& options) {
  std::filesystem::path tmp = file;
  tmp += options.tempSuffix.empty() ? ".tmp" + std::to_string(::getpid()) : options.tempSuffix;
  // O_TRUNC reuses a temporary file left by a crashed run; O_NOFOLLOW refuses one whose name is a
  // symlink.
  Descriptor fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (fd.get() < 0) throw ioError(errno, tmp, "cannot create");
  auto fail = [&](int err, const std::filesystem::path& which, const char* what) {
    ::unlink(tmp.c_str());
    return ioError(err, which, what);
  };
  struct stat old {};
  if (::stat(file.c_str(), &old) == 0) ::fchmod(fd.get(), old.st_mode & 07777);  // the file keeps its mode
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as EIO so the loop cannot spin.
    if (n <= 0) throw fail(n < 0 ? errno : EIO, tmp, "cannot write");
    done += static_cast<std::size_t>(n);
  }
  // Syncing before the rename means a crash after it never leaves the target with bytes not yet on
  // disk.
  if (::fsync(fd.get()) != 0) throw fail(errno, tmp, "cannot sync");
  struct stat written {};
  ::fstat(fd.get(), &written);
  if (fd.close() != 0) throw fail(errno, tmp, "cannot write");
  if (options.beforeRename) options.beforeRename(file, tmp);
  if (::rename(tmp.c_str(), file.c_str()) != 0) throw fail(errno, file, "cannot replace");
  std::filesystem::path dir = file.parent_path();
  // A folder that cannot be opened or synced is not reported; the new file is already in place.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);  // the rename itself reaches the disk
    ::close(dfd);
  }
  return written;
}

}  // namespace platform
