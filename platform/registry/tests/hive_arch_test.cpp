// The "#arch=" line: read from hive text and files, and written into every hive a registry makes.
#include "platform/registry/hive_arch.h"

#include <gtest/gtest.h>

#include "platform/registry/hive.h"
#include "platform/registry/registry.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

namespace platform {
namespace {

using kittest::TempDir;
using kittest::writeFile;

// Each case goes through both hiveArchOfText and a parsed Hive, so the two readers must agree. A
// line counts only when it names a known architecture in full and comes before the first key;
// otherwise the hive reads as Win32.
TEST(HiveArch, ReadFromTheHeadOfTheText) {
  struct Case {
    const char* label;
    std::string text;
    HiveArch expected;
  };
  const std::string head = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
  const Case cases[] = {
      {"win64", head + "#arch=win64\n\n[A] 1\n", HiveArch::Win64},
      {"win32", head + "#arch=win32\n\n[A] 1\n", HiveArch::Win32},
      {"CRLF line ends", head + "#arch=win64\r\n", HiveArch::Win64},
      {"no line: Wine takes it for win32", head + "[A] 1\n", HiveArch::Win32},
      {"a line inside a key is no arch line", head + "[A] 1\n#arch=win64\n", HiveArch::Win32},
      {"unknown architecture", head + "#arch=arm64\n", HiveArch::Win32},
      {"prefix of the line only", head + "#arch=win6\n", HiveArch::Win32},
      {"empty text", "", HiveArch::Win32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(hiveArchOfText(c.text), c.expected);
    EXPECT_EQ(reghive::Hive::parse(c.text).arch(), c.expected);
  }
}

TEST(HiveArch, ReadFromAFileHead) {
  TempDir root;
  // readHiveArch gives nothing only when there is no readable file: a missing one here, a folder
  // at the end. A readable file whose head lacks the line reads as Win32, which is why the line
  // placed after 64 KiB of ';' is not found.
  EXPECT_EQ(readHiveArch(root / "system.reg"), std::nullopt) << "no file";
  writeFile(root / "system.reg", "WINE REGISTRY Version 2\n\n#arch=win64\n");
  EXPECT_EQ(readHiveArch(root / "system.reg"), HiveArch::Win64);
  // A line far beyond the head is not looked for; the file is not read whole.
  writeFile(root / "system.reg",
            "WINE REGISTRY Version 2\n" + std::string(64 * 1024, ';') + "\n#arch=win64\n");
  EXPECT_EQ(readHiveArch(root / "system.reg"), HiveArch::Win32);
  std::filesystem::create_directory(root / "folder.reg");
  EXPECT_EQ(readHiveArch(root / "folder.reg"), std::nullopt);
}

TEST(HiveArch, NewHivesCarryTheRootsArchitecture) {
  struct Case {
    const char* label;
    const char* existingSystemHive;  // nullptr: none
    HiveArch asked;
    HiveArch expected;
  };
  // An existing system.reg decides over newHiveArch, and one without the line counts as Win32
  // whatever was asked.
  const Case cases[] = {
      {"fresh root, default", nullptr, RegistryOptions{}.newHiveArch, HiveArch::Win64},
      {"fresh root, 32-bit asked", nullptr, HiveArch::Win32, HiveArch::Win32},
      {"user hives follow a 32-bit system hive", "WINE REGISTRY Version 2\n\n#arch=win32\n", HiveArch::Win64,
       HiveArch::Win32},
      {"user hives follow a 64-bit system hive", "WINE REGISTRY Version 2\n\n#arch=win64\n", HiveArch::Win32,
       HiveArch::Win64},
      {"a system hive without the line is 32-bit", "WINE REGISTRY Version 2\n\n[A] 1\n", HiveArch::Win64,
       HiveArch::Win32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir root;
    if (c.existingSystemHive) writeFile(root / "system.reg", c.existingSystemHive);
    {
      // The inner scope ends the Registry before the hives are read back, so its destructor has
      // already run and nothing more is written afterwards.
      Registry reg(root.path(), RegistryOptions{.newHiveArch = c.asked});
      EXPECT_EQ(reg.arch(), c.expected);
      EXPECT_EQ(reg.is64Bit(), c.expected == HiveArch::Win64);
      // One value in each of HKLM, HKCU and HKU\.Default makes save() write system.reg, user.reg
      // and userdef.reg, so all three hives exist to be checked.
      reg.writeString(RootKey::LocalMachine, "Software\\A", "v", "1");
      reg.writeString(RootKey::CurrentUser, "Software\\A", "v", "1");
      reg.writeString(RootKey::Users, ".Default\\Software\\A", "v", "1");
      reg.save();
    }
    // The existing system.reg is rewritten by save() and must keep its own line, while the user
    // hives created beside it must copy that line.
    for (const char* hive : {"system.reg", "user.reg", "userdef.reg"}) {
      EXPECT_EQ(readHiveArch(root / hive), c.expected) << hive;
    }
  }
}

}  // namespace
}  // namespace platform
