/*
 * Tests the registry at three levels: reghive::Hive, which parses and writes Wine's text hive
 * format; regvalue's escaping of string data; and Registry, which maps root keys onto the hive
 * files in a root directory. Registry offers reads, writes, deletes, enumeration, reload and save.
 * kSystemReg is a hand-typed hive written into a TempRoot as system.reg, so several tests start
 * from the same known file. The rule most tests return to is that whatever is parsed, rejected
 * lines included, is written back so that parsing it again gives the same text. Key and value
 * names are looked up without regard to case but keep their first spelling.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/clock/clock.h"
#include "platform/registry/hive.h"
#include "platform/registry/tests/temp_root.h"
#include "platform/registry/value_text.h"

namespace platform {
namespace {

using testing::TempRoot;

// Writes two bytes per code unit, low byte first, then a two-byte zero terminator, the form string
// values are stored in. For example, u"a" gives 61 00 00 00.
std::string utf16z(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out + std::string(2, '\0');
}

// Gives bytes 0, 1, …, n-1, so repeatBytes(60) is 00 through 3b, the data of the Long value.
std::string repeatBytes(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>(i);
  return out;
}

// A hive as Wine lays it out, typed by hand: header, base, architecture, key stamps, the value
// forms, escapes, a wrapped hex value, a class and a link, and lines no hive should contain.
const std::string kSystemReg =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win32\n"
    "\n"
    "[Software\\\\Classes\\\\.txt] 1600000000\n"
    "#time=1d689c921a68000\n"
    "@=\"txtfile\"\n"
    "\"Content Type\"=\"text/plain\"\n"
    "\n"
    "[Software\\\\Vantrel\\\\Demo] 1600000000\n"
    "#time=1d689c921a68000\n"
    "#class=\"DemoClass\"\n"
    "\"Bin\"=hex:00,01,02,ff\n"
    "\"Count\"=dword:0000001f\n"
    "\"Empty\"=\"\"\n"
    "\"Expand\"=str(2):\"%SystemRoot%\\\\system32\"\n"
    "\"ExpandHex\"=hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,52,00,6f,00,6f,00,74,00,25,00,\\\n"
    "  5c,00,61,00,00,00\n"
    "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\\\n"
    "  2f,30,31,32,33,34,35,36,37,38,39,3a,3b\n"
    "\"Multi\"=str(7):\"one\\0two\\0\"\n"
    "\"Nothing\"=hex(0):\n"
    "\"Path\"=\"C:\\\\Program Files\\\\Demo\"\n"
    "\"Qword\"=hex(b):01,00,00,00,00,00,00,00\n"
    "\"Quote\"=\"say \\\"hi\\\"\\n\\ttab\"\n"
    "\"Unicode\"=\"caf\\xe9 \\x20ac5 \\x3a9\"\n"
    "this line is garbage\n"
    "\"Broken\"=hex:zz\n"
    ";; a comment\n"
    "\n"
    "[System\\\\ControlSet001\\\\Hardware Profiles\\\\Current\\\\Software] 1600000000\n"
    "#time=1d689c921a68000\n"
    "\"Fonts\"=\"96\"\n"
    "\n"
    "[System\\\\CurrentControlSet] 1600000000\n"
    "#time=1d689c921a68000\n"
    "#link\n"
    "\"SymbolicLinkValue\"=hex(6):5c,00,52,00,65,00,67,00,69,00,73,00,74,00,72,00,79,00,5c,00,4d,00,\\\n"
    "  61,00,63,00,68,00,69,00,6e,00,65,00,5c,00,53,00,79,00,73,00,74,00,65,00,6d,\\\n"
    "  00,5c,00,43,00,6f,00,6e,00,74,00,72,00,6f,00,6c,00,53,00,65,00,74,00,30,00,\\\n"
    "  30,00,31,00\n";

TEST(Hive, TypedWineHiveSavesBackByteForByte) {
  // parse keeps what it cannot use. The garbage line, the broken hex value and the comment come
  // back in place, along with the wrapped hex lines.
  auto hive = reghive::Hive::parse(kSystemReg);
  EXPECT_EQ(hive.serialize(), kSystemReg);
  // CR LF files read the same; the rewrite uses Wine's LF.
  std::string crlf;
  // Puts a CR before every LF, giving the same hive in CR LF form.
  for (char c : kSystemReg) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  EXPECT_EQ(reghive::Hive::parse(crlf).serialize(), kSystemReg);
}

TEST(Hive, EveryValueOfTheTypedHiveReadsAsWineMeansIt) {
  TempRoot root;
  root.write("system.reg", kSystemReg);
  Registry reg(root.path());
  const char* demo = "Software\\Vantrel\\Demo";
  struct Case {
    const char* name;
    RegistryValue expected;
  };
  // "Empty" is just the terminator, and "Nothing" (hex(0) with no bytes) is type None with no data
  // at all. The str(7) text already ends in \0, so Multi is eight units plus the terminator. A \x
  // escape takes at most four hex digits, so \x20ac5 is U+20AC then '5', while \xe9 ends at the
  // space.
  const Case cases[] = {
      {"Bin", {regtype::Binary, std::string("\x00\x01\x02\xff", 4)}},
      {"Count", RegistryValue::fromDword(31)},
      {"Empty", {regtype::Sz, std::string(2, '\0')}},
      {"Expand", {regtype::ExpandSz, utf16z(u"%SystemRoot%\\system32")}},
      {"ExpandHex", {regtype::ExpandSz, utf16z(u"%SystemRoot%\\a")}},
      {"Long", {regtype::Binary, repeatBytes(60)}},
      {"Multi", {regtype::MultiSz, utf16z(std::u16string(u"one\0two\0", 8))}},
      {"Nothing", {regtype::None, ""}},
      {"Path", {regtype::Sz, utf16z(u"C:\\Program Files\\Demo")}},
      {"Qword", {regtype::Qword, std::string("\x01\0\0\0\0\0\0\0", 8)}},
      {"Quote", {regtype::Sz, utf16z(u"say \"hi\"\n\ttab")}},
      {"Unicode", {regtype::Sz, utf16z(u"caf\u00e9 \u20ac5 \u03a9")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = reg.readValue(RootKey::LocalMachine, demo, c.name);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->type, c.expected.type);
    EXPECT_EQ(v->data, c.expected.data);
  }
  // hex:zz does not parse, so Broken is no value even though its line stays in the file.
  EXPECT_FALSE(reg.readValue(RootKey::LocalMachine, demo, "Broken").has_value());
  // Narrow reads convert each character: é becomes byte 0xE9, € becomes 0x80, and Ω, which has no
  // narrow form, becomes '?'. The name is asked for as "unicode" to show that names ignore case.
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, demo, "unicode"),
            "caf\xe9 \x80"
            "5 ?");
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, demo, "Expand"), "%SystemRoot%\\system32");
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, demo, "Count"), std::nullopt);  // not a string
  // readDword finds the same value under a lower-case name.
  EXPECT_EQ(reg.readDword(RootKey::LocalMachine, demo, "count"), 31u);
  EXPECT_EQ(reg.readValue(RootKey::LocalMachine, demo, "Multi")->asMultiString(),
            (std::vector<std::string>{"one", "two"}));
  // HKEY_CLASSES_ROOT reads the machine's Software\Classes, and ".TXT" finds the key spelled .txt.
  EXPECT_EQ(reg.readString(RootKey::ClassesRoot, ".TXT", ""), "txtfile");
  // The default value, named by the empty string, is listed first.
  EXPECT_EQ(reg.valueNames(RootKey::ClassesRoot, ".txt"), (std::vector<std::string>{"", "Content Type"}));
  // Names come back in their stored spelling even when the parent is asked for as "software".
  EXPECT_EQ(reg.subkeyNames(RootKey::LocalMachine, "software"),
            (std::vector<std::string>{"Classes", "Vantrel"}));
  // HKCC goes through Wine's CurrentControlSet link to ControlSet001.
  EXPECT_EQ(reg.readString(RootKey::CurrentConfig, "Software", "Fonts"), "96");
}

TEST(Hive, ChangingOneValueRewritesOnlyItsKeyInWineForm) {
  TempRoot root;
  root.write("system.reg", kSystemReg);
  // A fixed clock, so the stamp the save writes is 946684800 and the expected text can spell it
  // out.
  VirtualClock clock(0, 946684800);
  {
    // The first option is the clock; the second is left empty.
    Registry reg(root.path(), {&clock, {}});
    ASSERT_TRUE(reg.writeString(RootKey::ClassesRoot, ".txt", "Content Type", "text/x \"q\" \\ \xe9"));
    ASSERT_TRUE(reg.writeDword(RootKey::ClassesRoot, ".txt", "Added", 0x1f));
    reg.save();
  }
  // Only the .txt block changes. Its stamp and #time line take the clock's time, and Added goes in
  // sorted ahead of Content Type. The new string is escaped Wine's way: quote and backslash get a
  // backslash, and the narrow byte \xe9 becomes a \xe9 escape. Every other line, including the
  // ones no hive should contain, stays byte for byte.
  std::string expected = kSystemReg;
  const std::string before =
      "[Software\\\\Classes\\\\.txt] 1600000000\n"
      "#time=1d689c921a68000\n"
      "@=\"txtfile\"\n"
      "\"Content Type\"=\"text/plain\"\n";
  const std::string after =
      "[Software\\\\Classes\\\\.txt] 946684800\n"
      "#time=1bf53eb256d4000\n"
      "@=\"txtfile\"\n"
      "\"Added\"=dword:0000001f\n"
      "\"Content Type\"=\"text/x \\\"q\\\" \\\\ \\xe9\"\n";
  expected.replace(expected.find(before), before.size(), after);
  EXPECT_EQ(root.read("system.reg"), expected);
}

TEST(Hive, NewValuesAreWrittenInWineForm) {
  // The default preamble produces the header, the base line and #arch=win32 seen at the top of the
  // expected text.
  reghive::Hive h(reghive::Hive::defaultPreamble(u"\\Machine", HiveArch::Win32));
  const std::uint64_t t = reghive::fileTimeFromUnix(1600000000);
  // Brackets in a key name are escaped on the key line, so B[1] is written B\[1\].
  reghive::Key* k = h.create({u"A", u"B[1]"}, t);
  ASSERT_NE(k, nullptr);
  reghive::Hive::setValue(*k, u"", RegistryValue::fromString("d"), t);
  reghive::Hive::setValue(*k, u"long", RegistryValue::fromBinary(repeatBytes(60)), t);
  // Control characters use Wine's short escapes: 0x01 becomes \1, 0x07 becomes \a and 0x1b becomes
  // \e, while 0x7f is written raw.
  reghive::Hive::setValue(*k, u"ctl",
                          {regtype::Sz, utf16z(std::u16string(u"\x01\x07"
                                                              u"7\x1b\x7f",
                                                              5))},
                          t);
  reghive::Hive::setValue(*k, u"multi", RegistryValue::fromMultiString({"a", "b"}), t);
  // Data that is not whole UTF-16 cannot be quoted text, so it falls back to hex(1):61.
  reghive::Hive::setValue(*k, u"odd", {regtype::Sz, std::string("a", 1)}, t);  // not whole UTF-16
  // A Dword whose data is not four bytes is written as hex(4) rather than dword:.
  reghive::Hive::setValue(*k, u"big", {regtype::Dword, std::string("\x01\x02", 2)}, t);
  // A type with no named form is written in hex with its type number, hex(20000).
  reghive::Hive::setValue(*k, u"x", {0x20000, "\x05"}, t);
  // Values follow the default value in name order. The 60-byte value wraps exactly as Long does in
  // kSystemReg.
  EXPECT_EQ(h.serialize(),
            "WINE REGISTRY Version 2\n"
            ";; All keys relative to \\\\Machine\n"
            "\n"
            "#arch=win32\n"
            "\n"
            "[A\\\\B\\[1\\]] 1600000000\n"
            "#time=1d689c921a68000\n"
            "@=\"d\"\n"
            "\"big\"=hex(4):01,02\n"
            "\"ctl\"=\"\\1\\a7\\e\x7f\"\n"
            "\"long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
            "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\\\n"
            "  2f,30,31,32,33,34,35,36,37,38,39,3a,3b\n"
            "\"multi\"=str(7):\"a\\0b\\0\"\n"
            "\"odd\"=hex(1):61\n"
            "\"x\"=hex(20000):05\n");
  // And what was written reads back the same.
  auto again = reghive::Hive::parse(h.serialize());
  // Serializing, parsing and serializing again changes nothing.
  EXPECT_EQ(again.serialize(), h.serialize());
  // Lower-case path parts and an upper-case value name still find the value. The control-character
  // escapes decode back to the original five units.
  EXPECT_EQ(again.find({u"a", u"b[1]"})->findValue(u"CTL")->data.data, utf16z(std::u16string(u"\x01\x07"
                                                                                             u"7\x1b\x7f",
                                                                                             5)));
}

TEST(Hive, EscapesAsWineWritesThem) {
  struct Case {
    std::u16string text;
    const char* written;
  };
  // \0 followed by a digit is written \000, so the digit is not read as part of the escape. This
  // mirrors é before a hex digit, which gets four digits.
  const Case cases[] = {
      {u"plain", "plain"},
      {u"back\\slash", "back\\\\slash"},
      {u"\"q\"", "\\\"q\\\""},
      {u"\u00e9a", "\\x00e9a"},  // next is a hex digit: four digits keep it apart
      {u"\u00e9z", "\\xe9z"},
      {u"\u00e9", "\\xe9"},
      {u"\u00e9"
       u"1",
       "\\x00e91"},
      {std::u16string(u"\0"
                      u"1",
                      2),
       "\\0001"},
      {std::u16string(u"\0z", 2), "\\0z"},
      {u"\t\n\r", "\\t\\n\\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(regvalue::escapeWine(c.text, '"', '"'), c.written);
    // unescape reads up to the closing quote, so one is appended; first in the result is the
    // decoded text.
    auto back = regvalue::unescape(std::string(c.written) + "\"", '"', regvalue::Escapes::Wine);
    ASSERT_TRUE(back.has_value());
    // Every written form decodes back to its source text.
    EXPECT_EQ(back->first, c.text);
  }
  // Hand-typed forms: raw UTF-8, "\x" without digits, an unknown escape, a missing end.
  EXPECT_EQ(regvalue::unescape("caf\xc3\xa9\"", '"', regvalue::Escapes::Wine)->first, u"caf\u00e9");
  // A \x with no hex digit, and an unknown escape such as \q, keep only the character after the
  // backslash.
  EXPECT_EQ(regvalue::unescape("\\xg\"", '"', regvalue::Escapes::Wine)->first, u"xg");
  EXPECT_EQ(regvalue::unescape("\\q\"", '"', regvalue::Escapes::Wine)->first, u"q");
  // Text with no closing quote, or ending in a lone backslash, gives no result.
  EXPECT_FALSE(regvalue::unescape("no end", '"', regvalue::Escapes::Wine).has_value());
  EXPECT_FALSE(regvalue::unescape("ends in \\", '"', regvalue::Escapes::Wine).has_value());
}

// --- roots ----------------------------------------------------------------------------------------

TEST(RegistryRoots, CodesAndNames) {
  // Codes with no root give nullopt, negative ones included. Every code that gives a root
  // round-trips through rootCode, and that root's name through rootFromName.
  const std::pair<int, std::optional<RootKey>> codes[] = {
      {0, std::nullopt},          {1, std::nullopt},   {2, RootKey::ClassesRoot}, {3, RootKey::CurrentUser},
      {4, RootKey::LocalMachine}, {5, RootKey::Users}, {6, std::nullopt},         {7, RootKey::CurrentConfig},
      {8, RootKey::DynData},      {9, std::nullopt},   {-100, std::nullopt},
  };
  for (const auto& [code, root] : codes) {
    SCOPED_TRACE(code);
    EXPECT_EQ(rootFromCode(code), root);
    if (root) {
      EXPECT_EQ(rootCode(*root), code);
      EXPECT_EQ(rootFromName(rootName(*root)), root);
    }
  }
  // Names match without regard to case, and the short HKLM form is accepted.
  EXPECT_EQ(rootFromName("hklm"), RootKey::LocalMachine);
  EXPECT_EQ(rootFromName("HKEY_Current_User"), RootKey::CurrentUser);
  EXPECT_EQ(rootFromName("HKEY_NOWHERE"), std::nullopt);
}

TEST(RegistryRoots, EveryRootWritesWhereWindowsKeepsIt) {
  struct Case {
    int code;
    const char* path;
    const char* file;     // nullptr: no file at all
    const char* keyLine;  // the key's line in that file
  };
  // The ClassesRoot path's leading backslash is ignored, and the key lands under Software\Classes
  // in system.reg. CurrentConfig lands under System\CurrentControlSet\Hardware Profiles\Current.
  // Users\.DEFAULT goes to userdef.reg and the default user SID to user.reg, while DynData gets no
  // file at all.
  const Case cases[] = {
      {2, "\\.vtu\\shell", "system.reg", "[Software\\\\Classes\\\\.vtu\\\\shell] "},
      {3, "Software\\Vantrel", "user.reg", "[Software\\\\Vantrel] "},
      {4, "Software\\Vantrel", "system.reg", "[Software\\\\Vantrel] "},
      {5, ".DEFAULT\\Software\\Vantrel", "userdef.reg", "[Software\\\\Vantrel] "},
      {5, "S-1-5-21-0-0-0-1000\\Software\\Mine", "user.reg", "[Software\\\\Mine] "},
      {7, "Software\\Fonts", "system.reg",
       "[System\\\\CurrentControlSet\\\\Hardware Profiles\\\\Current\\\\Software\\\\Fonts] "},
      {8, "PerfStats", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TempRoot root;
    auto r = rootFromCode(c.code);
    ASSERT_TRUE(r.has_value());
    {
      Registry reg(root.path());
      ASSERT_TRUE(reg.writeString(*r, c.path, "Value", "data"));
      EXPECT_EQ(reg.readString(*r, c.path, "value"), "data");
      reg.save();
    }
    // Each hive file must exist only when this root writes to it, so a root writing to the wrong
    // file also fails.
    for (const char* f : {"system.reg", "user.reg", "userdef.reg"}) {
      bool here = c.file && std::string(f) == c.file;
      EXPECT_EQ(root.exists(f), here) << f;
      if (here) {
        std::string text = root.read(f);
        EXPECT_NE(text.find(c.keyLine), std::string::npos) << text;
        EXPECT_NE(text.find("\"Value\"=\"data\"\n"), std::string::npos) << text;
        // rfind with position 0 matches only at the start, so the file must begin with the Wine
        // header.
        EXPECT_EQ(text.rfind("WINE REGISTRY Version 2\n", 0), 0u);
      }
    }
    Registry again(root.path());
    // The value comes back after reopening only for roots backed by a file.
    EXPECT_EQ(again.readString(*r, c.path, "Value").has_value(), c.file != nullptr);
  }
}

TEST(RegistryRoots, ViewsShareTheirKeysWithMachine) {
  TempRoot root;
  Registry reg(root.path());
  // A write through HKCR is visible under HKLM\Software\Classes: one key, two paths.
  ASSERT_TRUE(reg.writeString(RootKey::ClassesRoot, ".vtu", "", "vtufile"));
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, "Software\\Classes\\.vtu", ""), "vtufile");
  ASSERT_TRUE(reg.writeDword(RootKey::LocalMachine,
                             "System\\CurrentControlSet\\Hardware Profiles\\Current\\X", "n", 5));
  // CurrentConfig reaches the machine's Hardware Profiles\Current key, with path and name matching
  // in any case.
  EXPECT_EQ(reg.readDword(RootKey::CurrentConfig, "x", "N"), 5u);
  // HKCU has no Classes view of the machine key.
  EXPECT_EQ(reg.readString(RootKey::CurrentUser, "Software\\Classes\\.vtu", ""), std::nullopt);
}

TEST(RegistryRoots, TheUsersSidComesFromUserRegInEitherWineForm) {
  // Both the base line with a leading \\User and the REGISTRY\\User form yield the SID.
  for (const char* base : {"\\\\User\\\\S-1-5-21-7-8-9-1001", "REGISTRY\\\\User\\\\S-1-5-21-7-8-9-1001"}) {
    SCOPED_TRACE(base);
    TempRoot root;
    root.write("user.reg", std::string("WINE REGISTRY Version 2\n;; All keys relative to ") + base + "\n");
    Registry reg(root.path());
    EXPECT_EQ(reg.subkeyNames(RootKey::Users, ""),
              (std::vector<std::string>{".Default", "S-1-5-21-7-8-9-1001"}));
  }
  // With no user.reg, the SID defaults to S-1-5-21-0-0-0-1000.
  TempRoot none;
  EXPECT_EQ(Registry(none.path()).subkeyNames(RootKey::Users, ""),
            (std::vector<std::string>{".Default", "S-1-5-21-0-0-0-1000"}));
}

TEST(RegistryRoots, LinksResolveUnderWine8sBaseLine) {
  TempRoot root;
  std::string text = kSystemReg;
  const std::string oldBase = ";; All keys relative to \\\\Machine\n";
  // Only the base line changes, to the REGISTRY\\Machine form, and the CurrentControlSet link must
  // still resolve for HKCC.
  text.replace(text.find(oldBase), oldBase.size(), ";; All keys relative to REGISTRY\\\\Machine\n");
  root.write("system.reg", text);
  Registry reg(root.path());
  EXPECT_EQ(reg.readString(RootKey::CurrentConfig, "Software", "Fonts"), "96");
}

TEST(RegistryRoots, UsersHoldsDefaultAndTheCurrentUserOnly) {
  TempRoot root;
  root.write("user.reg",
             "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-7-8-9-1001\n");
  Registry reg(root.path());
  EXPECT_TRUE(reg.keyExists(RootKey::Users, ""));
  // A lone backslash names the Users root itself.
  EXPECT_EQ(reg.subkeyNames(RootKey::Users, "\\"),
            (std::vector<std::string>{".Default", "S-1-5-21-7-8-9-1001"}));
  // Writing under the current user's SID is the same as writing under HKCU.
  EXPECT_TRUE(reg.writeString(RootKey::Users, "S-1-5-21-7-8-9-1001\\Env", "a", "1"));
  EXPECT_EQ(reg.readString(RootKey::CurrentUser, "env", "A"), "1");
  // These are all refused: another SID, a value or key at the Users root, deleting .Default and
  // deleting a root key. .Default is still there afterwards.
  EXPECT_FALSE(reg.writeString(RootKey::Users, "S-1-5-21-0-0-0-1000\\Env", "a", "1"));
  EXPECT_FALSE(reg.createKey(RootKey::Users, ""));
  EXPECT_FALSE(reg.writeString(RootKey::Users, "", "a", "1"));
  EXPECT_FALSE(reg.deleteKey(RootKey::Users, ".Default"));
  EXPECT_FALSE(reg.deleteKey(RootKey::ClassesRoot, ""));
  EXPECT_TRUE(reg.keyExists(RootKey::Users, ".default"));
}

// --- keys and values ------------------------------------------------------------------------------

TEST(RegistryKeys, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  TempRoot root;
  Registry reg(root.path());
  // Leading and trailing backslashes are ignored.
  ASSERT_TRUE(reg.writeString(RootKey::LocalMachine, "\\Software\\Vantrel\\Demo\\", "Path", "a"));
  // An all upper-case path and name reach the same key and value. The value is replaced but keeps
  // the spelling Path.
  ASSERT_TRUE(reg.writeString(RootKey::LocalMachine, "SOFTWARE\\VANTREL\\DEMO", "PATH", "b"));
  // Narrow accented letters fold too: \xc9 and \xe9, and \xc4 and \xe4, match as upper and lower
  // case, as the read below shows.
  ASSERT_TRUE(reg.writeString(RootKey::LocalMachine, "software\\vantrel\\\xc9t\xe9", "\xc4", "c"));
  EXPECT_EQ(reg.subkeyNames(RootKey::LocalMachine, "software\\VANTREL"),
            (std::vector<std::string>{"Demo", "\xc9t\xe9"}));
  EXPECT_EQ(reg.valueNames(RootKey::LocalMachine, "Software\\Vantrel\\Demo"),
            (std::vector<std::string>{"Path"}));
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, "software\\vantrel\\demo", "path"), "b");
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, "software\\vantrel\\\xe9T\xc9", "\xe4"), "c");
  // The first spellings also survive a save and reload.
  reg.save();
  Registry again(root.path());
  EXPECT_EQ(again.subkeyNames(RootKey::LocalMachine, "Software"), (std::vector<std::string>{"Vantrel"}));
  EXPECT_EQ(again.readString(RootKey::LocalMachine, "Software\\Vantrel\\Demo", "Path"), "b");
}

TEST(RegistryKeys, OpenCreateDeleteAndEnumerate) {
  TempRoot root;
  Registry reg(root.path());
  EXPECT_FALSE(reg.keyExists(RootKey::LocalMachine, "Software\\A"));
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, "Software\\A", "x"),
            std::nullopt);  // reading creates nothing
  EXPECT_FALSE(reg.keyExists(RootKey::LocalMachine, "Software\\A"));
  // The intermediate keys A and B are created along the way.
  EXPECT_TRUE(reg.createKey(RootKey::LocalMachine, "Software\\A\\B\\C"));
  EXPECT_TRUE(reg.keyExists(RootKey::LocalMachine, "software\\a\\b"));
  // New keys sort among their siblings as Wine keeps them.
  for (const char* k : {"Software\\Zed", "Software\\A_", "Software\\ab", "Software\\AA"})
    reg.createKey(RootKey::LocalMachine, k);
  // The order matches comparing lower-cased names. "a_" sorts before "aa" because '_' (0x5F) is
  // below 'a' (0x61), whereas upper-case 'A' (0x41) would put AA first.
  EXPECT_EQ(reg.subkeyNames(RootKey::LocalMachine, "Software"),
            (std::vector<std::string>{"A", "A_", "AA", "ab", "Zed"}));
  reg.writeString(RootKey::LocalMachine, "Software\\A\\B", "v", "1");
  // Deleting a value reports true once, then false when it is already gone.
  EXPECT_TRUE(reg.deleteValue(RootKey::LocalMachine, "Software\\A\\B", "V"));
  EXPECT_FALSE(reg.deleteValue(RootKey::LocalMachine, "Software\\A\\B", "V"));
  // Deleting a key removes its subkeys too, and a second delete reports false.
  EXPECT_TRUE(reg.deleteKey(RootKey::LocalMachine, "SOFTWARE\\A"));
  EXPECT_FALSE(reg.keyExists(RootKey::LocalMachine, "Software\\A\\B\\C"));
  EXPECT_FALSE(reg.deleteKey(RootKey::LocalMachine, "Software\\A"));
  reg.save();
  // A key with no values and no subkeys is still written, so it survives.
  Registry again(root.path());
  EXPECT_TRUE(again.keyExists(RootKey::LocalMachine, "Software\\Zed"));
  EXPECT_FALSE(again.keyExists(RootKey::LocalMachine, "Software\\A"));
}

TEST(RegistryKeys, DeletingALinkDeletesTheLinkNotItsTarget) {
  TempRoot root;
  root.write("system.reg", kSystemReg);
  Registry reg(root.path());
  // The key marked #link is removed itself. Its target subtree survives, and HKCC, which resolved
  // through the link, no longer finds Software.
  ASSERT_TRUE(reg.deleteKey(RootKey::LocalMachine, "System\\CurrentControlSet"));
  EXPECT_TRUE(
      reg.keyExists(RootKey::LocalMachine, "System\\ControlSet001\\Hardware Profiles\\Current\\Software"));
  EXPECT_FALSE(reg.keyExists(RootKey::CurrentConfig, "Software"));
}

TEST(RegistryKeys, LinkLoopsEndInsteadOfRecursing) {
  TempRoot root;
  // \Registry\Machine\Loop -> \Registry\Machine\Loop
  std::string target;
  // Builds the hex(6) data from each character's byte followed by 00, with the trailing comma
  // dropped.
  for (char c : std::string("\\Registry\\Machine\\Loop")) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02x,00,", static_cast<unsigned char>(c));
    target += buf;
  }
  target.pop_back();
  root.write("system.reg",
             "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n[Loop] 1\n#link\n"
             "\"SymbolicLinkValue\"=hex(6):" +
                 target + "\n");
  Registry reg(root.path());
  // Resolving through the self-referencing link ends in failure rather than recursion, for both
  // lookups and writes.
  EXPECT_FALSE(reg.keyExists(RootKey::LocalMachine, "Loop\\X"));
  EXPECT_FALSE(reg.writeString(RootKey::LocalMachine, "Loop\\X", "a", "b"));
}

TEST(RegistryValues, StringsDwordsAndKeptTypes) {
  TempRoot root;
  Registry reg(root.path());
  const char* k = "Software\\SharedDLLs";
  ASSERT_TRUE(reg.writeDword(RootKey::LocalMachine, k, "C:\\Windows\\a.dll", 2));
  // Value names ignore case, even names that look like paths.
  EXPECT_EQ(reg.readDword(RootKey::LocalMachine, k, "c:\\windows\\A.DLL"), 2u);
  // Writing under another spelling replaces the value but keeps the first spelling, as the names
  // listed after reload show; 0xFFFFFFFF covers the full DWORD range.
  ASSERT_TRUE(reg.writeDword(RootKey::LocalMachine, k, "C:\\WINDOWS\\A.dll", 0xFFFFFFFF));
  ASSERT_TRUE(reg.writeString(RootKey::LocalMachine, k, "", "default"));
  ASSERT_TRUE(
      reg.writeValue(RootKey::LocalMachine, k, "bin", RegistryValue::fromBinary(std::string("\0\1", 2))));
  ASSERT_TRUE(reg.writeValue(RootKey::LocalMachine, k, "exp",
                             RegistryValue::fromString("%windir%", regtype::ExpandSz)));
  reg.save();
  Registry again(root.path());
  EXPECT_EQ(again.readDword(RootKey::LocalMachine, k, "C:\\Windows\\a.dll"), 0xFFFFFFFFu);
  // The default value is listed first, and the rest are ordered without regard to case.
  EXPECT_EQ(again.valueNames(RootKey::LocalMachine, k),
            (std::vector<std::string>{"", "bin", "C:\\Windows\\a.dll", "exp"}));
  EXPECT_EQ(again.readString(RootKey::LocalMachine, k, ""), "default");
  EXPECT_EQ(again.readString(RootKey::LocalMachine, k, "exp"), "%windir%");
  EXPECT_EQ(again.readValue(RootKey::LocalMachine, k, "exp")->type, regtype::ExpandSz);
  EXPECT_EQ(again.readValue(RootKey::LocalMachine, k, "bin")->data, std::string("\0\1", 2));
  // Binary data is not returned as a string.
  EXPECT_EQ(again.readString(RootKey::LocalMachine, k, "bin"), std::nullopt);
  std::string text = root.read("system.reg");
  // Backslashes in the name are escaped, and dword data is written as eight lower-case hex digits.
  // ExpandSz text is written in the quoted str(2) form.
  EXPECT_NE(text.find("\"C:\\\\Windows\\\\a.dll\"=dword:ffffffff\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"exp\"=str(2):\"%windir%\"\n"), std::string::npos) << text;
}

TEST(RegistryValues, AnsiTextSurvivesTheUtf16Hive) {
  TempRoot root;
  std::string all;
  // Every byte value except zero and the five left out goes into one narrow string.
  for (int c = 1; c < 256; ++c) {
    if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D) all += static_cast<char>(c);
  }
  {
    Registry reg(root.path());
    reg.writeString(RootKey::CurrentUser, "T", "all", all);
    reg.save();
  }
  Registry again(root.path());
  // The string comes back unchanged after passing through the UTF-16 hive.
  EXPECT_EQ(again.readString(RootKey::CurrentUser, "T", "all"), all);
  EXPECT_NE(root.read("user.reg").find("\\x20ac"), std::string::npos);  // the euro sign as Unicode
}

// --- tolerance -------------------------------------------------------------------------------------

TEST(RegistryLoad, GarbageNeverCrashesAndIsKept) {
  // Each line here is either valid or one the loader cannot use, and the unusable ones must be
  // kept and written back.
  const std::string garbage =
      "not a registry at all\n"
      "[unterminated\n"
      "\"value before any key\"=\"x\"\n"
      "[Good] 12\n"
      "\"ok\"=\"1\"\n"
      "\"bad\"=dword:\n"
      "\"cont\"=hex:01,\\\n"
      "[Next]\n"
      "@=hex(zz):00\n"
      "\"x\"=\"no end\n"
      "   \t\n"
      "[Good\\\\Sub]\n"
      "\"y\"=\"2\"\n";
  TempRoot root;
  root.write("system.reg", garbage);
  {
    Registry reg(root.path());
    // The valid lines still load, including [Good] 12 and a subkey after the damage.
    EXPECT_EQ(reg.readString(RootKey::LocalMachine, "Good", "ok"), "1");
    EXPECT_EQ(reg.readString(RootKey::LocalMachine, "Good\\Sub", "y"), "2");
    EXPECT_FALSE(reg.readValue(RootKey::LocalMachine, "Good", "bad").has_value());
    reg.writeString(RootKey::LocalMachine, "Other", "z", "3");
    reg.save();
  }
  std::string text = root.read("system.reg");
  // Each unusable line reappears in the saved file.
  for (const char* kept :
       {"not a registry at all\n", "[unterminated\n", "\"value before any key\"=\"x\"\n", "\"bad\"=dword:\n",
        "\"cont\"=hex:01,\\\n", "@=hex(zz):00\n", "\"x\"=\"no end\n"}) {
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  }
  // The saved file starts with the Wine header even though the loaded text had none.
  EXPECT_EQ(text.rfind("WINE REGISTRY Version 2\n", 0), 0u);
  Registry again(root.path());
  EXPECT_EQ(again.readString(RootKey::LocalMachine, "Other", "z"), "3");
  EXPECT_EQ(again.readString(RootKey::LocalMachine, "Good\\Sub", "y"), "2");
}

TEST(RegistryLoad, HexContinuationNeedsTheBackslashLastAndDataBelow) {
  struct Case {
    const char* what;
    std::string body;
    bool isValue;
  };
  const Case cases[] = {
      {"continued", "\"h\"=hex:01,\\\n  02\n", true},
      {"backslash then blanks", "\"h\"=hex:01,\\  \n  02\n", true},
      {"text after the backslash", "\"h\"=hex:01,\\.txt] 1\n  02\n", false},
      {"blank line below", "\"h\"=hex:01,\\\n\n", false},
      {"backslash on the last line", "\"h\"=hex:01,\\", false},
      // A broken value must stay broken when written: what stood between it and a line that
      // could continue it (a blank line, an option, another key) does not vanish from between.
      {"blank line between", "\"h\"=hex:01,\\\n\n  02\n", false},
      {"option line between", "\"h\"=hex:01,\\\n#opt\n  02\n", false},
      {"key repeated between", "\"h\"=hex:01,\\\n[L] 1\n[K] 1\n  02\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each body goes under key K in a minimal hive.
    const std::string text = "WINE REGISTRY Version 2\n\n[K] 1\n" + c.body;
    auto h = reghive::Hive::parse(text);
    const reghive::Key* k = h.find({u"K"});
    ASSERT_NE(k, nullptr);
    // A backslash continues a hex value only when nothing but blanks follows it and the next line
    // holds more data; otherwise the value is rejected.
    EXPECT_EQ(k->findValue(u"h") != nullptr, c.isValue);
    const std::string once = h.serialize();
    // Serializing is stable after one round, and the reparsed text gives the same verdict on h.
    EXPECT_EQ(reghive::Hive::parse(once).serialize(), once);
    // Read again, the text means what it meant.
    auto again = reghive::Hive::parse(once);
    ASSERT_NE(again.find({u"K"}), nullptr);
    EXPECT_EQ(again.find({u"K"})->findValue(u"h") != nullptr, c.isValue);
  }
}

TEST(RegistryLoad, RandomBytesNeverCrash) {
  // A fixed seed; half the rounds start with the header, and about one append in four is a random
  // byte.
  std::mt19937 rng(7);
  const std::string pieces[] = {"[",     "]",    "\\\\",    "\"",     "=",         "@",  "#time=",
                                "#link", "hex:", "hex(2):", "dword:", "str(7):\"", "\\", "\n",
                                ",",     "ff",   "\\x",     "\\0",    " "};
  for (int round = 0; round < 400; ++round) {
    std::string text = round % 2 ? "WINE REGISTRY Version 2\n" : "";
    int n = static_cast<int>(rng() % 200);
    for (int i = 0; i < n; ++i) {
      if (rng() % 4 == 0) {
        text += static_cast<char>(rng());
      } else {
        text += pieces[rng() % std::size(pieces)];
      }
    }
    auto h = reghive::Hive::parse(text);
    std::string once = h.serialize();
    // Whatever was read is written so that it reads back to the same.
    EXPECT_EQ(reghive::Hive::parse(once).serialize(), once);
  }
}

TEST(RegistryPersistence, ReloadSeesOtherWritersAndKeepsOwnChanges) {
  TempRoot root;
  Registry a(root.path());
  Registry b(root.path());
  a.writeString(RootKey::LocalMachine, "A", "v", "from a");
  a.save();
  b.writeString(RootKey::LocalMachine, "B", "v", "from b");
  // b does not see a's save until it reloads.
  EXPECT_FALSE(b.keyExists(RootKey::LocalMachine, "A"));
  // Reloading keeps b's own unsaved write, so b stays modified until it saves.
  b.reload();
  EXPECT_EQ(b.readString(RootKey::LocalMachine, "A", "v"), "from a");
  EXPECT_EQ(b.readString(RootKey::LocalMachine, "B", "v"), "from b");
  EXPECT_TRUE(b.modified());
  b.save();
  EXPECT_FALSE(b.modified());
  // b saved after a without reloading first: a's key is still there, merged in.
  a.writeString(RootKey::LocalMachine, "A", "w", "2");
  a.save();
  Registry c(root.path());
  EXPECT_EQ(c.readString(RootKey::LocalMachine, "A", "v"), "from a");
  EXPECT_EQ(c.readString(RootKey::LocalMachine, "A", "w"), "2");
  EXPECT_EQ(c.readString(RootKey::LocalMachine, "B", "v"), "from b");
}

TEST(RegistryPersistence, MergeAppliesDeletionsToTheCurrentHive) {
  TempRoot root;
  {
    Registry setup(root.path());
    setup.writeString(RootKey::LocalMachine, "Gone\\Deep", "x", "1");
    setup.writeString(RootKey::LocalMachine, "Kept", "x", "1");
    setup.writeString(RootKey::LocalMachine, "Kept", "y", "1");
  }  // saved when destroyed
  Registry a(root.path());
  Registry b(root.path());
  // a's deletions are made against an older view than the file b saves first. a's save still
  // removes Gone and y while keeping b's z.
  a.deleteKey(RootKey::LocalMachine, "Gone");
  a.deleteValue(RootKey::LocalMachine, "Kept", "y");
  b.writeString(RootKey::LocalMachine, "Kept", "z", "b");
  b.save();
  a.save();
  Registry c(root.path());
  EXPECT_FALSE(c.keyExists(RootKey::LocalMachine, "Gone"));
  EXPECT_EQ(c.valueNames(RootKey::LocalMachine, "Kept"), (std::vector<std::string>{"x", "z"}));
}

TEST(RegistryPersistence, VolatileDataNeverReachesAFile) {
  TempRoot root;
  {
    Registry reg(root.path());
    // DynData writes are readable but do not mark the registry modified, and the save leaves the
    // root empty.
    ASSERT_TRUE(reg.writeString(RootKey::DynData, "Config Manager\\Enum", "a", "b"));
    EXPECT_EQ(reg.readString(RootKey::DynData, "config manager\\enum", "A"), "b");
    EXPECT_FALSE(reg.modified());
    reg.save();
  }
  EXPECT_TRUE(std::filesystem::is_empty(root.path()));
  Registry again(root.path());
  EXPECT_FALSE(again.keyExists(RootKey::DynData, "Config Manager"));
}

TEST(RegistryPersistence, UnreadableHiveThrowsAndUnwritableSaveKeepsChanges) {
  TempRoot root;
  // A directory where system.reg should be makes the constructor throw.
  std::filesystem::create_directory(root / "system.reg");
  EXPECT_THROW(Registry{root.path()}, std::system_error);
  std::filesystem::remove(root / "system.reg");
  auto missing = root.path() / "not yet";
  // A root directory that does not exist yet still opens; only the save throws. The change stays
  // pending until a save succeeds.
  Registry reg(missing);
  reg.writeString(RootKey::LocalMachine, "K", "v", "1");
  EXPECT_THROW(reg.save(), std::system_error);
  EXPECT_TRUE(reg.modified());
  std::filesystem::create_directory(missing);
  reg.save();
  EXPECT_EQ(Registry(missing).readString(RootKey::LocalMachine, "K", "v"), "1");
}

}  // namespace
}  // namespace platform
