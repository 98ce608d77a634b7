// `mkdist list` on arbitrary archive files: the listing either succeeds or refuses with
// PackError, and every line it prints is free of control characters.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "tools/mkdist/archive_listing.h"
#include "tools/mkdist/cli.h"

namespace {

// One scratch file per process, named by process id, reused for every input.
const std::filesystem::path& ArchivePath() {
  static const std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("mkdist-list-fuzz-" + std::to_string(getpid()) + ".arc");
  return p;
}

// A global whose destructor deletes the scratch file when the fuzzer process exits normally.
struct RemoveAtExit {
  ~RemoveAtExit() {
    std::error_code ec;
    std::filesystem::remove(ArchivePath(), ec);
  }
} removeAtExit;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    mkdist::Listing l = mkdist::ListArchive(mkdist::ByteView(data, size));
    // Any listed header or data offset beyond the input counts as a crash.
    for (const mkdist::ListedEntry& e : l.entries)
      if (e.dataOffset > size || e.headerOffset >= size) std::abort();
  } catch (const mkdist::PackError&) {
  }
  {
    std::ofstream out(ArchivePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::ostringstream out, err;
  const int rc = mkdist::RunCommandLine({"list", ArchivePath().string()}, out, err);
  // The command may succeed or fail, but only with exit code 0 or 1.
  if (rc != 0 && rc != 1) std::abort();
  for (const std::string& text : {out.str(), err.str()})
    for (char c : text) {
      const auto u = static_cast<unsigned char>(c);
      // Tabs, carriage returns, other control bytes and DEL all count as a crash; only newline may
      // appear.
      if ((u < 0x20 && c != '\n') || u == 0x7F) std::abort();
    }
  return 0;
}
