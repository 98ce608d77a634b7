// The installer's archive format as the packer sees it. The layout itself is defined once, in
// setup/Compress/archive_format.h, for the reader and the packer alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "setup/Compress/archive_format.h"

namespace mkdist {

using setup::kArchiveHeaderSize;
using setup::kEntryHeaderSize;

enum class Method : std::uint8_t {
  Stored = setup::kMethodStored,
  Rle = setup::kMethodRle,
  Lzh = setup::kMethodLzh,
  Custom = setup::kMethodCustom,
  Lh5 = setup::kMethodLh5,
};

// "NON", "RLE", "LZH", "CUS", "LH5"; "?" for other indexes.
std::string_view MethodId(std::uint8_t index);
inline std::string_view MethodId(Method m) {
  return MethodId(static_cast<std::uint8_t>(m));
}
// The identifiers above, case-sensitive. Custom data cannot be written by the packer.
std::optional<Method> MethodFromId(std::string_view id);

// Why an entry name cannot go into an archive (or onto a Windows disk); nothing when it can.
// The name is ANSI and must be a bare file name.
std::optional<std::string> EntryNameProblem(std::string_view ansiName);

}  // namespace mkdist
