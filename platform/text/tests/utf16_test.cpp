/*
 * Tests the utf16 conversions against the ANSI functions: every byte round-trips and agrees with
 * the UTF-8 route, characters outside code page 1252 become '?', lenient UTF-8 takes stray bytes
 * as Latin-1, little-endian byte strings convert both ways, folded comparison ignores case, and
 * ANSI lower-casing matches wide folding for every byte.
 */
#include "platform/text/utf16.h"

#include "platform/text/ansi.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Utf16, AnsiRoundTripsEveryByte) {
  // Byte 0 is included: a single NUL must give one char16_t, not an empty string.
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    std::u16string wide = utf16::fromAnsi(one);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(static_cast<char32_t>(wide[0]), ansiToCodePoint(one[0])) << "byte " << b;
    EXPECT_EQ(utf16::toAnsi(wide), one) << "byte " << b;
    // The same character as the UTF-8 road gives it.
    EXPECT_EQ(utf16::toUtf8(wide), ansiToUtf8(one)) << "byte " << b;
  }
}

struct WideCase {
  std::u16string wide;
  std::string ansi;
  std::string utf8;
};

TEST(Utf16, ConversionsOfCharactersInAndOutsideTheCodePage) {
  const std::vector<WideCase> cases = {
      {u"plain", "plain", "plain"},
      {u"\u20ac5 caf\u00e9",
       "\x80"
       "5 caf\xe9",
       "\xe2\x82\xac"
       "5 caf\xc3\xa9"},
      {u"\u03a9", "?", "\xce\xa9"},                            // Greek, not in 1252
      {u"\U0001F600!", "?!", "\xf0\x9f\x98\x80!"},             // a surrogate pair is one character
      {std::u16string(u"\xd800x", 2), "?x", "\xed\xa0\x80x"},  // a lone surrogate
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf16::toAnsi(c.wide), c.ansi);
    EXPECT_EQ(utf16::toUtf8(c.wide), c.utf8);
  }
  // Well-formed UTF-8 is decoded normally: the four-byte sequence becomes a surrogate pair.
  EXPECT_EQ(utf16::fromUtf8Lenient("\xf0\x9f\x98\x80!"), u"\U0001F600!");
}

TEST(Utf16, LenientUtf8TakesStrayBytesAsLatin1) {
  EXPECT_EQ(utf16::fromUtf8Lenient("caf\xc3\xa9"), u"caf\u00e9");
  // Each stray byte becomes the code point of the same value, so 0xE9 gives U+00E9.
  EXPECT_EQ(utf16::fromUtf8Lenient("caf\xe9"), u"caf\u00e9");      // a Latin-1 byte
  EXPECT_EQ(utf16::fromUtf8Lenient("a\xc3"), u"a\u00c3");          // cut sequence
  EXPECT_EQ(utf16::fromUtf8Lenient("\xc0\xaf"), u"\u00c0\u00af");  // overlong form
  EXPECT_EQ(utf16::fromUtf8Lenient(""), u"");
}

TEST(Utf16, LittleEndianBytes) {
  EXPECT_EQ(utf16::toLeBytes(u"A\u20ac"), std::string("A\0\xac\x20", 4));
  EXPECT_EQ(utf16::fromLeBytes(std::string("A\0\xac\x20", 4)), u"A\u20ac");
  // With three bytes, only one full code unit is read, and the trailing 0x42 is ignored.
  EXPECT_EQ(utf16::fromLeBytes(std::string("A\0B", 3)), u"A");  // an odd last byte is dropped
}

TEST(Utf16, FoldingComparesLettersWithoutRegardToCase) {
  struct Row {
    std::u16string a, b;
    int order;  // sign of compareFolded(a, b)
  };
  const std::vector<Row> rows = {
      {u"Software", u"SOFTWARE", 0},
      {u"\u00c4rger", u"\u00e4RGER", 0},  // Ä ä
      {u"\u0178", u"\u00ff", 0},          // Ÿ ÿ
      {u"\u0160\u0152\u017d", u"\u0161\u0153\u017e", 0},
      {u"\u03a9mega", u"\u03c9MEGA", 0},  // Greek
      {u"\u0416", u"\u0436", 0},          // Cyrillic
      {u"\u0401", u"\u0451", 0},
      {u"\u00d7", u"\u00f7", -1},  // × and ÷ are not letters
      {u"a", u"B", -1},
      {u"ab", u"A", 1},
      {u"_", u"a", -1},  // Wine's order: by the lower-case form, so '_' sorts before letters
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(utf16::toUtf8(r.a) + " / " + utf16::toUtf8(r.b));
    // compareFolded may return any magnitude, so only its sign is compared with order.
    int c = utf16::compareFolded(r.a, r.b);
    EXPECT_EQ((c > 0) - (c < 0), r.order);
    EXPECT_EQ(utf16::equalFolded(r.a, r.b), r.order == 0);
    // fold must agree with equalFolded, so that folded strings can serve as keys.
    EXPECT_EQ(utf16::fold(r.a) == utf16::fold(r.b), r.order == 0);
  }
}

TEST(Utf16, AnsiFoldingAgreesWithTheWideFolding) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const char16_t wide = static_cast<char16_t>(ansiToCodePoint(c));
    // For each byte, lowering it in ANSI must equal folding its wide character and mapping the
    // result back; a fold that left code page 1252 would come back as '?' and fail.
    EXPECT_EQ(lowerAnsi(c), codePointToAnsi(utf16::foldChar(wide))) << "byte " << b;
  }
}

}  // namespace
}  // namespace platform
