// libFuzzer target: the folder name a Wine prefix's "wineserver" file holds. Whatever the file
// says, an accepted name is one plain component that cannot lead out of the temporary folder, and
// the server folders read off a prefix holding that file (as any bytes, read from disk) are
// "server-..." folders directly below a temporary folder, found without an exception.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/registry/wine_server.h"

namespace {

// A prefix folder of this process, removed when the fuzzer exits.
struct Prefix {
  std::filesystem::path dir;
  Prefix() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wine-server-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    dir = pattern;
  }
  ~Prefix() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

bool plainComponent(const std::filesystem::path& p) {
  return !p.empty() && p != "." && p != ".." && p.filename() == p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto name = platform::wineServerDirName(text);
  if (name) {
    if (name->empty() || name->size() > 255 || *name == "." || *name == "..") __builtin_trap();
    for (char c : *name) {
      if (c == '/' || static_cast<unsigned char>(c) < 0x20) __builtin_trap();
    }
    const std::filesystem::path joined = std::filesystem::path("/tmp") / *name;
    if (joined.parent_path() != "/tmp" || joined.filename() != *name) __builtin_trap();
  }

  static Prefix prefix;
  std::ofstream(prefix.dir / "wineserver", std::ios::binary | std::ios::trunc)
      .write(text.data(), text.size());
  for (const std::filesystem::path& dir : platform::wineServerDirs(prefix.dir)) {
    if (!dir.filename().string().starts_with("server-")) __builtin_trap();
    // <temporary folder>/<name from the file>/server-..., or /tmp/.wine-<uid>/server-...
    if (!plainComponent(dir.parent_path().filename())) __builtin_trap();
  }
  return 0;
}
