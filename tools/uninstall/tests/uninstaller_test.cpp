/*
 * Runs Uninstall against a real System root built from the NT4 template, comparing snapshots of
 * drive_c and of the registry values before and after. SetUp seeds what another product left: a
 * shared library counted once, a .txt association and Mode=old. install() adds what the installer
 * would: files, counts, a program group, associations, registry values and the log naming them
 * all. run() parses that log, applies Uninstall and saves the registry, so a reopened System sees
 * the result. TearDown followed by SetUp gives a case a fresh root.
 */
#include "tools/uninstall/uninstaller.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "platform/ini/ini_file.h"
#include "platform/shell/progman_service.h"
#include "platform/system/system.h"
#include "tools/testing/files.h"
#include "tools/testing/lock_holder.h"
#include "tools/testing/registry_snapshot.h"
#include "tools/testing/snapshot.h"
#include "tools/testing/temp_dir.h"

namespace uninstall {
namespace {

namespace fs = std::filesystem;
using platform::RootKey;

// Under this key each value is named by a library path and holds that library's use count.
constexpr const char* kShared = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr const char* kEntry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo";
constexpr const char* kLog = "C:\\Program Files\\Demo\\uninst.log";
// Passed to Uninstall as selfPath, the uninstaller's own file that is removed last.
constexpr const char* kSelf = "C:\\Program Files\\Demo\\uninst.exe";

// The files of the root, without the hives (their values are compared above).
kittest::RootSnapshot files(const fs::path& root) {
  kittest::RootSnapshot snap = kittest::snapshotRoot(root / "drive_c");
  return snap;
}

class UninstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder beside the root, not inside it, holding a file that no log may reach. The Z: link
    // made below points the drive Z: at this folder.
    fs::create_directories(dir_ / "outside");
    std::ofstream(dir_ / "outside/secret") << "secret";
    platform::RootTemplate tpl = platform::RootTemplate::nt4();
    tpl.userName = "user";  // the logs below name the profile
    system_ = platform::System::create(dir_ / "root", tpl);
    fs::create_directory_symlink(dir_ / "outside", dir_ / "root/dosdevices/z:");
    auto& reg = system_->registry();
    // What was there before: a library another product shares, an association of another type,
    // a value the installation changes.
    put("C:\\windows\\system32\\shared.dll", "shared");
    // A count of 1 before install: another product already uses shared.dll.
    reg.writeDword(RootKey::LocalMachine, kShared, "C:\\windows\\system32\\shared.dll", 1);
    reg.writeString(RootKey::ClassesRoot, ".txt", "", "txtfile");
    reg.writeString(RootKey::LocalMachine, "Software\\vq\\Settings", "Mode", "old");
    reg.save();
  }

  // Empties the temporary folder, so that a case can start again with SetUp().
  void TearDown() override {
    system_.reset();  // before its folder goes: it saves what it holds when it ends
    // Only the contents of dir_ go. The folder itself stays owned by TempDir, so SetUp can build a
    // new root in it.
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
  }

  // The dereference assumes the Windows path maps into the root; every path used here does.
  fs::path host(const std::string& win) { return *system_->fs().toHost(win); }
  void put(const std::string& win, const std::string& bytes) { kittest::writeFile(host(win), bytes); }

  // Installs the demo as the installer does and writes its log.
  void install() {
    auto& reg = system_->registry();
    auto& fs = system_->fs();
    put("C:\\Program Files\\Demo\\demo.exe", "demo");
    put("C:\\Program Files\\Demo\\data\\table.dat", "table");
    put(kSelf, "uninstaller");
    // Written again because, as installers do, the installation copies its own shared.dll over the
    // existing one.
    put("C:\\windows\\system32\\shared.dll", "shared");
    put("C:\\windows\\system32\\own.dll", "own");
    // Read-only, so removal has to deal with the attribute as well.
    fs.setAttributes("C:\\Program Files\\Demo\\data\\table.dat",
                     platform::kAttrReadOnly | platform::kAttrArchive);
    // The installation raises shared.dll's count from 1 to 2 and adds own.dll with count 1 as its
    // only user. The log's [SharedDLLs] names both.
    reg.writeDword(RootKey::LocalMachine, kShared, "C:\\windows\\system32\\shared.dll", 2);
    reg.writeDword(RootKey::LocalMachine, kShared, "C:\\windows\\system32\\own.dll", 1);
    // Creates the Demo program group with two items, which the log's prggrp and [prggrp_1] name
    // for removal.
    platform::ProgmanService progman(fs, reg);
    std::string group;
    ASSERT_TRUE(
        progman.execute("[CreateGroup(\"Demo\")][AddItem(\"C:\\Program Files\\Demo\\demo.exe\",Demo)]"
                        "[AddItem(\"C:\\Program Files\\Demo\\uninst.exe\",Uninstall Demo)]",
                        group));
    put("C:\\users\\user\\Desktop\\Demo.lnk", "link");
    // ".dmo" new; ".txt" switched from txtfile to txtautofile.
    reg.writeString(RootKey::ClassesRoot, ".dmo", "", "dmoautofile");
    reg.writeString(RootKey::ClassesRoot, "dmoautofile", "", "Demo file");
    reg.writeString(RootKey::ClassesRoot, "dmoautofile\\shell\\open\\command", "",
                    "C:\\Program Files\\Demo\\demo.exe %1");
    // .txt is switched away from the txtfile that SetUp set. The ob2, oc2 and od2 entries of
    // [ext_1] in the log hold the earlier association.
    reg.writeString(RootKey::ClassesRoot, ".txt", "", "txtautofile");
    reg.writeString(RootKey::ClassesRoot, "txtautofile", "", "Demo text");
    reg.writeString(RootKey::ClassesRoot, "txtautofile\\DefaultIcon", "", "demo.ico,0");
    reg.writeString(RootKey::ClassesRoot, "txtautofile\\shell\\open\\command", "", "demo.exe %1");
    reg.writeString(RootKey::LocalMachine, "Software\\vq\\Settings", "Mode", "new");
    reg.writeString(RootKey::LocalMachine, "Software\\vq\\Demo", "Path", "C:\\Program Files\\Demo");
    reg.writeString(RootKey::LocalMachine, kEntry, "UninstallString",
                    "\"C:\\Program Files\\Demo\\uninst.exe\"");
    reg.save();
    // Option_1 says total=6 but lists only f1-f3, f5 and f6; the first test expects this to cause
    // no failed or refused step. In [sysreg], entry 1 carries e1=old, the value Mode is set back
    // to, while entry 2 has none and is deleted.
    writeLog(
        "[info]\r\ni=This file is needed to uninstall Demo\r\nv=300\r\nname=Demo\r\ndir=C:\\Program "
        "Files\\Demo\r\n"
        "prggrp=Demo\r\n\r\n"
        "[language]\r\n_g55=Demo\r\n_g61=Uninstall Demo\r\n\r\n"
        "[uninst]\r\nOpt1_locked=1\r\nname=Demo\r\nkomp=0\r\no1=Program\r\nprggrp_u=Uninstall Demo\r\n\r\n"
        "[dirs_1]\r\nd0=C:\\Program Files\\Demo\r\nd1=C:\\Program Files\\Demo\\data\r\n"
        "d2=C:\\users\\user\\Desktop\\\r\ntotal=2\r\n\r\n"
        "[Option_1]\r\ntotal=6\r\nf1=C:\\Program Files\\Demo\\demo.exe\r\nf2=C:\\Program "
        "Files\\Demo\\data\\table.dat\r\n"
        "f3=C:\\windows\\system32\\shared.dll\r\nf5=C:\\windows\\system32\\own.dll\r\nx5=1\r\n"
        "f6=C:\\users\\user\\Desktop\\Demo.lnk\r\n\r\n"
        "[SharedDLLs]\r\ntotal=2\r\n1=C:\\windows\\system32\\shared.dll\r\n2=C:\\windows\\system32\\own."
        "dll\r\n\r\n"
        "[ext_1]\r\ntotal=2\r\ne1=dmo\r\ne2=txt\r\nob2=Text document\r\noc2=_%ned\r\nod2=notepad.exe "
        "%1\r\n\r\n"
        "[prggrp_1]\r\ntotal=1\r\ne1=Demo\r\n\r\n"
        "[sysreg]\r\nremove=1\r\ntotal=2\r\nk1=4\r\np1=Software\\vq\\Settings\r\nb1=Mode\r\ne1=old\r\n"
        "k2=4\r\np2=Software\\vq\\Demo\r\nb2=Path\r\n\r\n");
  }
  void writeLog(const std::string& text) { put(kLog, text); }

  // Parses the log as it lies in the root and applies the plan. A parse failure is reported
  // through EXPECT and yields an empty report. The registry is saved afterwards so that a System
  // opened from disk, and the next run, see the result.
  UninstallReport run() {
    platform::IniFile log(system_->fs(), kLog);
    // Auto-saving is off so that the IniFile does not write the log back while Uninstall may be
    // removing it.
    log.setAutoSave(false);
    std::string why;
    std::optional<UninstallPlan> plan = ReadUninstallLog(log, &why);
    EXPECT_TRUE(plan) << why;
    if (!plan) return {};
    UninstallOptions options;
    options.logPath = kLog;
    options.selfPath = kSelf;
    UninstallReport report = Uninstall(*system_, log, *plan, options);
    system_->registry().save();
    return report;
  }
  // Each step becomes "kind: what reason". A step with an empty reason therefore ends in a space
  // before the newline, which the registration test matches.
  std::string listing(const UninstallReport& r) {
    std::string out;
    for (const Step& s : r.steps)
      out += std::string(KindText(s.kind)) + ": " + s.what + " " + s.reason + "\n";
    return out;
  }

  kittest::TempDir temp_{"kit-uninst"};
  fs::path dir_ = temp_.path();
  std::unique_ptr<platform::System> system_;
};

TEST_F(UninstallerTest, RemovingAnInstallationLeavesTheRootAsBefore) {
  // Both snapshots are taken before install, so after uninstalling the root must match the state
  // another product left.
  auto filesBefore = files(dir_ / "root");
  auto valuesBefore = kittest::registryValues(system_->registry());
  install();
  UninstallReport report = run();
  // The run must finish with no Failed and no Refused step.
  EXPECT_EQ(report.count(Step::Kind::Failed) + report.count(Step::Kind::Refused), 0) << listing(report);
  EXPECT_TRUE(report.logRemoved);

  // The state is reopened from disk to prove that everything checked was saved, not just held in
  // memory.
  auto reopened = platform::System::open(dir_ / "root");
  auto valuesAfter = kittest::registryValues(reopened->registry());
  // The shared library still used by the other product stays, with its count back at 1; the
  // previous association of .txt answers again (on the type the extension now names).
  EXPECT_EQ(
      reopened->registry().readDword(RootKey::LocalMachine, kShared, "C:\\windows\\system32\\shared.dll"),
      1u);
  EXPECT_EQ(reopened->registry().readString(RootKey::ClassesRoot, "txtautofile\\shell\\open\\command", ""),
            "notepad.exe %1");
  EXPECT_FALSE(reopened->registry().readString(RootKey::ClassesRoot, "txtautofile\\DefaultIcon", ""));
  // These three values are left out of the comparison: the earlier .txt association comes back on
  // txtautofile, the type .txt now names, rather than on txtfile. Every other value must be as
  // before.
  for (const char* name : {"HKEY_LOCAL_MACHINE\\Software\\Classes\\.txt\\\\",
                           "HKEY_LOCAL_MACHINE\\Software\\Classes\\txtautofile\\\\",
                           "HKEY_LOCAL_MACHINE\\Software\\Classes\\txtautofile\\shell\\open\\command\\\\"}) {
    valuesBefore.erase(name);
    valuesAfter.erase(name);
  }
  EXPECT_EQ(valuesAfter, valuesBefore);
  // An empty difference means every file the installation added is gone, including own.dll, the
  // link and the Demo folder. The shared.dll that was there before stays.
  EXPECT_EQ(kittest::snapshotDifference(filesBefore, files(dir_ / "root")), "");
  EXPECT_FALSE(reopened->registry().keyExists(RootKey::LocalMachine, "Software\\vq\\Demo"));
}

// Libraries the installation registered (x<n>) call DllUnregisterServer before they go; one whose
// call fails is reported and goes anyway; a library without x<n> is not called.
TEST_F(UninstallerTest, SelfRegisteredLibrariesTakeTheirRegistrationBackBeforeTheyGo) {
  // Each test library called for DllUnregisterServer appends one line naming its result to this
  // file. An empty file therefore means no library was called.
  const fs::path mark = dir_ / "mark.txt";
  ::setenv("KIT_REGISTER_MARK", mark.c_str(), 1);
  const std::string folder = "C:\\Program Files\\Demo\\";
  fs::create_directories(host(folder));
  fs::copy_file(KIT_REGISTER_OK, host(folder + "reg.dll"));
  fs::copy_file(KIT_REGISTER_FAILS, host(folder + "fails.dll"));
  fs::copy_file(KIT_REGISTER_OK, host(folder + "plain.dll"));
  put(kSelf, "uninstaller");
  // reg.dll and fails.dll carry x1 and x2, so both are called; plain.dll has no x3 and must not
  // be.
  writeLog(
      "[info]\r\ni=This file is needed to uninstall Demo\r\nv=300\r\nname=Demo\r\ndir=C:\\Program "
      "Files\\Demo\r\n\r\n"
      "[uninst]\r\nOpt1_locked=1\r\nname=Demo\r\nkomp=0\r\no1=Program\r\n\r\n"
      "[Option_1]\r\ntotal=3\r\nf1=" +
      folder + "reg.dll\r\nx1=1\r\nf2=" + folder + "fails.dll\r\nx2=1\r\nf3=" + folder + "plain.dll\r\n\r\n");
  const UninstallReport report = run();
  ::unsetenv("KIT_REGISTER_MARK");
  // Exactly two lines, in the order of the log's entries: plain.dll was never called.
  EXPECT_EQ(kittest::readFile(mark), "unregistered 0\nunregistered 5\n");
  for (const char* name : {"reg.dll", "fails.dll", "plain.dll"})
    EXPECT_FALSE(system_->fs().exists(folder + name)) << name;
  const std::string steps = listing(report);
  EXPECT_NE(steps.find("removed: registration of " + folder + "reg.dll \n"), std::string::npos) << steps;
  // The failing library's registration is reported as kept with its reason, yet the file itself is
  // removed, as the loop above checks.
  EXPECT_NE(steps.find("kept: registration of " + folder + "fails.dll its DllUnregisterServer failed\n"),
            std::string::npos)
      << steps;
  EXPECT_EQ(steps.find("registration of " + folder + "plain.dll"), std::string::npos) << steps;
}

TEST_F(UninstallerTest, AFileInUseKeepsTheLogAndASecondRunFinishesWithoutLoweringCountsTwice) {
  install();
  UninstallReport first;
  {
    // The lock lasts only for the first run; leaving the block releases it before the second run.
    kittest::LockHolder lock(host("C:\\Program Files\\Demo\\demo.exe"));
    ASSERT_TRUE(lock.locked());
    first = run();
  }
  // Only demo.exe fails. The log and uninst.exe stay so that a second run can still find and
  // finish the work.
  EXPECT_EQ(first.count(Step::Kind::Failed), 1) << listing(first);
  EXPECT_FALSE(first.logRemoved);
  EXPECT_TRUE(fs::exists(host(kLog)));
  EXPECT_TRUE(fs::exists(host(kSelf)));
  // The first run already lowered shared.dll from 2 to 1. The second run must not lower it again
  // to 0, which would drop the other product's claim.
  EXPECT_EQ(
      system_->registry().readDword(RootKey::LocalMachine, kShared, "C:\\windows\\system32\\shared.dll"), 1u);

  UninstallReport second = run();
  EXPECT_EQ(second.count(Step::Kind::Failed), 0) << listing(second);
  EXPECT_TRUE(second.logRemoved);
  EXPECT_FALSE(fs::exists(host("C:\\Program Files\\Demo")));
  EXPECT_EQ(
      system_->registry().readDword(RootKey::LocalMachine, kShared, "C:\\windows\\system32\\shared.dll"), 1u);
  EXPECT_TRUE(fs::exists(host("C:\\windows\\system32\\shared.dll")));
}

// A file of the installation that was in use waits as "C:\temp\~name" for the next start; removing
// the installation drops that pair and its waiting copy, so the next start does not bring the
// file back. Other products' pairs, and the start-once value they need, stay.
TEST_F(UninstallerTest, CopiesWaitingForTheNextStartToItsFilesGoWithTheInstallation) {
  // Each pair is stored here as s<n> (the waiting copy) and d<n> (its target); the key's unnamed
  // value holds the number of pairs.
  constexpr const char* kCopies = "Software\\vq\\CopyFiles";
  // The start-once value that carries out the waiting copies. It must stay exactly while some pair
  // remains.
  constexpr const char* kOnce = "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce";
  struct Pair {
    std::string waiting, target;
  };
  struct Case {
    const char* name;
    std::vector<Pair> pairs;
    std::vector<std::string> goneFiles, keptFiles;
    bool recordsStay;
  };
  // Case two spells the target's folder in capitals, so matching a target to the installation
  // ignores case. Its other pair keeps its number 2; the remaining pair is not renumbered to 1.
  const Case cases[] = {
      {"OnlyItsOwnPair",
       {{"C:\\temp\\~demo.exe", "C:\\Program Files\\Demo\\demo.exe"}},
       {"C:\\temp\\~demo.exe"},
       {},
       false},
      {"AnotherProductsPairStays",
       {{"C:\\temp\\~demo.exe", "C:\\PROGRAM FILES\\Demo\\demo.exe"},
        {"C:\\temp\\~other.dll", "C:\\Other\\other.dll"}},
       {"C:\\temp\\~demo.exe"},
       {"C:\\temp\\~other.dll"},
       true},
      // A hand-edited record naming a file outside the waiting copies loses its pair, not the file.
      {"AWaitingCopyOutsideTheTempFolderIsNotTouched",
       {{"C:\\windows\\win.ini", "C:\\Program Files\\Demo\\demo.exe"},
        {"C:\\temp\\sub\\~x", "C:\\Program Files\\Demo\\data\\table.dat"}},
       {},
       {"C:\\windows\\win.ini", "C:\\temp\\sub\\~x"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest has already run SetUp before the first case, so each case starts by discarding the
    // root and building a fresh one.
    TearDown();
    SetUp();
    install();
    auto& reg = system_->registry();
    int n = 0;
    for (const Pair& p : c.pairs) {
      ++n;
      put(p.waiting, "waiting");
      reg.writeString(RootKey::LocalMachine, kCopies, "s" + std::to_string(n), p.waiting);
      reg.writeString(RootKey::LocalMachine, kCopies, "d" + std::to_string(n), p.target);
    }
    // The unnamed value records how many pairs were written, here 1 or 2.
    reg.writeString(RootKey::LocalMachine, kCopies, "", std::to_string(n));
    reg.writeString(RootKey::LocalMachine, kOnce, "vt300", "\"C:\\windows\\gendel32.exe\"");
    reg.save();
    UninstallReport r = run();
    EXPECT_TRUE(r.logRemoved) << listing(r);
    for (const std::string& f : c.goneFiles) EXPECT_FALSE(system_->fs().exists(f)) << f;
    for (const std::string& f : c.keptFiles) EXPECT_TRUE(system_->fs().isFile(f)) << f;
    // The records key disappears entirely once no pair is left, and otherwise stays.
    EXPECT_EQ(reg.keyExists(RootKey::LocalMachine, kCopies), c.recordsStay);
    EXPECT_EQ(reg.readString(RootKey::LocalMachine, kOnce, "vt300").has_value(), c.recordsStay);
    if (c.recordsStay) {
      EXPECT_FALSE(reg.readString(RootKey::LocalMachine, kCopies, "d1"));
      EXPECT_EQ(reg.readString(RootKey::LocalMachine, kCopies, "d2"), "C:\\Other\\other.dll");
      EXPECT_EQ(reg.readString(RootKey::LocalMachine, kCopies, "s2"), "C:\\temp\\~other.dll");
    }
  }
}

TEST_F(UninstallerTest, ASecondRunOnARemovedInstallationChangesNothing) {
  install();
  // Keep a copy of the log to run again once everything is gone.
  std::string text = kittest::readFile(host(kLog));
  run();
  auto filesBefore = files(dir_ / "root");
  auto valuesBefore = kittest::registryValues(platform::System::open(dir_ / "root")->registry());
  writeLog(text);
  filesBefore = files(dir_ / "root");
  UninstallReport again = run();
  // Only the log itself (and the folder it sat in) go; the shared count is not lowered again.
  for (const Step& s : again.steps) {
    if (s.kind == Step::Kind::Removed) {
      EXPECT_TRUE(s.what == kLog || s.what == "C:\\Program Files\\Demo") << s.what;
    }
    EXPECT_NE(s.kind, Step::Kind::Lowered) << s.what;
    EXPECT_NE(s.kind, Step::Kind::Restored) << s.what;
  }
  // The registry after the second run must equal the state the first run left.
  EXPECT_EQ(kittest::registryValues(platform::System::open(dir_ / "root")->registry()), valuesBefore);
  EXPECT_TRUE(fs::exists(host("C:\\windows\\system32\\shared.dll")));
}

// A damaged or hand-edited log: whatever it names, drive roots, the system's own folders, shell
// folders and anything outside the root stay, and so does everything the log does not name.
TEST_F(UninstallerTest, HostileLogsNeverRemoveWhatTheyMustNot) {
  // These are targets the hostile logs aim at: a file under C:\app, a link from C:\app\escape to
  // the folder outside the root, and a file on the desktop.
  put("C:\\app\\keep.txt", "keep");
  fs::create_directory_symlink(dir_ / "outside", host("C:\\app") / "escape");
  put("C:\\users\\user\\Desktop\\mine.txt", "mine");
  const std::string header = "[info]\r\ni=This file is needed to uninstall Evil\r\nname=Evil\r\n\r\n";
  struct Case {
    std::string body;
    // Whether the log names something it may not touch (it then stays, with everything else);
    // a log naming only the system's folders as folders it used is an ordinary log.
    bool refused;
  };
  // Each body follows the header. A refused log removes nothing, not even itself. A log that is
  // not refused removes only itself and its Demo folder, because the folders it names are not its
  // to empty.
  const Case cases[] = {
      {"[Option_1]\r\nf1=C:\\\r\n", true},
      {"[Option_1]\r\nf1=C:\\windows\r\nf2=C:\\WINDOWS\\SYSTEM32\\\r\nf3=C:\\windows\\..\\windows\\.\r\n",
       true},
      {"[Option_1]\r\nf1=C:\\app\\..\\..\\..\\..\r\nf2=..\\..\\etc\\passwd\r\nf3=\\app\\keep.txt\r\n", true},
      {"[Option_1]\r\nf1=Z:\\secret\r\nf2=C:\\app\\escape\\secret\r\nf3=\\\\server\\share\\x\r\n", true},
      {"[dirs_1]\r\nd1=C:\\users\\user\\Desktop\\\r\nd2=C:\\users\\user\\Start Menu\\Programs\r\n"
       "d3=C:\\windows\\Fonts\r\nd4=C:\\users\r\nd5=C:\\temp\r\nd6=Z:\\\r\n",
       true},
      {"[dirs_1]\r\nd1=C:\\users\\user\\Desktop\\\r\nd2=C:\\windows\r\n", false},
      // (Lines before the first section of a case continue the header's [info].)
      {"dir=C:\\\r\n[dirs_1]\r\nd1=C:\\app\\escape\r\nd2=C:\\app\\escape\\..\\..\\..\\..\r\n", false},
      {"[Option_1]\r\nf1=C:\\users\\user\\Desktop\r\nf2=C:\\app\r\n", true},
      {"[SharedDLLs]\r\n1=C:\\windows\\system32\r\n2=Z:\\secret\r\n", true},
      {"[uninst]\r\nname=..\\..\\Run\r\n[ext_1]\r\ne1=..\\..\\Software\r\ne2=\r\n[sysreg]\r\nk1=99\r\n"
       "p1=Software\r\nb1=x\r\n",
       true},
      {"prggrp=..\\..\\..\\..\\windows\r\n[prggrp_1]\r\ne1=..\\..\\system32\\x\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The log is written anew for each case, because a case that is not refused removes it along
    // with its folder.
    writeLog(header + c.body);
    auto filesBefore = files(dir_ / "root");
    auto valuesBefore = kittest::registryValues(system_->registry());
    // The folder outside the root is snapshotted separately, because it is reached only through
    // the Z: drive and the escape link.
    auto outside = kittest::snapshotRoot(dir_ / "outside");
    UninstallReport report = run();
    auto filesAfter = files(dir_ / "root");
    EXPECT_EQ(report.count(Step::Kind::Refused) > 0, c.refused) << listing(report);
    // Nothing but the log and its folder may go, and those only when the log was sound.
    EXPECT_EQ(kittest::snapshotDifference(filesBefore, filesAfter),
              c.refused ? "" : "removed: Program Files/Demo\nremoved: Program Files/Demo/uninst.log\n")
        << listing(report);
    // The registry must be unchanged in every case, including those whose names or keys try to
    // climb out with "..".
    EXPECT_EQ(kittest::registryValues(system_->registry()), valuesBefore);
    EXPECT_EQ(kittest::snapshotRoot(dir_ / "outside"), outside);
    EXPECT_TRUE(fs::is_directory(host("C:\\users\\user\\Desktop")));
  }
}

TEST_F(UninstallerTest, ALogThatCannotBeReadIsRefused) {
  // An empty text, control bytes, an [info] whose i= marker does not match, and a log with no
  // [info] at all: each is rejected with a reason.
  const std::string cases[] = {
      "",
      "garbage\x01\x02",
      "[info]\r\ni=Something else\r\n[Option_1]\r\nf1=C:\\app\\keep.txt\r\n",
      "[Option_1]\r\nf1=C:\\app\\keep.txt\r\n",
  };
  for (const std::string& text : cases) {
    std::string why;
    EXPECT_FALSE(ParseUninstallLog(text, &why)) << text;
    EXPECT_FALSE(why.empty());
  }
}

// k=4 entries name single values to delete. With remove=1 a key left empty by that is deleted too;
// remove=0 or no remove line keeps the empty key.
TEST_F(UninstallerTest, SysregRemoveAlsoTakesTheKeysItsValuesLeaveEmpty) {
  struct Case {
    std::string remove;
    bool keyStays;
  };
  // The fixture is not reset between cases, so the values are written again each time, after the
  // previous case's run deleted them.
  for (const Case& c : {Case{"remove=0\r\n", true}, Case{"remove=1\r\n", false}, Case{"", true}}) {
    auto& reg = system_->registry();
    reg.writeString(RootKey::LocalMachine, "Software\\vq\\Tool", "Path", "C:\\Tool");
    reg.writeString(RootKey::LocalMachine, "Software\\vq\\Shared", "Path", "C:\\Tool");
    reg.writeString(RootKey::LocalMachine, "Software\\vq\\Shared", "Other", "kept");
    writeLog("[info]\r\ni=This file is needed to uninstall Tool\r\n\r\n[sysreg]\r\n" + c.remove +
             "total=2\r\nk1=4\r\np1=Software\\vq\\Tool\r\nb1=Path\r\nk2=4\r\np2=Software\\vq\\Shared\r\nb2="
             "Path\r\n");
    UninstallReport report = run();
    EXPECT_EQ(report.count(Step::Kind::Failed) + report.count(Step::Kind::Refused), 0) << listing(report);
    EXPECT_FALSE(reg.readString(RootKey::LocalMachine, "Software\\vq\\Tool", "Path")) << c.remove;
    EXPECT_EQ(reg.keyExists(RootKey::LocalMachine, "Software\\vq\\Tool"), c.keyStays) << c.remove;
    // A key that still holds something stays either way.
    EXPECT_EQ(reg.readString(RootKey::LocalMachine, "Software\\vq\\Shared", "Other"), "kept") << c.remove;
  }
}

// komp=0 selects every component. With komp=1 only those named by o<n> are selected, plus
// component 1 when Opt1_locked=1. For example, case three has Opt1_locked and o3, which gives {1,
// 3}.
TEST_F(UninstallerTest, ComponentWiseLogsRemoveOnlyTheComponentsTheyNameAsInstalled) {
  struct Case {
    std::string uninst;
    std::vector<int> removed;
  };
  const Case cases[] = {
      {"komp=0\r\n", {1, 2, 3}},
      {"komp=1\r\no2=Docs\r\n", {2}},
      {"komp=1\r\nOpt1_locked=1\r\no3=Extras\r\n", {1, 3}},
      {"komp=1\r\nOpt1_locked=1\r\no1=Program\r\no2=Docs\r\no3=Extras\r\n", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    std::string log = "[info]\r\ni=This file is needed to uninstall Demo\r\n\r\n[uninst]\r\n" + c.uninst;
    // Three [Option_n] sections with one file each, so the plan's component numbers show which
    // sections were selected.
    for (int n = 1; n <= 3; ++n)
      log += "[Option_" + std::to_string(n) + "]\r\nf1=C:\\Demo\\file" + std::to_string(n) + "\r\n";
    std::optional<UninstallPlan> plan = ParseUninstallLog(log);
    ASSERT_TRUE(plan);
    std::vector<int> numbers;
    // The component numbers are compared in the order the plan holds them.
    for (const LoggedComponent& comp : plan->components) numbers.push_back(comp.number);
    EXPECT_EQ(numbers, c.removed) << c.uninst;
  }
}

}  // namespace
}  // namespace uninstall
