// Any index and disk data files fetch within bounds: each entry either fails with an exception
// or leaves a temporary archive of exactly its length, and nothing is read or written outside
// the root.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/system/system.h"
#include "setup/engine/disk_set.h"

namespace {

struct Root {
  std::filesystem::path dir;
  std::unique_ptr<platform::System> system;
  Root() {
    std::string pattern = (std::filesystem::temp_directory_path() / "disk-set-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) __builtin_trap();
    dir = pattern;
    system = platform::System::create(dir / "root");
    system->fs().forceDirectories("C:\\CD");
  }
  ~Root() {
    system.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void Write(platform::FileSystem& fs, const std::string& win, const std::uint8_t* data, std::size_t size) {
  std::ofstream(*fs.toHost(win), std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Root root;
  platform::FileSystem& fs = root.system->fs();
  if (size < 1) return 0;
  // The first byte says how much of the rest is the index; the remainder is split over two disks.
  const std::size_t indexSize = std::min<std::size_t>(data[0], size - 1);
  const std::uint8_t* rest = data + 1 + indexSize;
  const std::size_t restSize = size - 1 - indexSize;
  Write(fs, "C:\\CD\\vtulst.dat", data + 1, indexSize);
  Write(fs, "C:\\CD\\zdata1.dsk", rest, restSize / 2);
  Write(fs, "C:\\CD\\zdata2.dsk", rest + restSize / 2, restSize - restSize / 2);
  fs.deleteFile("C:\\CD\\compress.tmp");

  setup::FetchHooks hooks;
  hooks.waitForDisk = [&fs](std::int32_t disk) {
    if (!fs.isFile(setup::DiskFileName("C:\\CD\\", disk))) throw std::runtime_error("disk missing");
  };
  for (std::int32_t record = 0; record < 4; ++record) {
    try {
      setup::DiskSetIndex index(fs.openRead("C:\\CD\\vtulst.dat"));
      index.seekRecord(record * 4);
      index.next();  // directory index
      const std::int32_t offset = index.next();
      const std::int32_t disk = index.next();
      const std::int32_t length = index.next();
      setup::FetchArchive(fs, "C:\\CD\\", offset, disk, length, "C:\\CD\\compress.tmp", hooks);
      if (fs.fileSize("C:\\CD\\compress.tmp") != length) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
  }
  return 0;
}
