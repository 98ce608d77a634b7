/*
 * Checks importing .reg text into a Registry. The REGEDIT4 and version 5 formats must give the
 * same keys and values, both in memory and after a save and reload, whether the text is ANSI,
 * UTF-16 with a byte-order mark, or UTF-8 with or without one. Other tests cover deletion lines
 * and per-line error reporting, where bad lines are skipped and the rest still goes in. They also
 * cover string escapes, text not recognised as a .reg file, reading from a file with short or
 * lower-case root names, and random input. Each result is judged by the RegImportResult counters
 * and errors and by reading the Registry back.
 */
#include "platform/registry/reg_import.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/registry/registry.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

namespace platform {
namespace {

using kittest::readFile;
using kittest::TempDir;
using kittest::writeFile;

std::string utf16le(std::u16string_view s, bool bom) {
  std::string out = bom ? std::string("\xFF\xFE") : std::string();
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// Gives the same bytes without a mark, plus the two zero bytes that stored string data ends with.
// For example, u"%windir%" gives 8 × 2 + 2 = 18 bytes, the same count the version 5 Exp line
// spells out after hex(2):.
std::string utf16z(std::u16string_view s) {
  return utf16le(s, false) + std::string(2, '\0');
}

// The same content as each version of regedit writes it.
const std::string kRegedit4 =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Vantrel\\Demo]\r\n"
    "@=\"Demo \\\"AP\\\" Manager\"\r\n"
    "\"Path\"=\"C:\\\\Program Files\\\\Demo\"\r\n"
    "\"Caf\xe9\"=\"\x80 5\"\r\n"
    "\"Count\"=dword:0000001f\r\n"
    "\"Bin\"=hex:00,01,\\\r\n"
    "  02,ff\r\n"
    "\"Exp\"=hex(2):25,77,69,6e,64,69,72,25,00\r\n"
    "\"Multi\"=hex(7):61,00,62,00,00\r\n"
    "\r\n"
    "[HKEY_CLASSES_ROOT\\.vtu]\r\n"
    "@=\"vtufile\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Vantrel]\r\n"
    "\"User\"=\"me\"\r\n";

// Version 5 spells hex(2) and hex(7) data as UTF-16 bytes, two per character, where REGEDIT4 uses
// one byte per character. expectImported still requires the same stored value from both.
const std::u16string kRegedit5 =
    u"Windows Registry Editor Version 5.00\r\n"
    u"\r\n"
    u"[HKEY_LOCAL_MACHINE\\Software\\Vantrel\\Demo]\r\n"
    u"@=\"Demo \\\"AP\\\" Manager\"\r\n"
    u"\"Path\"=\"C:\\\\Program Files\\\\Demo\"\r\n"
    u"\"Caf\u00e9\"=\"\u20ac 5\"\r\n"
    u"\"Count\"=dword:0000001f\r\n"
    u"\"Bin\"=hex:00,01,\\\r\n"
    u"  02,ff\r\n"
    u"\"Exp\"=hex(2):25,00,77,00,69,00,6e,00,64,00,69,00,72,00,25,00,00,00\r\n"
    u"\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
    u"\r\n"
    u"[HKEY_CLASSES_ROOT\\.vtu]\r\n"
    u"@=\"vtufile\"\r\n"
    u"\r\n"
    u"[HKEY_CURRENT_USER\\Software\\Vantrel]\r\n"
    u"\"User\"=\"me\"\r\n";

// Used for every encoding of the import and again after the reload from disk. Value names are
// asked for in other cases than they were written ("path", "caf\xc9"), so this also checks that
// names match without regard to case. readString gives narrow text, so the euro sign of the
// version 5 text reads back as byte 0x80, the same as the ANSI text's value.
void expectImported(const Registry& reg) {
  const char* demo = "Software\\Vantrel\\Demo";
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, demo, ""), "Demo \"AP\" Manager");
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, demo, "path"), "C:\\Program Files\\Demo");
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, demo, "caf\xc9"), "\x80 5");
  EXPECT_EQ(reg.readDword(RootKey::LocalMachine, demo, "Count"), 31u);
  EXPECT_EQ(reg.readValue(RootKey::LocalMachine, demo, "Bin"),
            (RegistryValue{regtype::Binary, std::string("\0\1\2\xff", 4)}));
  EXPECT_EQ(reg.readValue(RootKey::LocalMachine, demo, "Exp"),
            (RegistryValue{regtype::ExpandSz, utf16z(u"%windir%")}));
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, demo, "Exp"), "%windir%");
  EXPECT_EQ(reg.readValue(RootKey::LocalMachine, demo, "Multi")->asMultiString(),
            (std::vector<std::string>{"a", "b"}));
  // A value imported under HKEY_CLASSES_ROOT is found under the machine's Software\Classes.
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, "Software\\Classes\\.vtu", ""), "vtufile");
  EXPECT_EQ(reg.readString(RootKey::CurrentUser, "Software\\Vantrel", "User"), "me");
}

TEST(RegImport, BothVersionsGiveTheSameRegistry) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Narrows kRegedit5 to UTF-8 by hand. é and € are its only characters above ASCII, so they get
  // their two- and three-byte sequences, and every other unit is cast straight to a byte.
  std::string utf8;
  for (char16_t c : kRegedit5) {
    if (c == u'\u00e9')
      utf8 += "\xc3\xa9";
    else if (c == u'\u20ac')
      utf8 += "\xe2\x82\xac";
    else
      utf8 += static_cast<char>(c);
  }
  const Case cases[] = {
      {"REGEDIT4, ANSI", kRegedit4},
      {"version 5, UTF-16 with byte-order mark", utf16le(kRegedit5, true)},
      {"version 5, UTF-8 without mark", utf8},
      {"version 5, UTF-8 with mark", "\xEF\xBB\xBF" + utf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root;
    Registry reg(root.path());
    RegImportResult r = importRegText(reg, c.bytes);
    EXPECT_TRUE(r.recognised);
    // gtest evaluates the streamed message only when the check fails, so front() is called only
    // when there is at least one error.
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    // Three section headers open three keys. The nine values are seven under Demo, one under .vtu
    // and one under the user key.
    EXPECT_EQ(r.keysOpened, 3);
    EXPECT_EQ(r.valuesWritten, 9);
    expectImported(reg);
    // Saving, then opening a fresh Registry on the same root, shows the values reached the hive
    // files and not only memory.
    reg.save();
    expectImported(Registry(root.path()));
  }
}

TEST(RegImport, DeletionsOfKeysAndValues) {
  TempDir root;
  Registry reg(root.path());
  ASSERT_TRUE(importRegText(reg, kRegedit4).errors.empty());
  // Five deletions are asked for, but only the .vtu key, Path and the default value exist. The
  // absent key and the absent value count neither as deletions nor as errors.
  RegImportResult r = importRegText(reg,
                                    "REGEDIT4\n"
                                    "[-HKEY_CLASSES_ROOT\\.vtu]\n"
                                    "[-HKEY_LOCAL_MACHINE\\Software\\Never\\There]\n"
                                    "[HKEY_LOCAL_MACHINE\\Software\\Vantrel\\Demo]\n"
                                    "\"Path\"=-\n"
                                    "@=-\n"
                                    "\"Missing\"=-\n");
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.deletions, 3);
  EXPECT_FALSE(reg.keyExists(RootKey::ClassesRoot, ".vtu"));
  // Deleting a key under HKEY_CLASSES_ROOT leaves the root itself in place.
  EXPECT_TRUE(reg.keyExists(RootKey::ClassesRoot, ""));
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, "Software\\Vantrel\\Demo", "Path"), std::nullopt);
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, "Software\\Vantrel\\Demo", ""), std::nullopt);
  // Values not named on a deletion line are untouched.
  EXPECT_EQ(reg.readDword(RootKey::LocalMachine, "Software\\Vantrel\\Demo", "Count"), 31u);
}

TEST(RegImport, BadLinesAreReportedAndSkippedTheRestGoesIn) {
  TempDir root;
  Registry reg(root.path());
  // Every line after the header except the comment, the valid key header and ok1 gives one error,
  // 13 in all. They are a value before any key, an unknown root, a value under that bad key, and
  // ten malformed value or key lines, the last a hex continuation with nothing below it. Only ok1
  // is written.
  RegImportResult r = importRegText(reg,
                                    "REGEDIT4\n"
                                    "; a comment\n"
                                    "\"early\"=\"value before any key\"\n"
                                    "[HKEY_NOWHERE\\X]\n"
                                    "\"lost\"=\"after a bad key\"\n"
                                    "[HKEY_LOCAL_MACHINE\\Software\\T]\n"
                                    "\"ok1\"=\"1\"\n"
                                    "\"noclose=\"x\"\n"
                                    "\"d\"=dword:123456789\n"
                                    "\"h\"=hex:0g\n"
                                    "\"h2\"=hex:100\n"
                                    "\"t\"=str(2):\"x\"\n"
                                    "\"s\"=\"unterminated\n"
                                    "\"e\"\n"
                                    "what is this\n"
                                    "[HKEY_LOCAL_MACHINE\\Software\\T\n"
                                    "\"cont\"=hex:01,\\\n");
  EXPECT_TRUE(r.recognised);
  EXPECT_EQ(r.valuesWritten, 1);
  EXPECT_EQ(r.errors.size(), 13u);
  // rfind with position 0 matches only at the start, so each message must begin with "line ".
  for (const auto& e : r.errors) EXPECT_EQ(e.rfind("line ", 0), 0u) << e;
  EXPECT_EQ(reg.valueNames(RootKey::LocalMachine, "Software\\T"), (std::vector<std::string>{"ok1"}));
  // The value under the unknown root is not written under some other root.
  EXPECT_FALSE(reg.keyExists(RootKey::LocalMachine, "X"));
}

TEST(RegImport, StringEscapes) {
  struct Case {
    const char* written;
    std::u16string text;
  };
  const Case cases[] = {
      {"C:\\\\Temp", u"C:\\Temp"},
      {"C:\\Temp", u"C:\\Temp"},  // not an escape: the backslash stays
      {"say \\\"hi\\\"", u"say \"hi\""},
      {"a\\nb\\r\\0", std::u16string(u"a\nb\r\0", 5)},
      {"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    TempDir root;
    Registry reg(root.path());
    RegImportResult r =
        importRegText(reg, std::string("REGEDIT4\n[HKEY_CURRENT_USER\\T]\n\"v\"=\"") + c.written + "\"\n");
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    // Stored data is UTF-16 plus a terminator. The fourth case therefore keeps its embedded NUL as
    // a fifth unit before the two terminating zero bytes, and the empty case stores only the
    // terminator.
    EXPECT_EQ(reg.readValue(RootKey::CurrentUser, "T", "v")->data, utf16z(c.text));
  }
}

TEST(RegImport, NotARegFile) {
  TempDir root;
  Registry reg(root.path());
  // Empty text, blank lines, an unknown header and a missing header are each rejected without
  // writing anything. After all four, the key is absent and the registry is unmodified.
  for (const char* text :
       {"", "\n\n", "REGEDIT5\n[HKEY_LOCAL_MACHINE\\A]\n", "[HKEY_LOCAL_MACHINE\\A]\n@=\"x\"\n"}) {
    RegImportResult r = importRegText(reg, text);
    EXPECT_FALSE(r.recognised) << text;
  }
  EXPECT_FALSE(reg.keyExists(RootKey::LocalMachine, "A"));
  EXPECT_FALSE(reg.modified());
  // A file that does not exist is not recognised and reports exactly one error.
  RegImportResult missing = importRegFile(reg, root.path() / "vtu.reg");
  EXPECT_FALSE(missing.recognised);
  EXPECT_EQ(missing.errors.size(), 1u);
}

TEST(RegImport, FromFileAndShortRootNames) {
  TempDir root;
  // HKLM is the short form, and hkey_users is accepted in lower case.
  writeFile(root / "vtu.reg",
            "REGEDIT4\n\n[HKLM\\Software\\Short]\n\"a\"=\"1\"\n[hkey_users\\.DEFAULT\\Env]\n\"b\"=dword:2\n");
  Registry reg(root.path());
  RegImportResult r = importRegFile(reg, root.path() / "vtu.reg");
  EXPECT_TRUE(r.recognised);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, "Software\\Short", "a"), "1");
  // The key written as .DEFAULT is found through .Default, since key names ignore case.
  EXPECT_EQ(reg.readDword(RootKey::Users, ".Default\\Env", "b"), 2u);
}

TEST(RegImport, RandomInputNeverCrashes) {
  // A fixed seed makes every run feed the same inputs; one Registry takes all 300 rounds.
  std::mt19937 rng(99);
  const std::string pieces[] = {"[",      "]",      "[-",   "HKEY_LOCAL_MACHINE\\",
                                "HKCU\\", "\\",     "\"",   "=",
                                "@",      "-",      "hex:", "hex(7):",
                                "hex(",   "dword:", "ff,",  "\n",
                                "\r\n",   ";",      " "};
  TempDir root;
  Registry reg(root.path());
  for (int round = 0; round < 300; ++round) {
    // Rounds cycle through no header, the REGEDIT4 header and the version 5 header, so both
    // recognised and unrecognised text occur.
    std::string text = round % 3 == 0   ? ""
                       : round % 3 == 1 ? "REGEDIT4\n"
                                        : "Windows Registry Editor Version 5.00\n";
    int n = static_cast<int>(rng() % 120);
    for (int i = 0; i < n; ++i)
      text += rng() % 5 ? pieces[rng() % std::size(pieces)] : std::string(1, static_cast<char>(rng()));
    RegImportResult r = importRegText(reg, text);
    // The check itself is slight. What the test mainly requires is that importRegText returns for
    // every input.
    EXPECT_GE(r.valuesWritten, 0);
  }
}

}  // namespace
}  // namespace platform
