// Text from outside (archive entry names, values read from access points) made safe to print on
// a terminal: no byte of the result can move the cursor, retitle the window or start an escape
// sequence.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Keeps printable ASCII and well-formed UTF-8 as they are and writes every other byte as "\xNN"
// (uppercase hexadecimal): the C0 controls 0x00-0x1F (tab and line breaks included, so the
// result is one line), DEL 0x7F, the C1 controls U+0080-U+009F in their UTF-8 form (each of
// their two bytes) and every byte that is not part of a well-formed UTF-8 sequence (overlong
// forms, surrogates and values above U+10FFFF included). A backslash stays as it is, so the
// result is for reading, not for turning back into the original.
std::string EscapeControlCharacters(std::string_view text);

}  // namespace platform
