/*
 * Tests CheckModifiablePath on a fresh root with user "user": which DOS paths a program may
 * change, and where each allowed path lands on the host. The fixture adds an app folder, a link
 * inside drive C: that leads out of the root, a Z: drive leading out, and an extra common shell
 * folder known only from the registry. Allowed paths must resolve under the canonical drive_c, and
 * every refusal must come with a reason.
 */
#include "platform/system/guarded_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/system/system.h"
#include "tools/testing/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class GuardedPathsTest : public ::testing::Test {
 protected:
  // create runs before the extra folders and links are made, because it is create that lays out
  // drive_c and dosdevices.
  void SetUp() override {
    outside_ = dir_ / "outside";
    fs::create_directories(outside_);
    RootTemplate tpl;
    tpl.userName = "user";
    system_ = System::create(dir_ / "root", tpl);
    fs::create_directories(dir_ / "root/drive_c/app/sub");
    std::ofstream(dir_ / "root/drive_c/app/a.exe") << "x";
    // A link inside drive C: that leads out of the root, and a drive that does (as Wine's Z:).
    fs::create_directory_symlink(outside_, dir_ / "root/drive_c/app/escape");
    fs::create_directory_symlink(outside_, dir_ / "root/dosdevices/z:");
    // "Shared Docs" exists only as this registry value, not as a folder, yet the cases expect
    // C:\Shared Docs to be refused.
    system_->registry().writeString(RootKey::LocalMachine,
                                    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                    "Common Documents", "C:\\Shared Docs");
  }
  // temp_ is declared before dir_ because dir_'s initializer reads temp_.path(), and members are
  // initialized in declaration order.
  kittest::TempDir temp_{"kit-guard"};
  fs::path dir_ = temp_.path(), outside_;
  std::unique_ptr<System> system_;
};

TEST_F(GuardedPathsTest, SystemFoldersAndPathsOutsideTheRootAreRefused) {
  struct Case {
    std::string path;
    bool allowed;
  };
  const Case cases[] = {
      {"C:\\app\\a.exe", true},
      {"c:/APP/sub", true},
      {"C:\\app\\sub\\..\\a.exe", true},
      {"C:\\windows\\system32\\shared.dll", true},
      {"C:\\users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Demo", true},
      {"C:\\", false},
      {"C:", false},
      {"C:\\app\\..\\..", false},
      {"C:\\..\\..\\..", false},
      {"C:\\windows", false},
      {"C:\\WINDOWS\\", false},
      {"C:\\windows\\system32", false},
      {"C:\\windows\\syswow64", false},
      {"C:\\windows\\Fonts", false},
      {"C:\\temp", false},
      {"C:\\users", false},
      {"C:\\users\\user", false},
      {"C:\\users\\user\\Desktop", false},
      {"C:\\users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs", false},
      {"C:\\users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu", false},
      {"C:\\users\\user\\AppData\\Roaming", false},
      {"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs", false},
      {"C:\\ProgramData", false},
      {"C:\\Shared Docs", false},
      {"C:\\Program Files", false},
      {"Z:\\etc\\passwd", false},
      {"Z:\\", false},
      {"C:\\app\\escape\\secret", false},
      {"C:\\app\\escape\\..\\a.exe", true},
      {"Q:\\x", false},
      {"app\\a.exe", false},
      {"\\app\\a.exe", false},
      {"\\\\server\\share\\a", false},
      {"C:\\app\\con", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::string why;
    auto checked = CheckModifiablePath(*system_, c.path, &why);
    EXPECT_EQ(checked.has_value(), c.allowed) << c.path << ": " << why;
    // rfind(prefix, 0) == 0 is a starts-with test. The prefix is canonical so that it matches even
    // when the temporary folder is reached through a link.
    if (checked) {
      EXPECT_EQ(checked->host.string().rfind((fs::canonical(dir_) / "root/drive_c").string(), 0), 0u)
          << c.path;
    } else {
      // A refusal must always fill in the reason.
      EXPECT_FALSE(why.empty()) << c.path;
    }
  }
}

// A path that names the link itself resolves to the link, not its target, so the link can be
// removed without touching the folder outside.
TEST_F(GuardedPathsTest, ALinkNamedItselfIsTheLinkNotItsTarget) {
  auto checked = CheckModifiablePath(*system_, "C:\\app\\escape");
  ASSERT_TRUE(checked);
  EXPECT_TRUE(fs::is_symlink(checked->host));
}

// Wine links a prefix's Desktop to the host user's folder; a program's desktop link lives there,
// and its uninstaller may remove it, but nothing beyond that folder.
TEST_F(GuardedPathsTest, BelowAShellFolderLinkedOutOfTheRootOnlyItsTargetIsReached) {
  // The Desktop shell folder is replaced with a link to a host folder, as Wine does. Below it,
  // paths are allowed, but a further link inside may be reached only as itself, and the Desktop
  // itself stays refused.
  const fs::path desktop = dir_ / "root/drive_c/users/user/Desktop";
  const fs::path hostDesktop = dir_ / "home/Desktop";
  fs::create_directories(hostDesktop / "sub");
  std::ofstream(hostDesktop / "Demo.lnk") << "x";
  fs::remove_all(desktop);
  fs::create_directory_symlink(hostDesktop, desktop);
  fs::create_directory_symlink(outside_, hostDesktop / "escape");
  // A link named Desktop outside the shell folder does not get the same allowance.
  fs::create_directory_symlink(outside_, dir_ / "root/drive_c/app/Desktop");
  struct Case {
    std::string path;
    fs::path host;  // empty: refused
  };
  const Case cases[] = {
      {"C:\\users\\user\\Desktop\\Demo.lnk", hostDesktop / "Demo.lnk"},
      {"C:\\users\\user\\Desktop\\sub\\Demo.lnk", hostDesktop / "sub/Demo.lnk"},
      {"C:\\users\\user\\Desktop\\escape", hostDesktop / "escape"},  // the link itself
      {"C:\\users\\user\\Desktop\\escape\\secret", {}},
      {"C:\\users\\user\\Desktop", {}},
      {"C:\\app\\Desktop\\secret", {}},  // a link by the same name outside the shell folder
  };
  for (const Case& c : cases) {
    std::string why;
    auto checked = CheckModifiablePath(*system_, c.path, &why);
    EXPECT_EQ(checked.has_value(), !c.host.empty()) << c.path << ": " << why;
    if (checked && !c.host.empty()) {
      // Only the parent is canonicalized, so the last component stays as written; for the "escape"
      // case, that means the link itself.
      EXPECT_EQ(checked->host, fs::weakly_canonical(c.host.parent_path()) / c.host.filename()) << c.path;
    }
  }
}

}  // namespace
}  // namespace platform
