// The compressed disk set: the index "vtulst.dat" and the disk data files "zdata<n>.dsk" that one
// file's archive is fetched from. Both come from the medium and are treated as hostile: every
// read is checked, disk numbers are bounded and a damaged index ends in an exception.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/fs/file_system.h"

namespace setup {

// Highest disk number a distribution may name ("zdata999.dsk").
inline constexpr std::int32_t kLastDisk = 999;

// "vtulst.dat": four signed 32-bit little-endian integers per file (directory index, offset,
// disk number, length), found at the integer index the script's l<k> key gives.
class DiskSetIndex {
 public:
  explicit DiskSetIndex(platform::File file) : file_(std::move(file)) {}
  // Positions at an integer index; throws std::runtime_error for a negative or unreachable one.
  void seekRecord(std::int32_t index);
  // The next integer; throws std::runtime_error at the end of the file.
  std::int32_t next();

 private:
  platform::File file_;
};

// sourceDir (with its trailing backslash) + "zdata" + disk + ".dsk".
std::string DiskFileName(const std::string& sourceDir, std::int32_t disk);

struct FetchHooks {
  // Returns once the disk's data file is there (asking for the disk); leaves by throwing.
  std::function<void(std::int32_t disk)> waitForDisk;
  // After every block copied, with the bytes copied so far.
  std::function<void(std::int64_t copied)> afterBlock;
};

// Copies `length` bytes from `offset` of the disk's data file into `tempPath` (replacing it) in
// 2048-byte blocks; where a data file ends, the copy goes on in the next disk's file at the same
// offset. Throws std::runtime_error for a damaged entry (negative offset, length below 1, a disk
// outside 0 ... kLastDisk) and for read and write errors.
void FetchArchive(platform::FileSystem& fs, const std::string& sourceDir, std::int32_t offset,
                  std::int32_t disk, std::int32_t length, const std::string& tempPath,
                  const FetchHooks& hooks);

}  // namespace setup
