/*
 * Converts between single-byte code page 1252 text and Unicode code points or UTF-8, folds its
 * case, and compares and hashes strings without regard to case. Only the bytes 0x80..0x9F need the
 * table kHigh; every other byte has the code point of the same value, so decoding and encoding are
 * either a lookup or the identity. String case folding, the three-way comparison, equality and the
 * hash all go byte by byte through upperAnsi or lowerAnsi, so IgnoreCaseHash gives equal hashes to
 * any two strings that equalsIgnoreCase calls equal.
 */
#include "platform/text/ansi.h"

#include <array>
#include <cstdint>

#include "platform/text/utf8.h"

namespace platform {
namespace {

// Code points of 0x80..0x9F in code page 1252; 0 marks the five unassigned bytes.
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 up keep their own value as code point, because ASCII and Latin-1
// agree with code page 1252 there; only the 32 bytes between them go through the table.
char32_t decodeAnsi(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) {
    char32_t cp = kHigh[c - 0x80];
    return cp ? cp : c;  // unassigned bytes map to the C1 control of the same value, as Windows does
  }
  return c;
}

// Inverse of decodeAnsi: the identity ranges first, then a linear search of the 32 table entries,
// where a match at index i gives byte 0x80 + i. A zero entry cannot match, because code point 0
// already returned at the first test.
char encodeAnsi(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  }
  // No table entry lies in 0x80..0x9F, so every C1 code point ends up here and keeps its own byte
  // value; for the five unassigned bytes this makes decodeAnsi and encodeAnsi round-trip.
  if (cp >= 0x80 && cp < 0xA0) return static_cast<char>(cp);
  // Anything not found in the code page, for example U+4E2D, becomes '?'.
  return '?';
}

}  // namespace

char32_t ansiToCodePoint(char c) {
  return decodeAnsi(static_cast<unsigned char>(c));
}
char codePointToAnsi(char32_t codePoint) {
  return encodeAnsi(codePoint);
}

std::string ansiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  // Each byte yields exactly one code point, so no input is rejected; the reserve is only a lower
  // bound, because a high byte takes two or three UTF-8 bytes.
  for (char c : ansi) appendUtf8(out, decodeAnsi(static_cast<unsigned char>(c)));
  return out;
}

std::string utf8ToAnsi(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    // When decodeUtf8At yields a code point and its length, the whole sequence is consumed at once
    // and becomes a single ANSI byte.
    if (auto step = decodeUtf8At(s, i)) {
      out += encodeAnsi(step->first);
      i += step->second;
    } else {
      out += s[i++];  // not UTF-8: the byte stands for itself
    }
  }
  return out;
}

char upperAnsi(char c) {
  auto u = static_cast<unsigned char>(c);
  // Lowercase letters in ASCII and in Latin-1 sit 32 above their capitals; 0xF7 is left alone
  // because it is not a letter.
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  if ((u >= 0xE0 && u <= 0xFE && u != 0xF7)) return static_cast<char>(u - 32);
  if (u == 0x9A || u == 0x9C || u == 0x9E) return static_cast<char>(u - 16);  // š œ ž
  if (u == 0xFF) return static_cast<char>(0x9F);                              // ÿ
  return c;
}

char lowerAnsi(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  // Mirrors upperAnsi: 0xC0..0xDE move up by 32, except 0xD7, which is not a letter.
  if ((u >= 0xC0 && u <= 0xDE && u != 0xD7)) return static_cast<char>(u + 32);
  // The reverse of the upperAnsi pairs 0x9A/0x8A, 0x9C/0x8C and 0x9E/0x8E.
  if (u == 0x8A || u == 0x8C || u == 0x8E) return static_cast<char>(u + 16);
  if (u == 0x9F) return static_cast<char>(0xFF);
  return c;
}

std::string toUpperAnsi(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperAnsi(c);
  return out;
}

std::string toLowerAnsi(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAnsi(c);
  return out;
}

int compareIgnoreCase(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(upperAnsi(a[i]));
    auto y = static_cast<unsigned char>(upperAnsi(b[i]));
    // Bytes are compared as unsigned after upper-casing, so high bytes sort after ASCII; "abc"
    // against "ABD" differs first at C versus D and gives -1.
    if (x != y) return x < y ? -1 : 1;
  }
  // When the shared prefix is equal, the shorter string sorts first: "ab" against "A" gives 1.
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  // The size test returns early for strings of different lengths before the byte loop runs.
  return a.size() == b.size() && compareIgnoreCase(a, b) == 0;
}

std::size_t IgnoreCaseHash::operator()(std::string_view s) const {
  // These are the 64-bit FNV offset basis and prime; where size_t is narrower, the cast keeps only
  // the low bits.
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the upper-cased bytes
  for (char c : s) {
    h ^= static_cast<unsigned char>(upperAnsi(c));
    h *= 1099511628211ull;
  }
  return static_cast<std::size_t>(h);
}

}  // namespace platform
