/*
 * Reads the vtulst.dat index and pulls one archive span out of the zdata<n>.dsk files into a
 * temporary file. The span may continue on following disks at the same offset. Every failure
 * throws std::runtime_error, and the optional hooks let the caller wait for a disk and show
 * progress.
 */
#include "setup/engine/disk_set.h"

#include <array>
#include <stdexcept>

namespace setup {

namespace {
constexpr std::size_t kBlock = 2048;
}

void DiskSetIndex::seekRecord(std::int32_t index) {
  // Positions count 4-byte values: index 10 seeks to byte 40, and a negative index throws.
  if (index < 0 || !file_.seek(std::int64_t{index} * 4)) throw std::runtime_error("Seek error in vtulst.dat");
}

std::int32_t DiskSetIndex::next() {
  std::array<std::uint8_t, 4> b{};
  if (file_.read(b.data(), b.size()) != b.size()) throw std::runtime_error("Read beyond end of vtulst.dat");
  // Little-endian: the bytes 01 02 00 00 give 0x0201 = 513.
  return static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                                   std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24);
}

std::string DiskFileName(const std::string& sourceDir, std::int32_t disk) {
  // sourceDir + "zdata2.dsk" for disk 2.
  return sourceDir + "zdata" + std::to_string(disk) + ".dsk";
}

void FetchArchive(platform::FileSystem& fs, const std::string& sourceDir, std::int32_t offset,
                  std::int32_t disk, std::int32_t length, const std::string& tempPath,
                  const FetchHooks& hooks) {
  if (offset < 0 || length <= 0) throw std::runtime_error("Damaged entry in vtulst.dat");
  auto openDisk = [&](std::int32_t n) {
    // Only disks 0 ... kLastDisk are accepted. The caller may block in waitForDisk until the
    // disk's file exists.
    if (n < 0 || n > kLastDisk) throw std::runtime_error("No disk " + std::to_string(n));
    if (hooks.waitForDisk) hooks.waitForDisk(n);
    platform::File data = fs.openRead(DiskFileName(sourceDir, n));
    if (!data || !data.seek(offset)) throw std::runtime_error("Cannot read " + DiskFileName(sourceDir, n));
    return data;
  };
  platform::File data = openDisk(disk);
  platform::File temp = fs.create(tempPath);
  if (!temp) throw std::runtime_error("Cannot create " + tempPath);
  std::array<std::uint8_t, kBlock> buffer{};
  std::int64_t remaining = length;
  while (remaining > 0) {
    const std::size_t got = data.read(buffer.data(), buffer.size());
    if (data.failed()) throw std::runtime_error("Read error in " + DiskFileName(sourceDir, disk));
    // With length 5000 and 3000 bytes left on the disk: 2048 bytes are written, then 952, and that
    // short block switches to the next disk with 2000 remaining. The next 2048-byte read covers
    // it, and only 2000 bytes are written.
    if (static_cast<std::int64_t>(got) < remaining) {
      if (temp.write(buffer.data(), got) != got) throw std::runtime_error("Write error in " + tempPath);
      remaining -= static_cast<std::int64_t>(got);
      if (got < kBlock) {
        // This disk's data file has ended: the archive goes on at the same offset on the next.
        data.close();
        data = openDisk(++disk);
      }
    } else {
      const auto last = static_cast<std::size_t>(remaining);
      if (temp.write(buffer.data(), last) != last) throw std::runtime_error("Write error in " + tempPath);
      remaining = 0;
    }
    // afterBlock receives the bytes written so far, from 1 up to length.
    if (hooks.afterBlock) hooks.afterBlock(length - remaining);
  }
  data.close();
  // A failing close throws, so a temporary archive that was not fully written is never passed on
  // as complete.
  if (!temp.close()) throw std::runtime_error("Write error in " + tempPath);
}

}  // namespace setup
