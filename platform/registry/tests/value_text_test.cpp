// The value forms read the same from a hive's bytes and from a .reg file's UTF-16 text.
#include "platform/registry/value_text.h"

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/text/utf16.h"

namespace platform {
namespace {

// Widens each char to the same code unit, giving the UTF-16 form of the ASCII rows; the escape
// test, which has a UTF-8 row, uses fromUtf8Lenient instead.
std::u16string wide(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// hexNumber reads leading hex digits in either case, stops at the first other character and counts
// each digit taken. A value past 32 bits saturates to 0xffffffff, as "123456789" shows, while
// leading zeros never overflow, so twelve digits can still give 1. No digit at the start gives
// value 0 and 0 digits.
TEST(ValueText, HexNumbersSaturateAndCountDigits) {
  struct Row {
    std::string text;
    std::uint32_t value;
    std::size_t digits;
  };
  const std::vector<Row> rows = {
      {"0000001f", 0x1f, 8},
      {"FFFFffff,", 0xffffffff, 8},
      {"123456789", 0xffffffff, 9},
      {"000000000001", 1, 12},
      {"", 0, 0},
      {"g1", 0, 0},
      {"7fffffff ;x", 0x7fffffff, 8},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    for (auto n : {regvalue::hexNumber(r.text), regvalue::hexNumber(wide(r.text))}) {
      EXPECT_EQ(n.value, r.value);
      EXPECT_EQ(n.digits, r.digits);
    }
  }
}

// hexTag returns the type and the length of the tag through its colon: "hex:" is Binary and 4
// units, "hex(2):" is 7. Unlike hexNumber, nine digits fail outright, as do empty or unclosed
// brackets, a missing colon and a non-hex digit.
TEST(ValueText, HexTags) {
  struct Row {
    std::string text;
    std::optional<std::pair<std::uint32_t, std::size_t>> tag;
  };
  const std::vector<Row> rows = {
      {"hex:01", std::make_pair(regtype::Binary, 4u)},
      {"hex(2):25", std::make_pair(regtype::ExpandSz, 7u)},
      {"hex(7):", std::make_pair(regtype::MultiSz, 7u)},
      {"hex(ffffffff):", std::make_pair(0xffffffffu, 14u)},
      {"hex(0000000b):", std::make_pair(11u, 14u)},
      {"hex(100000000):", std::nullopt},  // nine digits
      {"hex():", std::nullopt},
      {"hex(2)", std::nullopt},
      {"hex(2:", std::nullopt},
      {"hex(g):", std::nullopt},
      {"hex", std::nullopt},
      {"dword:1", std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(regvalue::hexTag(r.text), r.tag);
    EXPECT_EQ(regvalue::hexTag(wide(r.text)), r.tag);
  }
}

// hexBytes appends comma-separated bytes to out and advances the view past them, skipping blanks
// around commas and stopping before a backslash or semicolon. A limit of 2 digits, as .reg files
// use, rejects "0ff"; with no limit any count passes if the value fits a byte, so "100" and "1ff"
// fail.
TEST(ValueText, HexBytesWithTheDigitLimitOfEachReader) {
  struct Row {
    std::string text;
    std::size_t maxDigits;
    bool ok;
    std::string bytes;
    std::string rest;  // what is left of the text
  };
  const auto any = std::string_view::npos;
  const std::vector<Row> rows = {
      {"01,02,ff", 2, true, "\x01\x02\xff", ""},
      {"01 , 02 ,\t03", 2, true, "\x01\x02\x03", ""},
      {"01,02,\\", 2, true, "\x01\x02", "\\"},
      {"a,b ;comment", 2, true, "\x0a\x0b", ";comment"},
      {"", 2, true, "", ""},
      {"0ff", 2, false, "", ""},              // a .reg file's bytes have two digits
      {"0ff,01", any, true, "\xff\x01", ""},  // a hive's need only fit in a byte
      {"00000000ff", any, true, "\xff", ""},
      {"100", any, false, "", ""},
      {"01,1ff", any, false, "\x01", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text + " / " + std::to_string(r.maxDigits));
    std::string_view narrow = r.text;
    std::string out;
    EXPECT_EQ(regvalue::hexBytes(narrow, out, r.maxDigits), r.ok);
    if (r.ok) {
      EXPECT_EQ(out, r.bytes);
      EXPECT_EQ(narrow, r.rest);
    }
    std::u16string w = wide(r.text);
    std::u16string_view wideView = w;
    std::string wideOut;
    EXPECT_EQ(regvalue::hexBytes(wideView, wideOut, r.maxDigits), r.ok);
    if (r.ok) {
      EXPECT_EQ(wideOut, r.bytes);
      EXPECT_EQ(wideView, wide(r.rest));
    }
  }
}

// unescape reads up to the closing quote and returns the text and the units used, quote included,
// so "plain\"" gives 6. Wine escapes are C-like: \x takes four hex digits here and leaves the 5,
// \101 is octal, and an unknown escape gives its character. Regedit escapes only backslash, quote,
// n, r and 0 and keeps any other backslash. With no closing quote there is no result.
TEST(ValueText, EscapesOfHivesAndOfRegFiles) {
  struct Row {
    std::string text;  // after the opening quote
    regvalue::Escapes escapes;
    std::optional<std::u16string> value;
    std::size_t used = 0;
  };
  using regvalue::Escapes;
  const std::vector<Row> rows = {
      {"plain\" rest", Escapes::Wine, u"plain", 6},
      {"plain\" rest", Escapes::Regedit, u"plain", 6},
      {"a\\\"b\"", Escapes::Wine, u"a\"b", 5},
      {"a\\\"b\"", Escapes::Regedit, u"a\"b", 5},
      {"C:\\\\Temp\"", Escapes::Regedit, u"C:\\Temp", 9},
      {"C:\\Temp\"", Escapes::Regedit, u"C:\\Temp", 8},  // not an escape: kept
      {"C:\\Temp\"", Escapes::Wine, u"C:Temp", 8},       // an unknown escape is the character alone
      {"a\\tb\"", Escapes::Wine, u"a\tb", 5},
      {"\\n\\r\\0x\"", Escapes::Regedit, std::u16string(u"\n\r\0x", 4), 8},
      {"\\x20ac5\"", Escapes::Wine, u"\u20ac5", 8},
      {"\\x20ac5\"", Escapes::Regedit, u"\\x20ac5", 8},
      {"\\101\\e\"", Escapes::Wine, u"A\x1b", 7},
      {"caf\xc3\xa9\"", Escapes::Wine, u"caf\u00e9", 6},
      {"no end", Escapes::Wine, std::nullopt},
      {"no end", Escapes::Regedit, std::nullopt},
      {"ends in \\\"", Escapes::Wine, std::nullopt},
      {"ends in \\", Escapes::Regedit, std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text + (r.escapes == Escapes::Wine ? " (hive)" : " (.reg)"));
    auto narrow = regvalue::unescape(r.text, '"', r.escapes);
    ASSERT_EQ(narrow.has_value(), r.value.has_value());
    if (narrow) {
      EXPECT_EQ(narrow->first, *r.value);
      EXPECT_EQ(narrow->second, r.used);
    }
    // The same text in UTF-16, as a version 5 .reg file holds it.
    auto w = regvalue::unescape(utf16::fromUtf8Lenient(r.text), u'"', r.escapes);
    ASSERT_EQ(w.has_value(), r.value.has_value());
    if (w) {
      EXPECT_EQ(w->first, *r.value);
    }
  }
}

}  // namespace
}  // namespace platform
