// The text forms of registry values, as Wine's hive files and regedit's .reg files write them:
//   dword:0000001f      hex:01,02,ff      hex(2):25,00,00,00      "text with \"escapes\""
// The hive reader works on the file's bytes, the .reg importer on UTF-16 text (a version 5 file
// may be UTF-16), so each piece reads both. What a form may hold beyond this (continuation lines,
// comments after a value) is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform::regvalue {

// The hexadecimal digits at the front: their value (0xFFFFFFFF for anything larger) and how many
// there are (0: no number).
struct HexNumber {
  std::uint32_t value = 0;
  std::size_t digits = 0;
};
HexNumber hexNumber(std::string_view s);
HexNumber hexNumber(std::u16string_view s);

// "hex:" (REG_BINARY) or "hex(N):" with the type N in up to eight hexadecimal digits, at the
// front of s: the type and the length of the tag, or nothing.
std::optional<std::pair<std::uint32_t, std::size_t>> hexTag(std::string_view s);
std::optional<std::pair<std::uint32_t, std::size_t>> hexTag(std::u16string_view s);

// Bytes in hexadecimal separated by commas (blanks around a comma are allowed), appended to
// `out`; `s` moves past them and the blanks after them. Stops at the first character that starts
// no byte. False when a byte is larger than 0xff or has more than maxDigits digits.
bool hexBytes(std::string_view& s, std::string& out, std::size_t maxDigits);
bool hexBytes(std::u16string_view& s, std::string& out, std::size_t maxDigits);

// The escapes a quoted text may hold.
enum class Escapes {
  // Wine's hive files: \a \b \e \f \n \r \t \v, \x and up to four hexadecimal digits, up to three
  // octal digits, and a backslash before any other character stands for that character.
  Wine,
  // regedit's .reg files: \\ and the closing character, \n \r \0; a backslash before anything else
  // is kept with it (a hand-typed C:\Temp keeps its backslash).
  Regedit,
};

// The text up to the first unescaped `end` character, and the number of characters read
// including `end`; nothing when `end` never comes. Bytes outside escapes are UTF-8, a stray byte
// taken as Latin-1.
std::optional<std::pair<std::u16string, std::size_t>> unescape(std::string_view src, char end,
                                                               Escapes escapes);
std::optional<std::pair<std::u16string, std::size_t>> unescape(std::u16string_view src, char16_t end,
                                                               Escapes escapes);

// Text in Wine's escapes, as its hive writer puts it: backslashes before "\" and the two quote
// characters given, control characters as C escapes or in octal, characters beyond ASCII as \x.
std::string escapeWine(std::u16string_view s, char quote1, char quote2);

}  // namespace platform::regvalue
