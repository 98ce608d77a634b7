// The per-file decisions of the run against real files: version resources of PE images built
// with mingw-w64, file dates, read-only bits and a file another process holds.
#include "setup/engine/file_checks.h"

#include "setup/engine/disk_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/system/system.h"
#include "setup/script/tests/fresh_system.h"
#include "tools/testing/lock_holder.h"

using namespace platform;
using namespace setup;
using namespace setup::testing;

namespace {

// Holds the PE fixtures ver32.dll, which has a version resource, and nover32.exe, which has none.
const std::filesystem::path kFixtures = std::filesystem::path(KIT_SOURCE_DIR) / "platform/fs/tests/data";
constexpr const char* kTarget = "C:\\app\\target.dll";
// Every placed target gets this date, so a case's dateOffset is relative to a known value.
const std::uint32_t kTargetDate = *DosDateTime::pack(2010, 6, 15, 12, 0, 0);

// script() replaces the context's script with the parsed text; placeTarget copies a fixture to
// kTarget and stamps kTargetDate on it.
struct Checks : ::testing::Test, FreshSystem {
  void script(const std::string& text) {
    context.state.script = std::make_unique<IniFile>(IniFile::fromText(text));
  }
  void placeTarget(const std::string& fixture) {
    std::filesystem::create_directories(host("C:\\app"));
    std::filesystem::copy_file(kFixtures / fixture, host(kTarget));
    ASSERT_TRUE(system->fs().setDosDateTime(kTarget, kTargetDate));
  }
};

// n, m, j and k go to NewFileVersion. 0, -1, 0, -1 yields {-1, -1}, which the cases use for a new
// file without a version.
struct VersionCase {
  const char* name;
  const char* target;  // fixture copied to the target; nullptr: no target
  std::int32_t n, m, j, k;
  const char* vercheck;     // the [vercheck] lines
  std::int32_t dateOffset;  // new date = the target's date + this many two-second steps
  bool copy;
};

// ver32.dll carries file version 2.10.300.4000: high 0x0002000A, low 0x012C0FA0.
const VersionCase kVersions[] = {
    {"TargetMissing", nullptr, 0, -1, 0, -1, "", 0, true},
    {"EqualVersions", "ver32.dll", 2, 10, 300, 4000, "", 0, true},
    {"OlderHigh", "ver32.dll", 2, 9, 999, 9999, "", 0, false},
    {"NewerHigh", "ver32.dll", 2, 11, 0, 0, "", 0, true},
    {"EqualHighOlderLow", "ver32.dll", 2, 10, 300, 3999, "", 0, false},
    {"EqualHighNewerLow", "ver32.dll", 2, 10, 300, 4001, "", 0, true},
    {"NegativeHighIsOlder", "ver32.dll", 32768, 0, 0, 0, "", 0, false},
    {"NewWithoutVersionKeepsVersionedTarget", "ver32.dll", 0, -1, 0, -1, "", 100, false},
    {"VersionedNewReplacesUnversionedTarget", "nover32.exe", 1, 0, 0, 0, "", -100, true},
    {"NoVersionsNewerDateCopies", "nover32.exe", 0, -1, 0, -1, "", 1, true},
    {"NoVersionsSameDateCopies", "nover32.exe", 0, -1, 0, -1, "", 0, true},
    {"NoVersionsOlderDateKeeps", "nover32.exe", 0, -1, 0, -1, "", -1, false},
    {"NoVersionsDateCheckOffCopies", "nover32.exe", 0, -1, 0, -1, "d=0", -1000, true},
    {"NoVersionsDateCheckOnExplicitly", "nover32.exe", 0, -1, 0, -1, "d=1", -1, false},
};

struct Versions : Checks, ::testing::WithParamInterface<VersionCase> {};

TEST_P(Versions, DecideWhetherToCopy) {
  const VersionCase& c = GetParam();
  script(std::string("[vercheck]\r\n") + c.vercheck + "\r\n");
  if (c.target) placeTarget(c.target);
  // The sum is taken in 64 bits, so a negative offset is added before the result is cast back to
  // 32 bits.
  const auto newDate = static_cast<std::uint32_t>(static_cast<std::int64_t>(kTargetDate) + c.dateOffset);
  EXPECT_EQ(VersionCheckAllowsCopy(context, kTarget, NewFileVersion(c.n, c.m, c.j, c.k), newDate), c.copy);
}

INSTANTIATE_TEST_SUITE_P(Table, Versions, ::testing::ValuesIn(kVersions),
                         [](const auto& p) { return std::string(p.param.name); });

// ms is n * 65536 + m and ls is j * 65536 + k; 2, 10, 300, 4000 gives 0x0002000A and 0x012C0FA0.
TEST(NewFileVersion, CombinesWordsIn32Bits) {
  EXPECT_EQ(NewFileVersion(2, 10, 300, 4000), (FileVersion{0x0002000A, 0x012C0FA0}));
  EXPECT_EQ(NewFileVersion(0, -1, 0, -1), (FileVersion{-1, -1}));
  // 65535 * 65536 + 65535 is 0xFFFFFFFF, which reads as -1 in a signed 32-bit field. Likewise,
  // 32768 in the NegativeHighIsOlder case makes ms negative.
  EXPECT_EQ(NewFileVersion(65535, 65535, 1, 0).ms, -1) << "wraps like the 32-bit original";
}

struct ReadOnlyCase {
  const char* name;
  bool exists, readOnly;
  const char* attrLine;
  bool passes, readOnlyAfter;
};

// Only an explicit attr=0 keeps a read-only target and makes the check fail; with no attr line the
// bit is cleared.
const ReadOnlyCase kReadOnly[] = {
    {"MissingPasses", false, false, "", true, false},
    {"WritablePasses", true, false, "attr=0", true, false},
    {"ReadOnlyClearedByDefault", true, true, "", true, false},
    {"ReadOnlyClearedWhenAttrOn", true, true, "attr=1", true, false},
    {"ReadOnlyKeptWhenAttrOff", true, true, "attr=0", false, true},
};

struct ReadOnly : Checks, ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnly, ClearsOrRefuses) {
  const ReadOnlyCase& c = GetParam();
  script(std::string("[fileset]\r\n") + c.attrLine + "\r\n");
  if (c.exists) {
    placeTarget("nover32.exe");
    if (c.readOnly) {
      ASSERT_TRUE(system->fs().setAttributes(kTarget, kAttrReadOnly | kAttrArchive));
    }
  }
  EXPECT_EQ(ReadOnlyCheckPasses(context, kTarget), c.passes);
  if (c.exists) {
    EXPECT_EQ((*system->fs().attributes(kTarget) & kAttrReadOnly) != 0, c.readOnlyAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ReadOnly, ::testing::ValuesIn(kReadOnly),
                         [](const auto& p) { return std::string(p.param.name); });

// While LockHolder holds the two files, TargetInUse is true for them; a free file and a missing
// file give false and leave restartNeeded at 0.
TEST_F(Checks, FilesHeldByAnotherProcessAreRecordedForTheNextStart) {
  placeTarget("ver32.dll");
  std::filesystem::copy_file(kFixtures / "nover32.exe", host("C:\\app\\second.exe"));
  std::filesystem::copy_file(kFixtures / "nover32.exe", host("C:\\app\\free.exe"));
  DeferredCopies deferred;
  {
    kittest::LockHolder first(host(kTarget));
    kittest::LockHolder second(host("C:\\app\\second.exe"));
    ASSERT_TRUE(first.locked() && second.locked());
    EXPECT_FALSE(TargetInUse(context, "C:\\app\\free.exe", "C:\\temp\\~free.exe", deferred));
    EXPECT_FALSE(TargetInUse(context, "C:\\app\\missing.exe", "C:\\temp\\~missing.exe", deferred));
    EXPECT_EQ(context.state.restartNeeded, 0);
    EXPECT_TRUE(TargetInUse(context, kTarget, "C:\\temp\\~target.dll", deferred));
    EXPECT_TRUE(TargetInUse(context, "C:\\app\\second.exe", "C:\\temp\\~second.exe", deferred));
  }
  // The two deferred copies raise restartNeeded to 1 and record their entries in the registry only
  // after the locks are released.
  EXPECT_EQ(deferred.count, 2);
  EXPECT_EQ(context.state.restartNeeded, 1);
  Registry& reg = system->registry();
  const std::pair<const char*, const char*> values[] = {{"", "2"},
                                                        {"s1", "C:\\temp\\~target.dll"},
                                                        {"d1", kTarget},
                                                        {"s2", "C:\\temp\\~second.exe"},
                                                        {"d2", "C:\\app\\second.exe"}};
  // The unnamed value holds the count; sN holds the temporary source and dN the target, numbered
  // in call order, five values in all.
  for (const auto& [name, data] : values)
    EXPECT_EQ(reg.readString(RootKey::LocalMachine, kCopyFilesKey, name), data) << name;
  EXPECT_EQ(reg.valueNames(RootKey::LocalMachine, kCopyFilesKey).size(), 5u);
}

// vtu_x32.ex_ from exeDir is copied into windowsDir as gendel32.exe and registered once under
// vt300 in kRunServicesOnceKey, with its path in quotes.
TEST_F(Checks, DeferredCopierIsCopiedAndStartedOnce) {
  context.state.exeDir = "C:\\CD\\";
  context.state.windowsDir = "C:\\windows";
  std::filesystem::create_directories(host("C:\\CD"));
  std::ofstream(host("C:\\CD\\vtu_x32.ex_"), std::ios::binary) << "copier";
  InstallDeferredCopier(context);
  std::ifstream in(host("C:\\windows\\gendel32.exe"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "copier");
  EXPECT_EQ(system->registry().readString(RootKey::LocalMachine, kRunServicesOnceKey, "vt300"),
            "\"C:\\windows\\gendel32.exe\"");
}

}  // namespace

namespace {

// In ContinuesAtTheSameOffset, offset 7 of disk 1 gives "789", and the remaining 3 bytes come from
// offset 7 of disk 2, "hij".
struct FetchCase {
  const char* name;
  std::int32_t offset, disk, length;
  const char* result;  // the temporary archive's bytes; nullptr: the fetch fails
};

// Disk 1 holds "0123456789", disk 2 "abcdefghij"; there is no disk 3.
const FetchCase kFetches[] = {
    {"WithinOneDisk", 2, 1, 5, "23456"},       {"ContinuesAtTheSameOffset", 7, 1, 6, "789hij"},
    {"RunsPastTheLastDisk", 7, 2, 6, nullptr}, {"NegativeOffset", -1, 1, 3, nullptr},
    {"ZeroLength", 0, 1, 0, nullptr},          {"DiskNumberOutOfRange", 0, 1000, 3, nullptr},
    {"NegativeDisk", 0, -1, 3, nullptr},
};

struct Fetch : Checks, ::testing::WithParamInterface<FetchCase> {};

TEST_P(Fetch, CopiesTheArchiveOrFails) {
  const FetchCase& c = GetParam();
  std::filesystem::create_directories(host("C:\\CD"));
  std::ofstream(host("C:\\CD\\zdata1.dsk"), std::ios::binary) << "0123456789";
  std::ofstream(host("C:\\CD\\zdata2.dsk"), std::ios::binary) << "abcdefghij";
  std::vector<std::int32_t> asked;
  FetchHooks hooks;
  // The hook throws when the asked disk's file is missing, which is how RunsPastTheLastDisk fails.
  hooks.waitForDisk = [&](std::int32_t disk) {
    asked.push_back(disk);
    if (!system->fs().isFile(DiskFileName("C:\\CD\\", disk))) throw std::runtime_error("no disk");
  };
  // Every failing case must throw std::runtime_error.
  if (!c.result) {
    EXPECT_THROW(
        FetchArchive(system->fs(), "C:\\CD\\", c.offset, c.disk, c.length, "C:\\CD\\compress.tmp", hooks),
        std::runtime_error);
    return;
  }
  FetchArchive(system->fs(), "C:\\CD\\", c.offset, c.disk, c.length, "C:\\CD\\compress.tmp", hooks);
  std::ifstream in(host("C:\\CD\\compress.tmp"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, Fetch, ::testing::ValuesIn(kFetches),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
