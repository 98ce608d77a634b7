// The rollback of a cancelled installation: the user confirms Exit during the run, the wizard's
// close-down saves the log as far as it got and starts the uninstaller the run copied with
// "/silent", and that process (the built uninstaller, run by the platform's program start) leaves
// the root as it was before the installation: every file with its bytes and mode, every registry
// value.
#include <gtest/gtest.h>

#include "setup/engine/deferred_copy.h"
#include "tools/testing/lock_holder.h"
#include "tools/uninstall/tests/installed_root.h"

namespace {

using platform::RootKey;
using setup::testing::ProductFile;
using setup::testing::RunFixture;
using setup::testing::ScriptText;

// A product that records something of every kind: files in two folders, a link on the desktop,
// a program group, an association, an INI file it ships, and registry values (one new, one that
// held a value before).
const std::vector<std::string> kScript = {
    "[software]", "name_display=Demo", "name=DemoApp", "dir=C:\\Demo", "prggrp=Demo Group", "o_standard=1",
    "Opt1_name=Program", "Opt1_space=100", "Opt1_standard=1", "Opt1_prgitem=1", "[uninst]", "yes=1",
    "prggrp=1", "[media]", "readme=none", "[dirs_1]", "total=1", "d0=%install%\\", "d1=%install%\\doc\\",
    // the association, the link, the group item
    "[ext_1]", "total=1", "e1=dmo", "n1=Demo data", "f1=%install%\\app.exe", "c1=%1", "[Shortcut_1]",
    "total=1", "f1=%install%\\app.exe", "e1=Desktop", "p1=Demo", "[prggrp_1]", "total=1",
    "f1=%install%\\app.exe", "p1=Demo",
    // INI entries into the file the product ships, registry values
    "[ini_0]", "inis=1", "not32=0", "n=%install%\\demo.ini", "total=1", "s1=Demo", "k1=On", "v1=1",
    "[sysreg]", "total=2", "remove=1", "k1=3", "p1=Software\\Demo Soft\\Demo", "b1=Dir", "e1=%install%",
    "k2=3", "p2=Software\\Settings", "b2=Mode", "e2=new"};

const std::vector<ProductFile> kFiles = {{1, "app.exe", "program", 0},
                                         {1, "demo.ini", "[Demo]\r\nOn=0\r\n", 0},
                                         {1, "notes.txt", std::string(3000, 'n'), 1},
                                         {1, "help.txt", std::string(2000, 'h'), 1}};

struct CancelPoint {
  const char* name;
  // Whether the user presses Exit at this pump of the run.
  bool (*now)(RunFixture& run);
  bool everythingRecorded;  // the uninstall entry was written before the cancel
  // An older app.exe, put there after the snapshot, is held by another program during the run,
  // so the new one waits for the next start.
  bool fileInUse = false;
};

bool UninstallEntryWritten(RunFixture& f) {
  return f.system->registry().keyExists(RootKey::LocalMachine,
                                        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoApp");
}

const CancelPoint kPoints[] = {
    {"AtTheFirstFile", [](RunFixture& f) { return f.context.state.currentTarget == "C:\\Demo\\app.exe"; },
     false},
    {"AtTheThirdFile",
     [](RunFixture& f) { return f.context.state.currentTarget == "C:\\Demo\\doc\\notes.txt"; }, false},
    // The registry stage's wait: the link, the group and the INI entries are written.
    {"AfterLinksGroupAndIniEntries", [](RunFixture& f) { return f.wizard->Lbl_o.text() == "m62"; }, false},
    // The pump after the log was closed: everything is recorded, the uninstall entry too.
    {"AfterEverythingWasRecorded", UninstallEntryWritten, true},
    {"AfterEverythingWithAFileWaitingForTheNextStart", UninstallEntryWritten, true, true},
};

struct Rollback : uninstall::testing::InstalledRoot, ::testing::WithParamInterface<CancelPoint> {};

TEST_P(Rollback, LeavesTheRootAsBeforeTheInstallation) {
  const CancelPoint& point = GetParam();
  std::vector<std::string> lines = kScript;
  auto options = pack(kFiles);
  lines.insert(lines.end(), options.begin(), options.end());
  addKitPrograms();
  // What was there before: a value the installation changes, an association of another type.
  auto& reg = system->registry();
  reg.writeString(RootKey::CurrentUser, "Software\\Settings", "Mode", "old");
  reg.writeString(RootKey::ClassesRoot, ".txt", "", "txtfile");
  writeWin("C:\\temp\\keep.txt", "the user's");
  reg.save();
  const auto filesBefore = files();
  const auto valuesBefore = values();

  std::optional<kittest::LockHolder> lock;
  if (point.fileInUse) {
    writeWin("C:\\Demo\\app.exe", "old program");
    ASSERT_TRUE(
        system->fs().setDosDateTime("C:\\Demo\\app.exe", platform::DosDateTime::fromUnix(1500000000)));
    lock.emplace(host("C:\\Demo\\app.exe"));
    ASSERT_TRUE(lock->locked()) << "the other process could not lock the program";
  }
  bool pressed = false;
  onPump = [&] {
    if (!pressed && point.now(*this)) {
      pressed = true;
      wizard->Btn_exitClick();
    }
  };
  ui.responder().expectMessage({"m27", "Setup", platform::MessageIcon::Question,
                                platform::MessageButtons::YesNo, platform::MessageResult::Yes, true});
  install(ScriptText(lines));
  ASSERT_TRUE(pressed) << "the run never reached " << point.name;
  EXPECT_TRUE(ui.responder().unmet().empty());
  lock.reset();
  if (point.fileInUse) {
    EXPECT_EQ(readWin("C:\\temp\\~app.exe"), "program");
    EXPECT_TRUE(reg.keyExists(RootKey::LocalMachine, setup::kCopyFilesKey));
  }
  EXPECT_TRUE(context.state.rollbackOnExit);
  EXPECT_EQ(reg.keyExists(RootKey::LocalMachine,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoApp"),
            point.everythingRecorded);

  // The close-down starts the uninstaller silently; it runs as its own process.
  wizard.reset();
  ASSERT_EQ(starter.history().size(), 1u);
  const platform::StartedProgram& uninstaller = starter.history().back();
  EXPECT_EQ(uninstaller.commandLine, "\"C:\\Demo\\setup\\uninst.exe\" /silent");
  ASSERT_EQ(uninstaller.kind, platform::StartedProgram::Kind::HostProcess);
  EXPECT_EQ(starter.wait(uninstaller.pid), 0);

  // What stays is the deferred-copy program in the Windows folder, which the log does not name
  // and which any installation may need again.
  EXPECT_EQ(kittest::snapshotDifference(filesBefore, files()), "added: windows/gendel32.exe\n");
  EXPECT_EQ(kittest::registryDifference(valuesBefore, values()), "");
}

INSTANTIATE_TEST_SUITE_P(CancelPoints, Rollback, ::testing::ValuesIn(kPoints),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
