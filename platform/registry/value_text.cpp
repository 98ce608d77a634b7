/*
 * Turns the text forms of registry values into data and back. hexNumberOf, hexTagOf and hexBytesOf
 * read the hexadecimal parts of a value, unescapeOf reads a quoted text under Wine's or regedit's
 * escapes, and escapeWine writes text so that unescapeOf with Escapes::Wine reads it back. Each
 * reader is a template over char and char16_t, reached through the pairs of public overloads near
 * the end, so file bytes and UTF-16 text are parsed by the same code. No state is shared between
 * calls.
 */
#include "platform/registry/value_text.h"

#include <cstdio>
#include <type_traits>

#include "platform/registry/registry.h"
#include "platform/text/utf16.h"

namespace platform::regvalue {
namespace {

template <class Char>
bool isHex(Char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
template <class Char>
unsigned hexVal(Char c) {
  // Folding to lower case with | 0x20 lets one formula serve both cases: 'B' becomes 'b', and 'b'
  // - 'a' + 10 gives 11.
  return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
}
template <class Char>
bool isBlank(Char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
template <class Char>
void skipBlanks(std::basic_string_view<Char>& s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
}

template <class Char>
HexNumber hexNumberOf(std::basic_string_view<Char> s) {
  HexNumber n;
  std::uint64_t x = 0;
  // Digits are still counted after the value stops growing, so "123456789" gives 0xFFFFFFFF with 9
  // digits. Clamping on each step keeps x below 0xFFFFFFFF * 16 + 15, which fits in 64 bits.
  while (n.digits < s.size() && isHex(s[n.digits])) {
    x = x * 16 + hexVal(s[n.digits++]);
    if (x > 0xFFFFFFFFull) x = 0xFFFFFFFFull;
  }
  n.value = static_cast<std::uint32_t>(x);
  return n;
}

template <class Char>
std::optional<std::pair<std::uint32_t, std::size_t>> hexTagOf(std::basic_string_view<Char> s) {
  auto startsWith = [&](std::string_view p) {
    if (s.size() < p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (s[i] != static_cast<Char>(p[i])) return false;
    }
    return true;
  };
  if (startsWith("hex:")) return std::make_pair(std::uint32_t{regtype::Binary}, std::size_t{4});
  if (!startsWith("hex(")) return std::nullopt;
  // The earlier startsWith check guarantees at least four characters, so substr cannot throw.
  // Limiting the read to eight digits makes "hex(123456789):" fail, because ')' is not found at
  // the ninth digit. "hex(7):" gives type 7 with a tag length of 7.
  HexNumber type = hexNumberOf(s.substr(4, 8));
  const std::size_t close = 4 + type.digits;
  if (type.digits == 0 || s.size() < close + 2 || s[close] != ')' || s[close + 1] != ':') return std::nullopt;
  return std::make_pair(type.value, close + 2);
}

template <class Char>
bool hexBytesOf(std::basic_string_view<Char>& s, std::string& out, std::size_t maxDigits) {
  // For example, "01, ff ,2" gives the bytes 01, ff and 02. A trailing comma is consumed, and
  // reading then stops at the next character that is not hexadecimal.
  while (!s.empty() && isHex(s.front())) {
    unsigned v = 0;
    std::size_t digits = 0;
    while (!s.empty() && isHex(s.front())) {
      v = v * 16 + hexVal(s.front());
      s.remove_prefix(1);
      // With maxDigits 2, "001" fails on its third digit, and "100" fails on its value. On
      // failure, `out` keeps the bytes already read and `s` stays where reading stopped.
      if (v > 0xff || ++digits > maxDigits) return false;
    }
    out += static_cast<char>(v);
    skipBlanks(s);
    if (!s.empty() && s.front() == ',') s.remove_prefix(1);
    skipBlanks(s);
  }
  return true;
}

template <class Char>
std::optional<std::pair<std::u16string, std::size_t>> unescapeOf(std::basic_string_view<Char> src, Char end,
                                                                 Escapes escapes) {
  std::u16string out;
  // Only the char form fills `pending`. UTF-16 input is appended as it is read.
  std::string pending;  // plain bytes, decoded together so UTF-8 sequences stay whole
  auto plain = [&](Char c) {
    if constexpr (std::is_same_v<Char, char>) {
      pending += c;
    } else {
      out += c;
    }
  };
  auto flush = [&] {
    if (!pending.empty()) out += utf16::fromUtf8Lenient(pending);
    pending.clear();
  };
  auto put = [&](char16_t c) {
    // Flushing first keeps the plain text before an escape in order ahead of it in `out`.
    flush();
    out += c;
  };
  std::size_t i = 0;
  while (i < src.size() && src[i] != end) {
    if (src[i] != '\\') {
      plain(src[i++]);
      continue;
    }
    // A backslash as the last character leaves no closing character, so the result is nothing.
    if (++i >= src.size()) return std::nullopt;
    const Char c = src[i];
    if (escapes == Escapes::Regedit) {
      if (c == '\\' || c == end) {
        plain(c);
      } else if (c == 'n' || c == 'r' || c == '0') {
        put(c == 'n' ? u'\n' : c == 'r' ? u'\r' : u'\0');
      } else {
        plain('\\');
        plain(c);
      }
      ++i;
      continue;
    }
    switch (c) {
      case 'a':
        put(u'\a');
        ++i;
        break;
      case 'b':
        put(u'\b');
        ++i;
        break;
      case 'e':
        put(u'\x1b');
        ++i;
        break;
      case 'f':
        put(u'\f');
        ++i;
        break;
      case 'n':
        put(u'\n');
        ++i;
        break;
      case 'r':
        put(u'\r');
        ++i;
        break;
      case 't':
        put(u'\t');
        ++i;
        break;
      case 'v':
        put(u'\v');
        ++i;
        break;
      case 'x': {
        ++i;
        // `i` is already past the 'x' here. "\x" followed by something other than a hexadecimal
        // digit gives the letter x alone, while "\x41g" gives 'A' and leaves g as plain text.
        if (i >= src.size() || !isHex(src[i])) {
          put(u'x');
          break;
        }
        unsigned v = 0;
        for (int k = 0; k < 4 && i < src.size() && isHex(src[i]); ++k) v = v * 16 + hexVal(src[i++]);
        put(static_cast<char16_t>(v));
        break;
      }
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7': {
        // The first digit is c itself, at src[i], so "\101" gives 65. Because 8 and 9 are not
        // listed, "\8" falls to the default case.
        unsigned v = 0;
        for (int k = 0; k < 3 && i < src.size() && src[i] >= '0' && src[i] <= '7'; ++k)
          v = v * 8 + static_cast<unsigned>(src[i++] - '0');
        put(static_cast<char16_t>(v));
        break;
      }
      default:
        // The character goes through `pending`, so an escaped byte above 0x7f is still decoded as
        // part of the UTF-8 text.
        plain(src[i++]);  // the character itself (\\, \", \[ ...)
        break;
    }
  }
  flush();
  if (i >= src.size()) return std::nullopt;
  // The count includes `end`. For `ab\"c"x` with end '"', the text is ab"c and the count is 6.
  return std::make_pair(std::move(out), i + 1);
}

}  // namespace

HexNumber hexNumber(std::string_view s) {
  return hexNumberOf(s);
}
HexNumber hexNumber(std::u16string_view s) {
  return hexNumberOf(s);
}

std::optional<std::pair<std::uint32_t, std::size_t>> hexTag(std::string_view s) {
  return hexTagOf(s);
}
std::optional<std::pair<std::uint32_t, std::size_t>> hexTag(std::u16string_view s) {
  return hexTagOf(s);
}

bool hexBytes(std::string_view& s, std::string& out, std::size_t maxDigits) {
  return hexBytesOf(s, out, maxDigits);
}
bool hexBytes(std::u16string_view& s, std::string& out, std::size_t maxDigits) {
  return hexBytesOf(s, out, maxDigits);
}

std::optional<std::pair<std::u16string, std::size_t>> unescape(std::string_view src, char end,
                                                               Escapes escapes) {
  return unescapeOf(src, end, escapes);
}
std::optional<std::pair<std::u16string, std::size_t>> unescape(std::u16string_view src, char16_t end,
                                                               Escapes escapes) {
  return unescapeOf(src, end, escapes);
}

std::string escapeWine(std::u16string_view s, char quote1, char quote2) {
  static const char escapes[33] = ".......abtnvfr.............e....";
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    char buf[16];
    if (c > 127) {
      // The reader takes up to four hexadecimal digits after \x. Padding to four when a
      // hexadecimal digit follows keeps that digit out of the number: é followed by a gives
      // "\x00e9a", and é alone gives "\xe9".
      bool hexNext = i + 1 < s.size() && s[i + 1] < 128 && isHex(s[i + 1]);
      std::snprintf(buf, sizeof buf, hexNext ? "\\x%04x" : "\\x%x", static_cast<unsigned>(c));
      out += buf;
    } else if (c < 32) {
      // The table holds the letter of a C escape for a control character, or '.' where there is
      // none. A '.' sends the character to octal instead.
      if (escapes[c] != '.') {
        out += '\\';
        out += escapes[c];
      } else {
        // For the same reason as the \x padding, the reader takes up to three octal digits, so the
        // octal form is padded to three digits only when an octal digit follows.
        bool octNext = i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7';
        std::snprintf(buf, sizeof buf, octNext ? "\\%03o" : "\\%o", static_cast<unsigned>(c));
        out += buf;
      }
    } else {
      if (c == '\\' || c == quote1 || c == quote2) out += '\\';
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace platform::regvalue
