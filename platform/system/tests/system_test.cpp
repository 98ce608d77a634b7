/*
 * Tests System over fresh temporary roots: that the template's values reach the hive files, and
 * that a 32-bit program on a 64-bit root sees only its own registry and system32 view. It also
 * checks that openOrCreate leaves an existing root as it is, that the architecture is read back
 * from the hives, and that opening a folder that is not a root throws. Each test gets its own
 * mkdtemp folder, which is removed afterwards.
 */
#include "platform/system/system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace platform {
namespace {

class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kit-system-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The System is destroyed before a separate Registry reads the hives back from the files. "fonts"
// is looked up in lower case against the stored name. HKLM "Shell Folders" exists only for NT
// templates.
TEST_F(SystemTest, FreshRootHoldsShellFoldersAndVersionInItsHives) {
  struct Case {
    RootTemplate tpl;
    const char* versionKey;
    const char* versionValue;
    const char* expected;
  };
  const Case cases[] = {
      {RootTemplate::nt4(), "Software\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion", "4.0"},
      {RootTemplate::modernNt(), "Software\\Microsoft\\Windows NT\\CurrentVersion", "CurrentBuildNumber",
       "19045"},
      {RootTemplate::windows95(), "Software\\Microsoft\\Windows\\CurrentVersion", "VersionNumber",
       "4.00.950"},
  };
  int n = 0;
  for (const Case& c : cases) {
    auto dir = dir_ / std::to_string(n++);
    { System::create(dir, c.tpl); }
    // A second process would see only what reached the hives: read them back from the files.
    Registry reread(dir);
    auto fonts = reread.readString(RootKey::CurrentUser, kShellFolders, "fonts");
    ASSERT_TRUE(fonts) << dir;
    EXPECT_EQ(*fonts, "C:\\windows\\Fonts");
    EXPECT_TRUE(reread.readString(RootKey::CurrentUser, kShellFolders, "Programs"));
    EXPECT_EQ(reread.readString(RootKey::LocalMachine, c.versionKey, c.versionValue), c.expected);
    EXPECT_EQ(reread.keyExists(RootKey::LocalMachine, kShellFolders), c.tpl.version.isNt())
        << "the 9x platform has no all-users folders";
  }
}

// For each architecture, a Bits32 System writes a registry value and a file in system32. The
// host-side layout is then checked, and the root is reopened as a 32-bit program to find both
// again.
TEST_F(SystemTest, A32BitProgramSeesItsOwnViewOfA64BitRootOnly) {
  const char* kWindowsNt = "Software\\Microsoft\\Windows NT\\CurrentVersion";
  for (HiveArch arch : {HiveArch::Win64, HiveArch::Win32}) {
    const bool win64 = arch == HiveArch::Win64;
    SCOPED_TRACE(win64 ? "win64" : "win32");
    RootTemplate tpl = RootTemplate::modernNt();
    tpl.arch = arch;
    const auto dir = dir_ / (win64 ? "64" : "32");
    {
      auto system = System::create(dir, tpl, ProgramBits::Bits32);
      ASSERT_TRUE(system->registry().writeString(RootKey::LocalMachine, "Software\\Vantrel", "v", "1"));
      system->registry().save();
      ASSERT_TRUE(system->fs().forceDirectories(system->root().systemDir()));
      File f = system->fs().create(system->root().systemDir() + "\\demo.dll");
      ASSERT_TRUE(f.isOpen());
    }
    // The template is in the machine's own view and, on a 64-bit root, in the 32-bit view too;
    // the program's writes went to its view only.
    Registry native(dir);
    const auto version = native.readString(RootKey::LocalMachine, kWindowsNt, "CurrentVersion");
    ASSERT_TRUE(version);
    EXPECT_EQ(native.readString(RootKey::LocalMachine,
                                std::string("Software\\Wow6432Node\\") + (kWindowsNt + 9), "CurrentVersion"),
              win64 ? version : std::nullopt);
    // On a 64-bit root, the program's Software\Vantrel lands under Wow6432Node and its system32
    // file lands in syswow64. On a 32-bit root, both stay where they were named.
    EXPECT_EQ(native.readString(RootKey::LocalMachine, "Software\\Wow6432Node\\Vantrel", "v"),
              win64 ? std::optional<std::string>("1") : std::nullopt);
    EXPECT_EQ(native.keyExists(RootKey::LocalMachine, "Software\\Vantrel"), !win64);
    EXPECT_EQ(std::filesystem::exists(dir / "drive_c/windows/syswow64/demo.dll"), win64);
    EXPECT_EQ(std::filesystem::exists(dir / "drive_c/windows/system32/demo.dll"), !win64);
    // Opened again for a 32-bit program, it reads what it wrote.
    auto again = System::open(dir, ProgramBits::Bits32);
    EXPECT_EQ(again->registry().readString(RootKey::LocalMachine, "Software\\Vantrel", "v"), "1");
    EXPECT_TRUE(again->fs().exists(again->root().systemDir() + "\\demo.dll"));
  }
}

TEST_F(SystemTest, OpenOrCreateKeepsAnExistingRootAsItIs) {
  {
    auto system = System::openOrCreate(dir_, RootTemplate::nt4());
    system->registry().writeString(RootKey::CurrentUser, kShellFolders, "Fonts", "D:\\fonts");
    system->registry().save();
  }
  // The second call passes a different template, but the root already has drive C:, so the NT 4
  // version and the edited Fonts value survive. Fonts is also found with the path written in upper
  // case.
  auto again = System::openOrCreate(dir_, RootTemplate::modernNt());
  EXPECT_EQ(again->root().version(), RootTemplate::nt4().version);
  EXPECT_EQ(again->registry().readString(RootKey::CurrentUser, kShellFolders, "Fonts"), "D:\\fonts");
  auto host = again->fs().toHost("C:\\WINDOWS\\fonts");
  ASSERT_TRUE(host);
  EXPECT_TRUE(std::filesystem::is_directory(*host));
}

TEST_F(SystemTest, TheRootKnowsItsArchitectureFromItsHives) {
  struct Case {
    const char* label;
    HiveArch asked;
  };
  for (const Case& c : {Case{"64-bit", HiveArch::Win64}, Case{"32-bit", HiveArch::Win32}}) {
    SCOPED_TRACE(c.label);
    RootTemplate tpl;
    tpl.arch = c.asked;
    auto dir = dir_ / c.label;
    { System::create(dir, tpl); }
    // Both hive files record the architecture that was asked for, and the reopened root and
    // registry report the same one.
    for (const char* hive : {"system.reg", "user.reg"}) EXPECT_EQ(readHiveArch(dir / hive), c.asked) << hive;
    auto again = System::open(dir);
    EXPECT_EQ(again->root().arch(), c.asked);
    EXPECT_EQ(again->registry().arch(), c.asked);
  }
  EXPECT_EQ(RootTemplate{}.arch, HiveArch::Win64) << "a fresh root suits the 64-bit Wine by default";

  // The hive is what counts: a prefix whose system.reg has no arch line is 32-bit, as Wine reads it,
  // whatever the root's own settings say.
  auto dir = dir_ / "prefix";
  { System::create(dir, RootTemplate{}); }
  // A system.reg with only a header and no architecture line makes the root read as 32-bit through
  // both System::open and SystemRoot::open.
  std::ofstream(dir / "system.reg", std::ios::binary) << "WINE REGISTRY Version 2\n\n[Software] 1\n";
  EXPECT_FALSE(System::open(dir)->root().is64Bit());
  EXPECT_FALSE(SystemRoot::open(dir).is64Bit());
}

TEST_F(SystemTest, OpeningAFolderThatIsNoRootFails) {
  // A folder that does not exist is not a root, so open throws rather than creating one.
  EXPECT_THROW(System::open(dir_ / "nothing-here"), SystemRootError);
}

}  // namespace
}  // namespace platform
