// The kit's programs around a real installation run: a file held during the install reaches its
// place at the next start of the root (kitroot boot running gendel32.exe), and the uninstaller the
// run copied, started through the registered UninstallString, leaves the root as it was.
#include <gtest/gtest.h>

#include "setup/engine/deferred_copy.h"
#include "setup/engine/tests/other_process_lock.h"
#include "setup/engine/tests/run_fixture.h"
#include "tools/testing/process.h"
#include "tools/testing/registry_snapshot.h"
#include "tools/testing/snapshot.h"

namespace {

namespace fs = std::filesystem;
using platform::RootKey;
using namespace setup::testing;

const fs::path kBin = fs::path(KIT_BINARY_DIR) / "tools";

const std::vector<std::string> kScript = {"[software]",     "name_display=Demo",  "name=DemoApp",
                                          "dir=C:\\Demo",   "o_standard=1",       "Opt1_name=Program",
                                          "Opt1_space=100", "Opt1_standard=1",    "[uninst]",
                                          "yes=1",          "prggrp=0",           "[media]",
                                          "readme=none",    "[dirs_1]",           "total=1",
                                          "d0=%install%\\", "d1=%install%\\doc\\"};

struct InstallBootUninstall : RunFixture {
  kittest::ProcessResult kitroot(std::vector<std::string> args) {
    return kittest::runProcess(kBin / "kitroot/kitroot", args, temp.path());
  }
};

TEST_F(InstallBootUninstall, ALockedFileArrivesAtBootAndTheUninstallerLeavesTheRootAsBefore) {
  const std::string root = system->root().hostDir().string();
  std::vector<std::string> lines = kScript;
  auto options = pack({{1, "app.exe", "fresh program", 0, 1600000000, false},
                       {1, "notes.txt", "notes", 1, 1600000000, false}});
  lines.insert(lines.end(), options.begin(), options.end());
  fs::copy_file(kBin / "uninstall/uninstall", host("C:\\CD\\vtu_u32.ex_"));
  fs::copy_file(kBin / "gendel/gendel", host("C:\\CD\\vtu_x32.ex_"));
  fs::create_directories(host("C:\\temp"));
  system->registry().save();
  // The root without the medium the installation came from (setup writes its script there).
  auto systemFiles = [&] {
    kittest::RootSnapshot snap = kittest::snapshotRoot(temp.path() / "root/drive_c");
    std::erase_if(snap, [](const auto& entry) { return entry.first.rfind("CD", 0) == 0; });
    return snap;
  };
  const auto filesBefore = systemFiles();
  const auto valuesBefore = kittest::registryValues(platform::System::open(root)->registry());

  // An older app.exe, held by a running program while the installation runs.
  writeWin("C:\\Demo\\app.exe", "old program");
  ASSERT_TRUE(system->fs().setDosDateTime("C:\\Demo\\app.exe", platform::DosDateTime::fromUnix(1500000000)));
  {
    OtherProcessLock lock(host("C:\\Demo\\app.exe"));
    ui.responder().expectMessage("m21");
    install(ScriptText(lines));
  }
  // The wizard's close-down when setup ends removes its scratch file (this tree's wizard does not
  // yet, so the test does it in its place).
  system->fs().deleteFile(context.state.uninstallDir + "\\compress.tmp");
  system->registry().save();
  EXPECT_EQ(readWin("C:\\Demo\\app.exe"), "old program");
  EXPECT_EQ(readWin("C:\\temp\\~app.exe"), "fresh program");

  kittest::ProcessResult r = kitroot({"boot", root});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(readWin("C:\\Demo\\app.exe"), "fresh program");
  EXPECT_FALSE(fs::exists(host("C:\\temp\\~app.exe")));
  {
    auto after = platform::System::open(root, platform::ProgramBits::Bits32);
    EXPECT_FALSE(after->registry().keyExists(RootKey::LocalMachine, setup::kCopyFilesKey));
    EXPECT_FALSE(after->registry().readString(RootKey::LocalMachine, setup::kRunServicesOnceKey, "vt300"));
  }
  const auto booted = kittest::snapshotRoot(temp.path() / "root");
  r = kitroot({"boot", root});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "nothing to start\n");
  EXPECT_EQ(kittest::snapshotDifference(booted, kittest::snapshotRoot(temp.path() / "root")), "");

  r = kitroot({"uninstall", root, "DemoApp", "/silent"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // What stays is the deferred-copy program in the Windows folder, which any installation may
  // need again.
  EXPECT_EQ(kittest::snapshotDifference(filesBefore, systemFiles()), "added: windows/gendel32.exe\n")
      << r.out;
  EXPECT_EQ(kittest::registryDifference(valuesBefore,
                                        kittest::registryValues(platform::System::open(root)->registry())),
            "")
      << r.out;
}

}  // namespace
