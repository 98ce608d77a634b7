/*
 * Converts UTF-16 text to and from UTF-8, code page 1252 (through the ansi helpers) and
 * little-endian byte strings, and folds case one code unit at a time for comparing names. The
 * UTF-8 paths join or split surrogate pairs, while the ANSI path turns each pair into a single
 * '?'. No state is shared, so the functions may be called in any order.
 */
#include "platform/text/utf16.h"

#include "platform/text/ansi.h"
#include "platform/text/utf8.h"

namespace platform::utf16 {
namespace {

// Code points above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
// 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00. Anything else, a lone surrogate included, is
// stored as one unit.
void appendCodePoint(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000 && cp <= 0x10FFFF) {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<char16_t>(cp);
  }
}

}  // namespace

std::u16string fromUtf8Lenient(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    // A valid sequence at i yields its code point and byte length; otherwise the single byte is
    // kept as its own value, so the loop always advances by at least one byte.
    if (auto step = decodeUtf8At(s, i)) {
      appendCodePoint(out, step->first);
      i += step->second;
    } else {
      out += static_cast<char16_t>(static_cast<unsigned char>(s[i++]));  // taken as Latin-1
    }
  }
  return out;
}

std::string toUtf8(std::u16string_view w) {
  std::string out;
  out.reserve(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) {
    char32_t c = w[i];
    // Only a high surrogate directly followed by a low one is joined into one code point; an
    // unpaired surrogate goes to appendUtf8 as it is.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::u16string fromAnsi(std::string_view ansi) {
  std::u16string out;
  out.reserve(ansi.size());
  for (char c : ansi) out += static_cast<char16_t>(ansiToCodePoint(c));  // code page 1252 is all in the BMP
  return out;
}

std::string toAnsi(std::u16string_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char16_t c = wide[i];
    if (c >= 0xD800 && c < 0xE000) {
      // A surrogate pair is one character outside code page 1252.
      if (c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) ++i;
      out += '?';
      continue;
    }
    out += codePointToAnsi(c);
  }
  return out;
}

// Lower-cases ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic by fixed offsets,
// skipping 0xD7 and 0x3A2. In the 0x100–0x177 blocks upper and lower case sit in adjacent even/odd
// or odd/even slots, so 0x100 becomes 0x101 and 0x139 becomes 0x13A.
char16_t foldChar(char16_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x137) return static_cast<char16_t>(c | 1);
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
  if (c >= 0x14A && c <= 0x177) return static_cast<char16_t>(c | 1);
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  return c;
}

std::u16string fold(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = foldChar(c);
  return out;
}

// Orders by folded code units, then puts a shorter prefix first: "abc" against "ABD" gives -1 at
// the third unit, and "ab" against "ABC" gives -1 by length.
int compareFolded(std::u16string_view a, std::u16string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    char16_t x = foldChar(a[i]), y = foldChar(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool equalFolded(std::u16string_view a, std::u16string_view b) {
  // The length test first spares the scan when the sizes differ.
  return a.size() == b.size() && compareFolded(a, b) == 0;
}

std::string toLeBytes(std::u16string_view w) {
  std::string out;
  out.reserve(w.size() * 2);
  for (char16_t c : w) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// Each pair is read as low byte then high; with an odd count the loop condition stops before the
// last byte.
std::u16string fromLeBytes(std::string_view b) {
  std::u16string out;
  out.reserve(b.size() / 2);
  for (std::size_t i = 0; i + 1 < b.size(); i += 2)
    out +=
        static_cast<char16_t>(static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8));
  return out;
}

}  // namespace platform::utf16
