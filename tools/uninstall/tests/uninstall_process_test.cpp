// The uninstaller as the system runs it: copied into the root as uninst.exe, started through the
// registered UninstallString by kitroot, with its exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/system/system.h"
#include "tools/testing/files.h"
#include "tools/testing/process.h"
#include "tools/testing/temp_dir.h"
#include "tools/testing/wine_server_stand_in.h"

namespace {

namespace fs = std::filesystem;
using kittest::ProcessResult;
using platform::RootKey;

const fs::path kKitroot = fs::path(KIT_BINARY_DIR) / "tools/kitroot/kitroot";
const fs::path kUninstall = fs::path(KIT_BINARY_DIR) / "tools/uninstall/uninstall";
constexpr const char* kEntry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo";

class UninstallProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No display: without /silent the uninstaller has no one to ask and says so.
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(var);
    root_ = (dir_ / "root").string();
    // As the installer, a 32-bit program, left it.
    auto system = platform::System::create(root_, {}, platform::ProgramBits::Bits32);
    auto& files = system->fs();
    std::string kit = files.mapMedium(kUninstall.parent_path());
    ASSERT_FALSE(kit.empty());
    ASSERT_TRUE(files.forceDirectories("C:\\Program Files\\Demo\\data"));
    // Copied as the installer copies it: through the file system, as a program stays a program.
    ASSERT_TRUE(files.copyFile(kit + "uninstall", "C:\\Program Files\\Demo\\uninst.exe", false));
    put("Program Files/Demo/demo.exe", "demo");
    put("Program Files/Demo/data/table.dat", "table");
    put("Program Files/Demo/uninst.log",
        "[info]\r\ni=This file is needed to uninstall Demo\r\nname=Demo\r\ndir=C:\\Program "
        "Files\\Demo\r\n\r\n"
        "[language]\r\n_g61=Deinstallation von Demo\r\n\r\n"
        "[uninst]\r\nname=Demo\r\n\r\n"
        "[dirs_1]\r\nd1=C:\\Program Files\\Demo\\data\r\ntotal=1\r\n\r\n"
        "[Option_1]\r\ntotal=2\r\nf1=C:\\Program Files\\Demo\\demo.exe\r\nf2=C:\\Program "
        "Files\\Demo\\data\\table.dat\r\n"
        "\r\n");
    system->registry().writeString(RootKey::LocalMachine, kEntry, "UninstallString",
                                   "\"C:\\Program Files\\Demo\\uninst.exe\"");
    system->registry().save();
  }
  void put(const std::string& rel, const std::string& bytes) {
    kittest::writeFile(dir_ / "root/drive_c" / rel, bytes);
  }
  ProcessResult kitroot(std::vector<std::string> args) { return kittest::runProcess(kKitroot, args); }

  kittest::TempDir temp_{"kit-uninstp"};
  fs::path dir_ = temp_.path();
  std::string root_;
};

TEST_F(UninstallProcessTest, KitrootRunsTheRegisteredUninstallerWhichRemovesEverythingAndItself) {
  ProcessResult r = kitroot({"uninstall", root_, "Demo", "/silent"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Deinstallation von Demo: done"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "root/drive_c/Program Files/Demo"));
  EXPECT_TRUE(fs::is_directory(dir_ / "root/drive_c/Program Files"));
  EXPECT_FALSE(platform::System::open(root_, platform::ProgramBits::Bits32)
                   ->registry()
                   .keyExists(RootKey::LocalMachine, kEntry));
  // Nothing is left to run a second time, and kitroot says so.
  r = kitroot({"uninstall", root_, "Demo", "/silent"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no uninstall entry for Demo"), std::string::npos);
}

TEST_F(UninstallProcessTest, ExitStatusTellsWhatHappened) {
  struct Case {
    std::string log;  // empty: keep the fixture's
    std::vector<std::string> args;
    int exitCode;
    std::string says;
    bool demoStays;
  };
  const Case cases[] = {
      {"", {}, 2, "run it with /silent", true},
      {"", {"/silent", "/bogus"}, 2, "unknown argument", true},
      {"garbage\x1b[2J", {"/silent"}, 3, "nothing is removed", true},
      {"[info]\r\ni=This file is needed to uninstall Evil\r\n[Option_1]\r\nf1=C:\\windows\r\n"
       "f2=C:\\Program Files\\Demo\\demo.exe\r\n",
       {"/silent"},
       1,
       "refused: C:\\windows",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    if (!c.log.empty()) put("Program Files/Demo/uninst.log", c.log);
    std::vector<std::string> args = {"uninstall", root_, "Demo"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProcessResult r = kitroot(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    for (char ch : r.out + r.err) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20);
    EXPECT_EQ(fs::exists(dir_ / "root/drive_c/Program Files/Demo/demo.exe"), c.demoStays);
    EXPECT_TRUE(fs::exists(dir_ / "root/drive_c/Program Files/Demo/uninst.exe"));
    EXPECT_TRUE(fs::is_directory(dir_ / "root/drive_c/windows"));
  }
}

// While a wineserver serves the prefix the uninstaller removes nothing: the registry could not be
// saved, and files without their entries' removal would leave an entry that points at nothing.
TEST_F(UninstallProcessTest, AWineserverServingTheRootStopsItBeforeItRemovesAnything) {
  kittest::WineServerStandIn server(root_, dir_ / "tmp");
  ASSERT_TRUE(server.start());
  const std::vector<std::string> env = {"TMPDIR=" + server.tmpDir().string()};
  const std::vector<std::string> args = {"uninstall", root_, "Demo", "/silent"};
  ProcessResult r = kittest::runProcess(kKitroot, args, {.environment = env});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("nothing is removed"), std::string::npos) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("wineserver -k"), std::string::npos) << r.out << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "root/drive_c/Program Files/Demo/demo.exe"));
  server.stop();
  r = kittest::runProcess(kKitroot, args, {.environment = env});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "root/drive_c/Program Files/Demo"));
}

}  // namespace
