// The system folder of a 32-bit program on a 64-bit root: which paths move to syswow64, and a
// FileSystem for such a program on 64-bit and 32-bit roots.
#include "platform/fs/system32_redirect.h"

#include <gtest/gtest.h>

#include "platform/fs/file_system.h"
#include "tools/testing/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using kittest::TempDir;

// An empty input gives no components and a trailing backslash adds no empty last one; a doubled
// backslash does give an empty component.
std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    out.emplace_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

// Rebuilds the string from the components; the inverse of split for inputs without empty
// components.
std::string join(const std::vector<std::string>& path) {
  std::string out;
  for (const auto& c : path) out += (out.empty() ? "" : "\\") + c;
  return out;
}

TEST(SystemFolderRedirection, WhichPathsMove) {
  // 'spooler' moves while 'spool' stays, so shared folders match whole components; 'drivers' moves
  // while 'drivers\etc' stays, so a shared folder can sit below a moved one; matching ignores
  // case, and only the system32 component is rewritten.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"windows\\system32", "windows\\syswow64"},
      {"windows\\system32\\demo.dll", "windows\\syswow64\\demo.dll"},
      {"WINDOWS\\System32\\Sub\\x", "WINDOWS\\syswow64\\Sub\\x"},
      {"windows\\system32\\drivers\\x.sys", "windows\\syswow64\\drivers\\x.sys"},
      {"windows\\sysnative\\demo.dll", "windows\\system32\\demo.dll"},
      // Shared folders stay, with what is below them.
      {"windows\\system32\\catroot\\x", "windows\\system32\\catroot\\x"},
      {"windows\\system32\\CatRoot2", "windows\\system32\\CatRoot2"},
      {"windows\\system32\\driverstore\\x", "windows\\system32\\driverstore\\x"},
      {"windows\\system32\\drivers\\etc\\hosts", "windows\\system32\\drivers\\etc\\hosts"},
      {"windows\\system32\\LogFiles", "windows\\system32\\LogFiles"},
      {"windows\\system32\\spool\\drivers", "windows\\system32\\spool\\drivers"},
      {"windows\\system32\\spooler", "windows\\syswow64\\spooler"},
      // Elsewhere nothing moves.
      {"windows", "windows"},
      {"windows\\syswow64\\x", "windows\\syswow64\\x"},
      {"windows\\system", "windows\\system"},
      {"system32\\x", "system32\\x"},
      {"other\\windows\\system32", "other\\windows\\system32"},
      {"", ""},
  };
  for (const Case& c : cases) {
    auto path = split(c.in);
    // The second argument names the windows folder, so 'other\windows\system32' stays because the
    // path does not start with it.
    redirectSystemFolder(path, {"windows"});
    EXPECT_EQ(join(path), c.out) << c.in;
  }
}

// Templates that differ only in arch, so both tests start from the same layout.
class SystemFolderOfA32BitProgram : public ::testing::Test {
 protected:
  static RootTemplate withArch(HiveArch arch) {
    RootTemplate t = RootTemplate::modernNt();
    t.arch = arch;
    return t;
  }
  TempDir tmp_;
};

TEST_F(SystemFolderOfA32BitProgram, OnA64BitRootLandsInSysWow64ButKeepsItsName) {
  SystemRoot root = SystemRoot::create(tmp_ / "root", withArch(HiveArch::Win64));
  ASSERT_TRUE(root.is64Bit());
  // Bits32 makes this FileSystem resolve paths with system32 redirection on a 64-bit root.
  FileSystem files(root, FileSystemView::Bits32);
  const fs::path windows = root.hostDir() / "drive_c" / "windows";

  EXPECT_EQ(root.systemDir(), "C:\\windows\\system32");
  // systemDir still names system32, but the folders are made where redirection sends them.
  ASSERT_TRUE(files.forceDirectories(root.systemDir()));
  {
    // The block closes the file before the host checks below.
    File f = files.create("C:\\windows\\system32\\demo.dll");
    ASSERT_TRUE(f.isOpen());
  }
  EXPECT_TRUE(fs::exists(windows / "syswow64" / "demo.dll"));
  EXPECT_FALSE(fs::exists(windows / "system32" / "demo.dll"));
  EXPECT_TRUE(files.exists("C:\\WINDOWS\\SYSTEM32\\DEMO.DLL"));
  // normalize keeps the system32 spelling; only the host side moves.
  EXPECT_EQ(files.normalize("c:\\windows\\system32\\demo.dll"), "C:\\windows\\system32\\demo.dll");
  ASSERT_TRUE(files.setCurrentDirectory("C:\\windows"));
  // After normalizing, '..' goes back up to windows and system32 is entered again, so the result
  // is still redirected.
  EXPECT_EQ(files.toHost("system32\\..\\system32\\demo.dll"), windows / "syswow64" / "demo.dll");

  // The shared folders and sysnative reach the real system32.
  ASSERT_TRUE(files.forceDirectories("C:\\windows\\system32\\drivers\\etc"));
  {
    File f = files.create("C:\\windows\\system32\\drivers\\etc\\hosts");
    ASSERT_TRUE(f.isOpen());
  }
  EXPECT_TRUE(fs::exists(windows / "system32" / "drivers" / "etc" / "hosts"));
  // sysnative is rewritten to the real system32, whether or not the file is there.
  EXPECT_EQ(files.toHost("C:\\windows\\sysnative\\demo.dll"), windows / "system32" / "demo.dll");

  // A 64-bit program sees the folders as they are.
  FileSystem native(root);
  // Without Bits32 no path is redirected, so the file is seen only under syswow64.
  EXPECT_FALSE(native.exists("C:\\windows\\system32\\demo.dll"));
  EXPECT_TRUE(native.exists("C:\\windows\\syswow64\\demo.dll"));
}

TEST_F(SystemFolderOfA32BitProgram, OnA32BitRootStaysInSystem32) {
  SystemRoot root = SystemRoot::create(tmp_ / "root", withArch(HiveArch::Win32));
  FileSystem files(root, FileSystemView::Bits32);
  ASSERT_TRUE(files.forceDirectories(root.systemDir()));
  {
    File f = files.create("C:\\windows\\system32\\demo.dll");
    ASSERT_TRUE(f.isOpen());
  }
  // On a 32-bit root nothing is redirected, and no syswow64 folder is made.
  EXPECT_TRUE(fs::exists(root.hostDir() / "drive_c" / "windows" / "system32" / "demo.dll"));
  EXPECT_FALSE(fs::exists(root.hostDir() / "drive_c" / "windows" / "syswow64"));
}

}  // namespace
}  // namespace platform
