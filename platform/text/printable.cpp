/*
 * Escapes text so that it prints as one line with no control effects. ASCII is handled byte by
 * byte; a byte from 0x80 up is checked by wellFormedLength, which also returns the decoded code
 * point so that C1 controls written in UTF-8 can be caught. A byte that does not start a valid
 * sequence is escaped on its own, and scanning resumes at the next byte.
 */
#include "platform/text/printable.h"

#include <cstdint>

namespace platform {
namespace {

void appendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Each escaped byte becomes four characters, for example 0x1B gives "\x1B".
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// Length of the well-formed UTF-8 sequence starting at text[i], or 0 when there is none.
std::size_t wellFormedLength(std::string_view text, std::size_t i, std::uint32_t& codePoint) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = at(i);
  std::size_t length;
  std::uint32_t min;
  // 0xC0 and 0xC1 are not accepted as leads, because they could only start overlong two-byte
  // forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    min = 0x80;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    min = 0x800;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    min = 0x10000;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // Stops a sequence cut off at the end from being read past the text: for "ok\xE2\x82" the lead
  // needs 3 bytes but only 2 remain.
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char c = at(i + k);
    if ((c & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (c & 0x3F);
  }
  // Rejects overlong forms (below min), values above U+10FFFF and surrogates; ED A0 80 decodes to
  // 0xD800 and fails here.
  if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string EscapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F)
        appendEscaped(out, c);
      else
        out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::uint32_t codePoint = 0;
    const std::size_t length = wellFormedLength(text, i, codePoint);
    // Only the lead byte is escaped here; its continuation bytes are then tried as leads, fail as
    // well, and are escaped one by one.
    if (length == 0) {
      appendEscaped(out, c);
      ++i;
    } else if (codePoint <= 0x9F) {  // a C1 control
      for (std::size_t k = 0; k < length; ++k) appendEscaped(out, static_cast<unsigned char>(text[i + k]));
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace platform
