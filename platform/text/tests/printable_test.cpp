/*
 * Checks EscapeControlCharacters against a table of named inputs and their expected output, then
 * feeds it every byte value and asserts that no control byte is left raw in the result.
 */
#include "platform/text/printable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace platform {
namespace {

struct EscapeCase {
  const char* what;
  std::string input;
  std::string shown;
};

// gtest finds this overload by argument-dependent lookup and prints the case description rather
// than raw bytes, which might themselves be control characters, in test names and failure
// messages.
void PrintTo(const EscapeCase& c, std::ostream* os) {
  *os << c.what;
}

class EscapeControlCharactersTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeControlCharactersTest, ShowsOnlyPrintableText) {
  EXPECT_EQ(EscapeControlCharacters(GetParam().input), GetParam().shown);
}

// Each case is run as its own parameterized test, named by the lambda below.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeControlCharactersTest,
    ::testing::Values(EscapeCase{"plain", "AP-01 WLAN", "AP-01 WLAN"},
                      EscapeCase{"backslash kept", "C:\\temp\\x", "C:\\temp\\x"},
                      EscapeCase{"terminal title", "\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},
                      EscapeCase{"line breaks and tab", "a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
                      EscapeCase{"NUL inside", std::string("a\0b", 3), "a\\x00b"},
                      EscapeCase{"DEL", "x\x7Fy", "x\\x7Fy"},
                      EscapeCase{"UTF-8 letters kept", "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80",
                                 "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80"},
                      EscapeCase{"C1 CSI in UTF-8",
                                 "\xC2\x9B"
                                 "2J",
                                 "\\xC2\\x9B2J"},
                      EscapeCase{"lone C1 byte",
                                 "\x9B"
                                 "31m",
                                 "\\x9B31m"},
                      EscapeCase{"Latin-1 byte", "M\xFCller", "M\\xFCller"},
                      EscapeCase{"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
                      EscapeCase{"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
                      EscapeCase{"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
                      EscapeCase{"cut sequence at the end", "ok\xE2\x82", "ok\\xE2\\x82"},
                      EscapeCase{"empty", "", ""}),
    [](const auto& testInfo) {
      // Test names must be identifiers, so each character of `what` that is not alphanumeric
      // becomes '_'; "C1 CSI in UTF-8" gives "C1_CSI_in_UTF_8".
      std::string name;
      for (const char c : std::string(testInfo.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(EscapeControlCharacters, NoControlByteSurvivesAnyInput) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Two copies also put the bytes from the end of the first run, including lead bytes, directly
  // before the low bytes at the start of the second.
  const std::string shown = EscapeControlCharacters(all + all);
  for (const char c : shown) {
    const auto u = static_cast<unsigned char>(c);
    // An escape adds only a backslash, 'x' and hexadecimal digits, so any byte in these ranges
    // would have passed through unescaped.
    EXPECT_FALSE(u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F)) << "byte " << int(u) << " left raw";
  }
}

}  // namespace
}  // namespace platform
