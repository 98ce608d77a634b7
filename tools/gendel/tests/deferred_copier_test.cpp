/*
 * Tests CarryOutDeferredCopies against a root made fresh in a temporary folder for each test.
 * SetUp also points the root's drive Z: at a folder outside the root that holds a file named
 * secret, so the test can show that no pair reaches past the root. The first test records twelve
 * pairs and holds a lock on one target. It checks each pair's status and the files left behind,
 * then reopens the root to see what stays recorded, and finally runs once more after the lock is
 * released. The second test checks that a root with no records gets no start-once entry.
 */
#include "tools/gendel/deferred_copier.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/system/system.h"
#include "tools/testing/files.h"
#include "tools/testing/lock_holder.h"
#include "tools/testing/temp_dir.h"

namespace gendel {
namespace {

namespace fs = std::filesystem;
using platform::RootKey;
using Status = PairOutcome::Status;

class DeferredCopierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The outside folder must exist before the z: link to it is placed in the root's dosdevices
    // folder, and that folder exists only once the root has been created.
    fs::create_directories(dir_ / "outside");
    write(dir_ / "outside/secret", "secret");
    system_ = platform::System::create(dir_ / "root");
    fs::create_directory_symlink(dir_ / "outside", dir_ / "root/dosdevices/z:");
  }

  // The optional from toHost is dereferenced unchecked, so only Windows paths that map into the
  // root may be passed.
  fs::path host(const std::string& win) { return *system_->fs().toHost(win); }
  static void write(const fs::path& p, const std::string& bytes) { kittest::writeFile(p, bytes); }
  static std::string read(const fs::path& p) { return kittest::readFile(p); }
  // Pair n is stored as the values "s<n>" and "d<n>", and the key's default value is set to n on
  // every call. For example, record(12, "C:\\temp\\~evil", "") writes s12 and a default of "12"
  // but no d12, which is the Incomplete case. After the loop the default therefore holds the last
  // number.
  void record(int n, const std::string& source, const std::string& target) {
    auto& reg = system_->registry();
    if (!source.empty())
      reg.writeString(RootKey::LocalMachine, kCopyFilesKey, "s" + std::to_string(n), source);
    if (!target.empty())
      reg.writeString(RootKey::LocalMachine, kCopyFilesKey, "d" + std::to_string(n), target);
    reg.writeString(RootKey::LocalMachine, kCopyFilesKey, "", std::to_string(n));
  }
  // A fresh view of the root, as the next program to run sees it.
  std::unique_ptr<platform::System> reopen() {
    // Saving first puts this System's registry writes on disk, so the System opened next reads
    // them.
    system_->registry().save();
    return platform::System::open(dir_ / "root");
  }

  // temp_ is declared before dir_ because dir_ is initialised from it, and members initialise in
  // declaration order.
  kittest::TempDir temp_{"kit-gendel"};
  fs::path dir_ = temp_.path();
  std::unique_ptr<platform::System> system_;
};

TEST_F(DeferredCopierTest, EachPairIsMovedKeptOrDroppedAndNothingOutsideIsTouched) {
  write(host("C:\\app\\free.dll"), "old free");
  write(host("C:\\temp\\~free.dll"), "new free");
  write(host("C:\\app\\busy.dll"), "old busy");
  write(host("C:\\temp\\~busy.dll"), "new busy");
  write(host("C:\\windows\\win.ini"), "[windows]");
  write(host("C:\\temp\\~evil"), "evil");
  write(host("C:\\temp\\sub\\~x"), "x");

  struct Case {
    std::string source, target;
    Status status;
  };
  // The second pair spells both paths in a different case from the files on disk. It still reaches
  // the locked file and comes back InUse.
  const Case cases[] = {
      {"C:\\temp\\~free.dll", "C:\\app\\free.dll", Status::Moved},
      {"C:\\TEMP\\~busy.dll", "c:\\APP\\busy.dll", Status::InUse},
      {"C:\\windows\\win.ini", "C:\\app\\stolen.ini", Status::Refused},  // not a waiting copy
      {"C:\\temp\\sub\\~x", "C:\\app\\x", Status::Refused},              // not directly in temp
      {"C:\\temp\\~evil", "C:\\windows", Status::Refused},               // a system folder
      {"C:\\temp\\~evil", "C:\\", Status::Refused},                      // a drive root
      {"C:\\temp\\~evil", "Z:\\secret", Status::Refused},                // a drive outside the root
      {"C:\\temp\\~evil", "C:\\app\\..\\..\\..\\windows", Status::Refused},
      {"C:\\temp\\~evil", "C:\\app", Status::Refused},  // a folder
      {"C:\\temp\\~gone.dll", "C:\\app\\gone.dll", Status::SourceMissing},
      {"C:\\temp\\~evil", "C:\\nowhere\\evil", Status::Failed},  // no such folder
      {"C:\\temp\\~evil", "", Status::Incomplete},
  };
  int n = 0;
  // Pairs are numbered from 1 in array order, which is the order the loop below expects in
  // report.pairs.
  for (const Case& c : cases) record(++n, c.source, c.target);
  // An unrelated value in the same key, used to check that the copier leaves values it does not
  // own.
  system_->registry().writeString(RootKey::LocalMachine, kCopyFilesKey, "note", "not ours");

  kittest::LockHolder lock(host("C:\\app\\busy.dll"));
  // Without the lock the second pair would be moved, and every later expectation would be off.
  ASSERT_TRUE(lock.locked());
  CopyReport report = CarryOutDeferredCopies(*system_, "\"C:\\windows\\gendel32.exe\"");
  ASSERT_TRUE(report.registrySaved);
  ASSERT_EQ(report.pairs.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(report.pairs[i].number, static_cast<int>(i + 1));
    // Comparing the status texts, and streaming the reason, makes a failure print readable names
    // instead of enum values.
    EXPECT_EQ(StatusText(report.pairs[i].status), StatusText(cases[i].status))
        << cases[i].source << " -> " << cases[i].target << ": " << report.pairs[i].reason;
  }
  EXPECT_EQ(read(host("C:\\app\\free.dll")), "new free");
  EXPECT_FALSE(fs::exists(host("C:\\temp\\~free.dll")));
  EXPECT_EQ(read(host("C:\\app\\busy.dll")), "old busy");
  EXPECT_EQ(read(host("C:\\windows\\win.ini")), "[windows]");
  EXPECT_EQ(read(dir_ / "outside/secret"), "secret");
  EXPECT_TRUE(fs::is_directory(host("C:\\app")));
  EXPECT_EQ(read(host("C:\\temp\\~evil")), "evil");
  EXPECT_FALSE(fs::exists(host("C:\\app\\stolen.ini")));

  // What stays is the one pair in use, numbered 1, and the program's turn at the next start.
  auto next = reopen();
  auto& reg = next->registry();
  EXPECT_EQ(report.remaining, 1);
  // The kept pair was number 2 when recorded, and its records are renumbered as s1 and d1 with a
  // default of "1"; s2 must be gone.
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, kCopyFilesKey, ""), "1");
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, kCopyFilesKey, "s1"), "C:\\TEMP\\~busy.dll");
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, kCopyFilesKey, "d1"), "c:\\APP\\busy.dll");
  EXPECT_FALSE(reg.readString(RootKey::LocalMachine, kCopyFilesKey, "s2"));
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, kCopyFilesKey, "note"), "not ours");
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, kRunServicesOnceKey, kStartOnceValue),
            "\"C:\\windows\\gendel32.exe\"");

  // Once the file is free the next run moves it and leaves no records behind.
  lock.release();
  // With the start-once entry and the note removed, the only remaining record is the pair. Moving
  // it should therefore leave the key, and kVendorKey, not existing at all.
  reg.deleteValue(RootKey::LocalMachine, kRunServicesOnceKey, kStartOnceValue);
  reg.deleteValue(RootKey::LocalMachine, kCopyFilesKey, "note");
  CopyReport second = CarryOutDeferredCopies(*next, "\"C:\\windows\\gendel32.exe\"");
  ASSERT_EQ(second.pairs.size(), 1u);
  EXPECT_EQ(second.pairs[0].status, Status::Moved);
  EXPECT_EQ(read(host("C:\\app\\busy.dll")), "new busy");
  // This opens the root without saving next's registry first, so the expectations hold only if
  // CarryOutDeferredCopies saves the registry itself.
  auto last = platform::System::open(dir_ / "root");
  EXPECT_FALSE(last->registry().keyExists(RootKey::LocalMachine, kCopyFilesKey));
  EXPECT_FALSE(last->registry().keyExists(RootKey::LocalMachine, kVendorKey));
  EXPECT_FALSE(last->registry().readString(RootKey::LocalMachine, kRunServicesOnceKey, kStartOnceValue));
}

TEST_F(DeferredCopierTest, NoRecordsChangeNothing) {
  CopyReport report = CarryOutDeferredCopies(*system_, "\"C:\\windows\\gendel32.exe\"");
  EXPECT_TRUE(report.pairs.empty());
  EXPECT_EQ(report.remaining, 0);
  // With nothing to move, nothing remains, and no start-once registration is made.
  EXPECT_FALSE(system_->registry().readString(RootKey::LocalMachine, kRunServicesOnceKey, kStartOnceValue));
}

}  // namespace
}  // namespace gendel
