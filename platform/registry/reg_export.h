// regedit's export of a key with its values and subkeys, as a "Windows Registry Editor Version
// 5.00" file in UTF-16LE with its byte-order mark (what regedit writes and Wine's reg reads).
// Strings are written quoted with \\ and \" escapes; a string holding a line break or a NUL, and
// every type other than REG_SZ and REG_DWORD, is written as hex(N): bytes, so an import of the
// file gives back the same data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace platform {

// The file's bytes, or nothing when the key does not exist.
std::optional<std::string> exportRegKey(const Registry& registry, RootKey root, std::string_view path);

// The text of the file before it is encoded (one line per entry, CR LF line ends), for printing.
std::optional<std::u16string> exportRegText(const Registry& registry, RootKey root, std::string_view path);

}  // namespace platform
