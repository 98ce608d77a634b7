// libFuzzer target: the folder name a Wine prefix's "wineserver" file holds. Whatever the file
// says, an accepted name is one plain component that cannot lead out of the temporary folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/registry/wine_server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto name = platform::wineServerDirName(text);
  if (!name) return 0;
  if (name->empty() || name->size() > 255 || *name == "." || *name == "..") __builtin_trap();
  for (char c : *name) {
    if (c == '/' || static_cast<unsigned char>(c) < 0x20) __builtin_trap();
  }
  const std::filesystem::path joined = std::filesystem::path("/tmp") / *name;
  if (joined.parent_path() != "/tmp" || joined.filename() != *name) __builtin_trap();
  return 0;
}
