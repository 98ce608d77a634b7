/*
 * Tests creating SystemRoot folders from the templates and opening them again, together with the
 * version, folder and settings values a root reports. The template test checks each template's
 * version, folder names and drive link, that each reported folder exists when reached through a
 * FileSystem, and that open() on the same folder gives back the template's values. The other tests
 * cover how a version is packed, that a changed version is written to .kit/system.ini and read
 * back, lookup of shell folders by name, refused input, and the fallback to defaults when the
 * settings file holds values that cannot be read.
 */
#include "platform/fs/system_root.h"
#include "platform/fs/file_system.h"
#include "platform/fs/tests/temp_dir.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// One template and the values a root made from it must report.
struct TemplateRow {
  const char* label;
  RootTemplate tpl;
  bool nt;
  std::uint32_t packedLow;  // major | minor << 8
  const char* systemDir;
  bool commonFolders;
};

TEST(SystemRoot, FreshRootsFromTheTemplates) {
  // packedLow examples: NT 3.51 gives 3 | 51<<8 = 0x3303; the other templates have minor 0, so the
  // value is the major alone (4 or 10).
  const std::vector<TemplateRow> rows = {
      {"Windows 95", RootTemplate::windows95(), false, 0x0004, "C:\\windows\\system", false},
      {"NT 3.51", RootTemplate::nt351(), true, 0x3303, "C:\\windows\\system32", true},
      {"NT 4", RootTemplate::nt4(), true, 0x0004, "C:\\windows\\system32", true},
      {"modern NT", RootTemplate::modernNt(), true, 0x000A, "C:\\windows\\system32", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TempDir tmp;
    SystemRoot root = SystemRoot::create(tmp / "root", row.tpl);
    EXPECT_EQ(root.version().isNt(), row.nt);
    EXPECT_EQ(root.version().packed() & 0xFFFF, row.packedLow);
    // The installer takes the major version from the low byte and the platform from the system.
    EXPECT_EQ(root.version().packed() & 0xFF, row.tpl.version.major);
    EXPECT_EQ(root.windowsDir(), "C:\\windows");
    EXPECT_EQ(root.systemDir(), row.systemDir);
    EXPECT_EQ(root.fontsDir(), "C:\\windows\\Fonts");
    EXPECT_EQ(root.tempDir(), "C:\\temp");
    // Windows 95 has no common shell folders; the NT templates have them.
    EXPECT_EQ(root.commonShellFolders().empty(), !row.commonFolders);

    // Every folder the root reports exists, reached through the drive link.
    FileSystem files(root);
    // c: is a relative link to ../drive_c, and no z: exists, not even a dangling link, since
    // symlink_status looks at the link itself.
    EXPECT_TRUE(fs::is_symlink(root.dosDevicesDir() / "c:"));
    EXPECT_EQ(fs::read_symlink(root.dosDevicesDir() / "c:"), fs::path("../drive_c"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root.dosDevicesDir() / "z:")));
    for (const std::string& dir : {root.windowsDir(), root.systemDir(), root.fontsDir(), root.tempDir(),
                                   root.userProfileDir(), std::string("C:\\Program Files")}) {
      EXPECT_TRUE(files.isDirectory(dir)) << dir;
    }
    for (const auto& f : root.userShellFolders()) EXPECT_TRUE(files.isDirectory(f.path)) << f.name;
    for (const auto& f : root.commonShellFolders()) EXPECT_TRUE(files.isDirectory(f.path)) << f.name;

    // Opening it again gives back what was created.
    SystemRoot again = SystemRoot::open(tmp / "root");
    EXPECT_EQ(again.version(), row.tpl.version);
    EXPECT_EQ(again.systemDir(), row.systemDir);
    EXPECT_EQ(again.userName(), row.tpl.userName);
  }
}

TEST(SystemRoot, PackedVersionFollowsGetVersion) {
  // NT: build in the high word, top bit clear; 9x: top bit set.
  EXPECT_EQ((WindowsVersion{WindowsPlatform::NT, 4, 0, 1381}.packed()), 0x05650004u);
  EXPECT_EQ((WindowsVersion{WindowsPlatform::NT, 3, 51, 1057}.packed()), 0x04213303u);
  // The 9x build does not appear in the result: 4 | 10<<8 = 0x0A04, plus the top bit 0x80000000.
  EXPECT_EQ((WindowsVersion{WindowsPlatform::Windows9x, 4, 10, 1998}.packed()), 0x80000A04u);
  // 0x9FFF in the high word would set bit 31; the result still has it clear for NT.
  EXPECT_EQ((WindowsVersion{WindowsPlatform::NT, 6, 2, 0x9FFF}.packed()) >> 31, 0u);
}

TEST(SystemRoot, VersionIsSettableAndPersisted) {
  TempDir tmp;
  SystemRoot root = SystemRoot::create(tmp / "root", RootTemplate::nt4());
  // Only the version changes; the system folder set at creation stays, even though the new version
  // is 9x.
  root.setVersion({WindowsPlatform::Windows9x, 4, 10, 2222});
  EXPECT_EQ(SystemRoot::open(tmp / "root").version(),
            (WindowsVersion{WindowsPlatform::Windows9x, 4, 10, 2222}));
  // The settings live in .kit/system.ini under the root.
  EXPECT_TRUE(fs::is_regular_file(tmp / "root" / ".kit" / "system.ini"));
  // The system folder is part of the layout and stays where it was made.
  EXPECT_EQ(SystemRoot::open(tmp / "root").systemDir(), "C:\\windows\\system32");
}

TEST(SystemRoot, ShellFoldersByNameWithoutRegardToCase) {
  TempDir tmp;
  RootTemplate tpl = RootTemplate::nt4();
  tpl.userName = "Bob";
  SystemRoot root = SystemRoot::create(tmp / "root", tpl);
  // Lookup ignores case, paths use the template's user name, Start Menu folders nest below each
  // other, and an unknown name gives an empty string.
  EXPECT_EQ(root.shellFolder("desktop"), "C:\\users\\Bob\\Desktop");
  EXPECT_EQ(root.shellFolder("Programs"), "C:\\users\\Bob\\Start Menu\\Programs");
  EXPECT_EQ(root.shellFolder("STARTUP"), "C:\\users\\Bob\\Start Menu\\Programs\\Startup");
  EXPECT_EQ(root.shellFolder("Start Menu"), "C:\\users\\Bob\\Start Menu");
  EXPECT_EQ(root.shellFolder("Fonts"), "C:\\windows\\Fonts");
  EXPECT_EQ(root.shellFolder("Common Programs"), "C:\\users\\Public\\Start Menu\\Programs");
  EXPECT_EQ(root.shellFolder("No Such Folder"), "");
  // create makes the user's shell folders on disk.
  EXPECT_TRUE(fs::is_directory(tmp / "root" / "drive_c" / "users" / "Bob" / "Start Menu" / "Programs"));

  SystemRoot win95 = SystemRoot::create(tmp / "w95", RootTemplate::windows95());
  // Windows 95 has no common folders, so a common name finds nothing.
  EXPECT_EQ(win95.shellFolder("Common Programs"), "");
}

TEST(SystemRoot, BadInputIsRefused) {
  TempDir tmp;
  RootTemplate tpl;
  // A user name with a backslash, an empty user name, and a root below a regular file each make
  // create throw.
  tpl.userName = "a\\b";
  EXPECT_THROW(SystemRoot::create(tmp / "root", tpl), SystemRootError);
  tpl.userName = "";
  EXPECT_THROW(SystemRoot::create(tmp / "root", tpl), SystemRootError);
  testing::writeFile(tmp / "file", "");
  EXPECT_THROW(SystemRoot::create(tmp / "file" / "root", RootTemplate{}), SystemRootError);
}

TEST(SystemRoot, DamagedSettingsFallBackToDefaults) {
  TempDir tmp;
  SystemRoot::create(tmp / "root", RootTemplate::windows95());
  // Major=four cannot be read, and the Major=7 under [Other] belongs to another section and must
  // not be taken.
  testing::writeFile(tmp / "root" / ".kit" / "system.ini",
                     "[System]\r\nPlatform=9x\r\nMajor=four\r\nMinor=10\r\n[Other]\r\nMajor=7\r\n");
  SystemRoot root = SystemRoot::open(tmp / "root");
  EXPECT_FALSE(root.version().isNt());
  EXPECT_EQ(root.version().major, WindowsVersion{}.major);  // unreadable: the default stays
  // A readable value beside an unreadable one is still used.
  EXPECT_EQ(root.version().minor, 10u);
}

}  // namespace
}  // namespace platform
