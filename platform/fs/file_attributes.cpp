// Attributes, dates and free space.
#include "platform/fs/file_system.h"

#include "platform/fs/file_system_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <cerrno>
#include <cstdio>
#include <limits>

namespace platform {
namespace {

// The extended attribute holds only hidden, system and archive, as hex text.
constexpr const char* kDosAttrib = "user.DOSATTRIB";
// The bits the extended attribute carries; read-only and directory come from the host itself.
constexpr std::uint32_t kStoredBits = kAttrHidden | kAttrSystem | kAttrArchive;

// Wine writes "0x22"; Samba writes the same text followed by a NUL and a binary record.
std::optional<std::uint32_t> readDosAttrib(const std::filesystem::path& p) {
  // Only 256 bytes are read; a longer attribute makes getxattr fail, and n < 3 then turns that
  // into no value.
  char buf[256];
  ssize_t n = ::getxattr(p.c_str(), kDosAttrib, buf, sizeof buf);
  if (n < 3 || buf[0] != '0' || (buf[1] != 'x' && buf[1] != 'X')) return std::nullopt;
  std::uint32_t v = 0;
  ssize_t i = 2;
  // At most eight hex digits (bytes 2..9), enough for 32 bits. Parsing stops at the first non-hex
  // byte, such as Samba's NUL, so "0x22" parses as 0x22.
  for (; i < n && i < 10; ++i) {
    char c = buf[i];
    int d = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : -1;
    if (d < 0) break;
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  // A bare "0x" without digits counts as no attribute.
  if (i == 2) return std::nullopt;
  return v;
}

// These errors mean the host file system keeps no extended attributes.
bool unsupported(int e) {
  return e == ENOTSUP || e == EOPNOTSUPP || e == ENOSYS;
}

// Clamps large block counts to the 32-bit maximum instead of wrapping.
std::uint32_t capped(unsigned long long v) {
  return v > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                       : static_cast<std::uint32_t>(v);
}

}  // namespace

std::optional<std::uint32_t> FileSystem::attributes(std::string_view winPath) const {
  auto h = toHost(winPath);
  struct stat st {};
  if (!h || ::stat(h->c_str(), &st) != 0) return std::nullopt;
  std::uint32_t a = 0;
  auto stored = readDosAttrib(*h);
  // Folders get the directory bit plus any stored bits; their mode never makes them read-only.
  if (S_ISDIR(st.st_mode)) {
    a = kAttrDirectory | (stored ? (*stored & kStoredBits) : 0);
  } else {
    // A file with no stored attribute is reported as archive; stored bits outside kStoredBits are
    // ignored.
    a = stored ? (*stored & kStoredBits) : kAttrArchive;
    // Read-only follows the owner write bit alone.
    if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  }
  return a;
}

bool FileSystem::setAttributes(std::string_view winPath, std::uint32_t attrs) {
  auto h = toHost(winPath);
  struct stat st {};
  if (!h || ::stat(h->c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    mode_t mode = st.st_mode & 07777;
    // Read-only clears all three write bits, while undoing it restores only the owner's: 0644
    // becomes 0444, then 0644 again.
    mode_t want = (attrs & kAttrReadOnly) ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
    // chmod runs only when the mode actually changes.
    if (want != mode && ::chmod(h->c_str(), want) != 0) return false;
  }
  char text[16];
  int len = std::snprintf(text, sizeof text, "0x%x", attrs & kStoredBits);
  // A host without extended attributes still succeeds, keeping the read-only change; any other
  // failure returns false after the chmod already took effect.
  if (::setxattr(h->c_str(), kDosAttrib, text, static_cast<std::size_t>(len), 0) != 0 &&
      !unsupported(errno)) {
    return false;
  }
  return true;
}

std::optional<std::uint32_t> FileSystem::dosDateTime(std::string_view winPath) const {
  auto h = toHost(winPath);
  struct stat st {};
  if (!h || ::stat(h->c_str(), &st) != 0) return std::nullopt;
  // Only whole seconds of the modification time are used; years outside 1980..2107 clamp as
  // fromUnix does.
  return DosDateTime::fromUnix(st.st_mtim.tv_sec);
}

bool FileSystem::setDosDateTime(std::string_view winPath, std::uint32_t dos) {
  auto h = toHost(winPath);
  auto t = DosDateTime::toUnix(dos);
  if (!h || !t) return false;
  // The first entry leaves the access time alone; the second sets the modification time with zero
  // nanoseconds.
  struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*t), 0}};
  return ::utimensat(AT_FDCWD, h->c_str(), times, 0) == 0;
}

std::optional<DiskFreeSpace> FileSystem::freeSpace(std::string_view winPath) const {
  auto r = resolve(winPath);
  if (!r) return std::nullopt;
  struct statvfs sv {};
  if (::statvfs(r->driveRoot.c_str(), &sv) != 0) return std::nullopt;
  // statvfs counts blocks in units of f_frsize, so it is preferred, with f_bsize as a fallback
  // when it is 0.
  unsigned long long cluster = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
  if (cluster == 0) return std::nullopt;
  DiskFreeSpace d;
  // A cluster that is a multiple of 512 is reported as 512-byte sectors, so 4096 gives 8 sectors
  // of 512. Any other size gives one sector of the whole cluster.
  d.bytesPerSector = cluster % 512 == 0 ? 512 : capped(cluster);
  d.sectorsPerCluster = capped(cluster / d.bytesPerSector);
  // What an ordinary user may still fill, as Windows reports the caller's quota.
  d.freeClusters = capped(sv.f_bavail);
  d.totalClusters = capped(sv.f_blocks);
  // The byte totals are 64-bit products and are not capped, unlike the cluster counts above.
  d.freeBytes = static_cast<std::uint64_t>(sv.f_bavail) * cluster;
  d.totalBytes = static_cast<std::uint64_t>(sv.f_blocks) * cluster;
  return d;
}

}  // namespace platform
