// End-to-end installation runs: the wizard walked to its last page over a fresh root, the run
// copying from a packed distribution (one disk, three disks) or a plain medium, and what it
// leaves behind: files with their bytes, dates and attributes, the uninstall log, the
// uninstaller, the registry entries.
#include <gtest/gtest.h>

#include <random>

#include "platform/shell/session_control.h"
#include "setup/engine/deferred_copy.h"
#include "setup/engine/tests/run_fixture.h"
#include "tools/mkdist/archive_writer.h"
#include "tools/testing/lock_holder.h"

using namespace platform;
using namespace setup;
using namespace setup::testing;

namespace {

// Deterministic filler bytes: each byte is the low 8 bits of one mt19937 draw, so a seed always
// yields the same content. A test can therefore rebuild its expected bytes by calling again, as
// the Cancel tests do through files(). Zero bytes can occur, which is why the string is sized up
// front rather than built from a C string.
std::string Noise(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// Going by how the tests read it, each entry is option, name, bytes, directory index within that
// option's dirs section, modification time in Unix seconds and read-only flag. The sizes are 3000
// + 7 ("Notes\r\n") + 2500 + 1200 = 6707, the bytesDone both full runs expect.
const std::vector<ProductFile> kProduct = {
    {1, "app.exe", Noise(3000, 1), 0, 1600000000, false},
    {1, "notes.txt", "Notes\r\n", 1, 1500000000, false},
    {1, "readme.txt", std::string(2500, 'r'), 1, 1600000100, true},
    {2, "help.txt", Noise(1200, 2), 0, 1600000200, false},
};

// The test script: [software] with `softwareKeys` added, the other sections, then `options`.
std::vector<std::string> Script(std::vector<std::string> options,
                                std::vector<std::string> softwareKeys = {}) {
  // In the dirs sections total is the highest d index, not a count: [dirs_1] has total=1 for d0
  // and d1, and [dirs_2] has total=0 for d0 alone. %install% turns into dir=C:\Demo in the log, so
  // d1 becomes C:\Demo\doc\.
  std::vector<std::string> lines = {"[software]",
                                    "name_display=Demo",
                                    "name=DemoApp",
                                    "dir=C:\\Demo",
                                    "o_standard=1",
                                    "Opt1_name=Program",
                                    "Opt1_space=6000",
                                    "Opt1_standard=1",
                                    "Opt2_name=Help",
                                    "Opt2_space=1200",
                                    "Opt2_standard=1",
                                    "[uninst]",
                                    "yes=1",
                                    "prggrp=0",
                                    "[vercheck]",
                                    "v=7",
                                    "[vantrel-up]",
                                    "version=2.1",
                                    "distributor=Kit",
                                    "[media]",
                                    "readme=none",
                                    "[dirs_1]",
                                    "total=1",
                                    "d0=%install%\\",
                                    "d1=%install%\\doc\\",
                                    "[dirs_2]",
                                    "total=0",
                                    "d0=%install%\\help\\"};
  // Extra software keys go right after the header so they stay inside [software]. Options go at
  // the very end, so any sections they open come after [dirs_2].
  lines.insert(lines.begin() + 1, softwareKeys.begin(), softwareKeys.end());
  lines.insert(lines.end(), options.begin(), options.end());
  return lines;
}

// Adds a line at the top of a section of the script.
void Insert(std::vector<std::string>& lines, const std::string& section, const std::string& line) {
  // The section header must be present in lines. The new line goes directly under the header,
  // ahead of the existing keys, so two calls on one section leave the second line above the first.
  lines.insert(std::find(lines.begin(), lines.end(), "[" + section + "]") + 1, line);
}

// The log the run above writes, typed from the order the run writes its keys.
std::string GoldenLog() {
  // Every line ends in CRLF and each section is followed by one blank line. The [info] values come
  // from the script: name from name_display, version from [vercheck] v, vtu and distributor from
  // [vantrel-up]. In the log's dirs sections the d keys come before total, the reverse of the
  // script, and %install% is already expanded.
  std::string g =
      "[info]\r\n"
      "i=This file is needed to uninstall Demo\r\n"
      "v=300\r\n"
      "vtu=2.1\r\n"
      "distributor=Kit\r\n"
      "name=Demo\r\n"
      "version=7\r\n"
      "dir=C:\\Demo\r\n"
      "\r\n"
      "[files]\r\ntotal=0\r\n\r\n"
      "[directories]\r\ntotal=0\r\n\r\n"
      "[extensions]\r\ntotal=0\r\n\r\n"
      "[language]\r\n";
  // This adds sixteen keys, _g55=m55 through _g70=m70, one per line.
  for (int n = 55; n <= 70; ++n) g += "_g" + std::to_string(n) + "=m" + std::to_string(n) + "\r\n";
  g += "\r\n"
       "[uninst]\r\n"
       "Opt1_locked=1\r\n"
       "name=DemoApp\r\n"
       "komp=0\r\n"
       "o1=Program\r\n"
       "o2=Help\r\n"
       "\r\n"
       "[fileset]\r\nattr=1\r\n\r\n"
       "[dirs_1]\r\n"
       "d0=C:\\Demo\\\r\n"
       "d1=C:\\Demo\\doc\\\r\n"
       "total=1\r\n"
       "\r\n"
       "[dirs_2]\r\n"
       "d0=C:\\Demo\\help\\\r\n"
       "total=0\r\n"
       "\r\n"
       "[Option_1]\r\n"
       "total=3\r\n"
       "f1=C:\\Demo\\app.exe\r\n"
       "f3=C:\\Demo\\doc\\readme.txt\r\n"
       "\r\n"
       "[Option_2]\r\n"
       "total=1\r\n"
       "f1=C:\\Demo\\help\\help.txt\r\n"
       "\r\n"
       "[sysreg]\r\n"
       "remove=0\r\n"
       "total=1\r\n"
       "\r\n";
  return g;
}

// The parameter of the Installs suite; name becomes the suffix of the instantiated test name.
struct Layout {
  const char* name;
  std::uint64_t diskSize;  // 0: one disk
  // The number of disks pack must report for this diskSize, checked against diskCount before the
  // run starts.
  int disks;
};

struct Installs : RunFixture, ::testing::WithParamInterface<Layout> {
  // This pairs each installed path with its kProduct entry, following the folder rule: option 2
  // goes to help\, directory index 1 goes to doc\, and everything else goes to C:\Demo\. Bytes are
  // always compared. Dates and the read-only bit are compared only when the files came out of the
  // archive.
  void expectInstalled(bool datesFromArchive) {
    const std::pair<const char*, const ProductFile*> where[] = {{"C:\\Demo\\app.exe", &kProduct[0]},
                                                                {"C:\\Demo\\doc\\notes.txt", &kProduct[1]},
                                                                {"C:\\Demo\\doc\\readme.txt", &kProduct[2]},
                                                                {"C:\\Demo\\help\\help.txt", &kProduct[3]}};
    for (const auto& [path, f] : where) {
      EXPECT_EQ(readWin(path), f->bytes) << path;
      if (datesFromArchive) {
        // The expected Unix time is run through the same DOS date-time conversion, so seconds the
        // DOS format cannot hold do not count as a mismatch.
        EXPECT_EQ(system->fs().dosDateTime(path), DosDateTime::fromUnix(f->mtime)) << path;
        const auto attrs = system->fs().attributes(path);
        // A fatal assertion inside a void helper returns only from the helper, so the calling test
        // carries on to its later checks.
        ASSERT_TRUE(attrs) << path;
        EXPECT_EQ((*attrs & kAttrReadOnly) != 0, f->readOnly) << path;
      }
    }
  }
};

TEST_P(Installs, CompressedDistributionEndToEnd) {
  const Layout& layout = GetParam();
  // Two files placed on the medium. After the run they turn up as uninst.exe in C:\Demo\setup and
  // as gendel32.exe in the Windows folder, with their bytes unchanged.
  writeWin("C:\\CD\\vtu_u32.ex_", "uninstaller bytes");
  writeWin("C:\\CD\\vtu_x32.ex_", "deferred copier bytes");
  // pack returns the option lines and sets diskCount and spanningAtOffset. It numbers files from
  // f1, as the Names test shows when it rewrites f1.
  auto options = pack(kProduct, layout.diskSize);
  ASSERT_EQ(diskCount, layout.disks);
  EXPECT_EQ(spanningAtOffset, layout.disks > 1) << "the layout must exercise a continuation at an offset";
  // u2 names notes.txt, file 2 in pack's numbering. The file is still installed and still checked
  // by expectInstalled, but the golden [Option_1] lists only f1 and f3, with total=3.
  Insert(options, "Option_1", "u2=0");
  // m21 is the only box expected. The run fails below if the responder is left with an unmet
  // expectation or if any other box text was shown.
  ui.responder().expectMessage({"m21", "Setup", MessageIcon::Information, MessageButtons::Ok});
  install(ScriptText(Script(options)));

  expectInstalled(true);
  EXPECT_EQ(readWin("C:\\Demo\\setup\\uninst.log"), GoldenLog());
  EXPECT_EQ(readWin("C:\\Demo\\setup\\uninst.exe"), "uninstaller bytes");
  EXPECT_EQ(readWin(context.state.windowsDir + "\\gendel32.exe"), "deferred copier bytes");
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoApp";
  EXPECT_EQ(system->registry().readString(RootKey::LocalMachine, key, "UninstallString"),
            "\"C:\\Demo\\setup\\uninst.exe\"");
  EXPECT_EQ(system->registry().readString(RootKey::LocalMachine, key, "DisplayName"), "Demo");
  // No copy was deferred, so the deferred-copy key must not exist. The locked case in the
  // Decisions table shows the same key being written.
  EXPECT_FALSE(system->registry().keyExists(RootKey::LocalMachine, kCopyFilesKey));
  EXPECT_TRUE(ui.responder().unmet().empty());
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"m21"});
  EXPECT_EQ(wizard->Pr_o.position(), 100);
  EXPECT_EQ(wizard->Pr_u.position(), 100);
  EXPECT_FALSE(wizard->Lbl_o.visible());
  EXPECT_FALSE(wizard->Btn_exit.enabled());
  EXPECT_TRUE(app.terminated());
  EXPECT_TRUE(context.state.exitRequested);
  // 6707 bytes, the sum over all four files. notes.txt is counted even though it is kept out of
  // the log.
  EXPECT_EQ(context.state.bytesDone, 3000 + 7 + 2500 + 1200);
  EXPECT_EQ(context.state.restartNeeded, 0);
  // The picture show was stepped with a lower bar that only grows.
  ASSERT_FALSE(pictureSteps.empty());
  // std::is_sorted accepts equal neighbours, so repeated steps pass and only a step that goes down
  // fails.
  EXPECT_TRUE(std::is_sorted(pictureSteps.begin(), pictureSteps.end()));
}

// ThreeDisks cuts the 6707 bytes into 2200-byte disks, and pack must report three disks for that.
INSTANTIATE_TEST_SUITE_P(Disks, Installs,
                         ::testing::Values(Layout{"OneDisk", 0, 1}, Layout{"ThreeDisks", 2200, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

// Each Plain test passes medium=3 and lays its files out loose under C:\CD\files, without calling
// pack.
struct Plain : RunFixture {};

TEST_F(Plain, PlainMediumCopiesFromItsFolders) {
  writeWin("C:\\CD\\vtu_u32.ex_", "uninstaller bytes");
  for (const ProductFile& f : kProduct) writeWin("C:\\CD\\files\\" + f.name, f.bytes);
  // Here f keys are numbered from 0 and total is the last index (2 for three files, 0 for one). q
  // is a folder under the medium root C:\CD, and d indexes into dirs_<option>. u1=0 marks
  // notes.txt, which is file index 1 here.
  std::vector<std::string> options = {
      "[Option_1]", "total=2", "f0=app.exe",  "q0=\\files",    "d0=0",       "f1=notes.txt",
      "q1=\\files", "d1=1",    "u1=0",        "f2=readme.txt", "q2=\\files", "d2=1",
      "[Option_2]", "total=0", "f0=help.txt", "q0=\\files",    "d0=0"};
  ui.responder().expectMessage({"m21", "Setup", MessageIcon::Information, MessageButtons::Ok});
  install(ScriptText(Script(options, {"medium=3"})));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"m21"});
  for (const ProductFile& f : kProduct) {
    // Traced for readme.txt: option 1 with directory index 1 gives C:\Demo\doc\readme.txt.
    // help.txt, in option 2, gives C:\Demo\help\help.txt.
    const std::string dir = f.option == 2           ? "C:\\Demo\\help\\"
                            : f.directoryIndex == 1 ? "C:\\Demo\\doc\\"
                                                    : "C:\\Demo\\";
    EXPECT_EQ(readWin(dir + f.name), f.bytes) << f.name;
  }
  // Plain mode numbers from k = 0 too, and the log counts the same way as in compressed mode.
  const std::string log = readWin("C:\\Demo\\setup\\uninst.log");
  // The log numbers each file as its index plus one: f0 app.exe is written as f1 and f2 readme.txt
  // as f3. notes.txt (index 1) is missing, just as it is in the compressed run.
  EXPECT_NE(log.find("[Option_1]\r\ntotal=3\r\nf1=C:\\Demo\\app.exe\r\nf3=C:\\Demo\\doc\\readme.txt\r\n\r\n"),
            std::string::npos)
      << log;
  // The same 6707 bytes as the compressed run, so both copy paths count bytes the same way.
  EXPECT_EQ(context.state.bytesDone, 3000 + 7 + 2500 + 1200);
}

// a.txt is never put on the medium. The box joins the message and the full source path with a bare
// CR. Answering Ok skips that file and moves on to the next one, so b.txt, which has no d key,
// still lands in C:\Demo\.
TEST_F(Plain, MissingSourceAsksAndOkSkipsTheFile) {
  writeWin("C:\\CD\\files\\b.txt", "b");
  std::vector<std::string> options = {"[Option_1]", "total=1",  "f0=a.txt",
                                      "q0=\\files", "f1=b.txt", "q1=\\files"};
  ui.responder()
      .expectMessage({"Cannot find the file\rC:\\CD\\files\\a.txt", "Setup", MessageIcon::None,
                      MessageButtons::OkCancel, MessageResult::Ok, true})
      .expectMessage("m21");
  install(ScriptText(Script(options, {"medium=3"})));
  EXPECT_FALSE(system->fs().exists("C:\\Demo\\a.txt"));
  EXPECT_EQ(readWin("C:\\Demo\\b.txt"), "b");
  EXPECT_TRUE(ui.responder().unmet().empty());
}

TEST_F(Plain, UncreatableTargetEndsTheRunWithTheErrorReport) {
  writeWin("C:\\CD\\files\\a.txt", "a");
  writeWin("C:\\CD\\files\\b.txt", "b");
  // The first file goes to a folder the run never creates.
  std::vector<std::string> lines = Script(
      {"[Option_1]", "total=1", "f0=a.txt", "q0=\\files", "d0=5", "f1=b.txt", "q1=\\files"}, {"medium=3"});
  // d5 goes in above total=1 and is picked up by the d0=5 of a.txt even though total stays 1.
  // Nothing in the run makes C:\Missing.
  Insert(lines, "dirs_1", "d5=C:\\Missing\\");
  // The error box shows the full target path of the file that failed. b.txt comes after it in the
  // list and is never copied.
  ui.responder().expectMessage({"C:\\Missing\\a.txt", std::nullopt, MessageIcon::Error, MessageButtons::Ok});
  install(ScriptText(lines));
  EXPECT_TRUE(ui.responder().unmet().empty()) << ::testing::PrintToString(boxTexts());
  EXPECT_FALSE(system->fs().exists("C:\\Demo\\b.txt")) << "the run ended at the failing file";
  // The run stops at that point without ending the application, and the uninstall log stays open.
  EXPECT_FALSE(app.terminated());
  EXPECT_TRUE(context.state.uninstallLog) << "nothing is rolled back or closed";
}

TEST_F(Plain, DirectoryThatCannotBeMadeEndsTheRun) {
  writeWin("C:\\CD\\files\\a.txt", "a");
  std::vector<std::string> lines = Script({"[Option_1]", "total=0", "f0=a.txt", "q0=\\files"}, {"medium=3"});
  // Both Insert calls put their line directly under [dirs_2], so the section reads total=1, then
  // d1, then the original total=0 and d0. The '|' makes the folder impossible to create.
  Insert(lines, "dirs_2", "d1=C:\\bad|name\\");
  Insert(lines, "dirs_2", "total=1");
  ui.responder().expectMessage({"bad|name", std::nullopt, MessageIcon::Error, MessageButtons::Ok});
  install(ScriptText(lines));
  EXPECT_TRUE(ui.responder().unmet().empty()) << ::testing::PrintToString(boxTexts());
  // Folders are made before any file is copied, so the failure comes before a.txt, which belongs
  // to another option, is ever written.
  EXPECT_FALSE(system->fs().exists("C:\\Demo\\a.txt"));
}

}  // namespace

namespace {

// One existing target and what the run leaves in its place.
struct DecisionCase {
  const char* name;
  std::vector<std::string> fileKeys;  // extra Option_1 keys for the file
  std::vector<std::string> fileset;   // [fileset] lines
  const char* existing;               // the target's bytes before the run; nullptr: missing
  // When set, the read-only attribute is put on the existing target before the run.
  bool readOnly;
  bool locked;  // held by another process during the run
  // Whether the target ends up holding the new file's bytes rather than the ones it had before.
  bool replaced;
  FileDecision::Kind decision;  // what the copy stage tells its observer
};

using enum FileDecision::Kind;
// An existing value starting with "@" names a file under platform/fs/tests/data whose bytes become
// the target. The o1, n1 and m1 keys all refer to file 1, the single packed tool.dll. The two
// ver32.dll cases that carry n1=2 differ only in m1, and that alone flips the result from kept to
// copied.
const DecisionCase kDecisions[] = {
    {"MissingTargetInstalled", {}, {}, nullptr, false, false, true, Copied},
    {"OlderTargetReplaced", {}, {}, "old", false, false, true, Copied},
    {"KeepFlagKeepsExistingTarget", {"o1=1"}, {}, "old", false, false, false, KeptExisting},
    {"KeepFlagInstallsMissingTarget", {"o1=1"}, {}, nullptr, false, false, true, Copied},
    {"ReadOnlyReplacedByDefault", {}, {}, "old", true, false, true, Copied},
    {"ReadOnlyKeptWhenAttrOff", {}, {"attr=0"}, "old", true, false, false, KeptReadOnly},
    {"VersionedNewFileReplacesUnversionedTarget",
     {"n1=0", "m1=1"},
     {},
     "MZ-not-a-pe",
     false,
     false,
     true,
     Copied},
    {"VersionedTargetKeptAgainstOlderVersion",
     {"n1=2", "m1=9"},
     {},
     "@ver32.dll",
     false,
     false,
     false,
     KeptByVersion},
    {"VersionedTargetReplacedByNewerVersion",
     {"n1=2", "m1=11"},
     {},
     "@ver32.dll",
     false,
     false,
     true,
     Copied},
    {"UnversionedNewFileKeptAgainstVersionedTarget",
     {},
     {},
     "@ver32.dll",
     false,
     false,
     false,
     KeptByVersion},
    {"LockedTargetGoesToTemp", {}, {}, "old", false, true, false, Deferred},
};

struct Decisions : RunFixture, ::testing::WithParamInterface<DecisionCase> {};

TEST_P(Decisions, ExistingTargetAgainstTheNewFile) {
  const DecisionCase& c = GetParam();
  const std::string fresh = "fresh bytes of the new file";
  // One file packed with a Unix time of 1600000000. Its keys are inserted at the top of
  // [Option_1].
  auto options = pack({{1, "tool.dll", fresh, 0, 1600000000, false}});
  for (const auto& k : c.fileKeys) Insert(options, "Option_1", k);
  std::vector<std::string> lines = Script(options);
  // [fileset] is added even when a case has no lines for it, as an empty section at the end.
  lines.push_back("[fileset]");
  lines.insert(lines.end(), c.fileset.begin(), c.fileset.end());
  const std::string target = "C:\\Demo\\tool.dll";
  std::string before = c.existing ? c.existing : "";
  // The test data file is read as raw bytes, so a kept target is compared against exactly what was
  // on disk before the run.
  if (before.starts_with("@")) {
    std::ifstream in(std::filesystem::path(KIT_SOURCE_DIR) / "platform/fs/tests/data" / before.substr(1),
                     std::ios::binary);
    before.assign(std::istreambuf_iterator<char>(in), {});
  }
  // For a missing target nothing is written and before stays empty. Every such case expects a
  // replacement, so before is never compared.
  if (c.existing) {
    writeWin(target, before);
    // Older than the packed file, so the date decides for the new one where dates decide.
    ASSERT_TRUE(system->fs().setDosDateTime(target, DosDateTime::fromUnix(1500000000)));
    if (c.readOnly) {
      ASSERT_TRUE(system->fs().setAttributes(target, kAttrReadOnly));
    }
  }
  // The host folder for C:\temp must exist before the run, because a locked target's new bytes are
  // parked there as ~tool.dll.
  std::filesystem::create_directories(host("C:\\temp"));
  // The lock holds the host file for the whole install and is dropped right after it, before the
  // target is read back.
  std::optional<kittest::LockHolder> lock;
  if (c.locked) {
    lock.emplace(host(target));
    ASSERT_TRUE(lock->locked()) << c.name;
  }
  ui.responder().expectMessage("m21");
  install(ScriptText(lines));
  lock.reset();

  EXPECT_EQ(readWin(target), c.replaced ? fresh : before) << c.name;
  if (c.readOnly && !c.replaced) {
    EXPECT_TRUE(*system->fs().attributes(target) & kAttrReadOnly);
  }
  Registry& reg = system->registry();
  if (c.locked) {
    EXPECT_EQ(readWin("C:\\temp\\~tool.dll"), fresh);
    // The deferred-copy key gets "1" as its default value, with an s1/d1 pair holding source and
    // destination. vt300 under RunServicesOnce points at the copier in the Windows folder, and
    // restartNeeded becomes 1.
    EXPECT_EQ(reg.readString(RootKey::LocalMachine, kCopyFilesKey, ""), "1");
    EXPECT_EQ(reg.readString(RootKey::LocalMachine, kCopyFilesKey, "s1"), "C:\\temp\\~tool.dll");
    EXPECT_EQ(reg.readString(RootKey::LocalMachine, kCopyFilesKey, "d1"), target);
    EXPECT_EQ(reg.readString(RootKey::LocalMachine, kRunServicesOnceKey, "vt300"),
              "\"" + context.state.windowsDir + "\\gendel32.exe\"");
    EXPECT_EQ(context.state.restartNeeded, 1);
  } else {
    // Every case without a lock leaves no parked copy, no deferred-copy key, no vt300 value and no
    // restart needed, whatever the decision was.
    EXPECT_FALSE(system->fs().exists("C:\\temp\\~tool.dll"));
    EXPECT_FALSE(reg.keyExists(RootKey::LocalMachine, kCopyFilesKey));
    EXPECT_FALSE(reg.readString(RootKey::LocalMachine, kRunServicesOnceKey, "vt300"));
    EXPECT_EQ(context.state.restartNeeded, 0);
  }
  // The observer sees exactly one decision for the one file. waitingAs is filled only when the
  // file was parked in temp.
  ASSERT_EQ(decisions.all.size(), 1u);
  EXPECT_EQ(decisions.all[0].kind, c.decision) << DecisionText(decisions.all[0].kind);
  EXPECT_EQ(decisions.all[0].option, 1);
  EXPECT_EQ(decisions.all[0].name, "tool.dll");
  EXPECT_EQ(decisions.all[0].target, target);
  EXPECT_EQ(decisions.all[0].waitingAs, c.locked ? "C:\\temp\\~tool.dll" : "");
  // The file is listed in the log whatever was decided.
  EXPECT_NE(readWin("C:\\Demo\\setup\\uninst.log").find("f1=C:\\Demo\\tool.dll"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, Decisions, ::testing::ValuesIn(kDecisions),
                         [](const auto& p) { return std::string(p.param.name); });

struct Cancel : RunFixture {
  // Four files of 3000 bytes each, one per disk when packed in 3100-byte disks.
  std::vector<ProductFile> files() {
    std::vector<ProductFile> f;
    // Seeds 1 to 4 make the four files differ, and calling files() again gives the same bytes to
    // compare against.
    for (int i = 1; i <= 4; ++i) f.push_back({1, "f" + std::to_string(i) + ".bin", Noise(3000, i), 0});
    return f;
  }
};

TEST_F(Cancel, AtTheDiskPromptLeavesWithoutTouchingFurtherFiles) {
  // With four 3100-byte disks, disk n holds f<n>.bin. Moving zdata3.dsk out of C:\CD leaves disk 3
  // unreadable.
  auto options = pack(files(), 3100);
  ASSERT_EQ(diskCount, 4);
  std::filesystem::rename(host("C:\\CD\\zdata3.dsk"), temp.path() / "zdata3.dsk");
  // The prompt's text carries the disk number (m20 3 here, m20 2 in the next test). Cancel on that
  // prompt leads to m27, and Yes there leaves the run.
  ui.responder()
      .expectMessage(
          {"m20 3", "Setup", MessageIcon::Warning, MessageButtons::OkCancel, MessageResult::Cancel, true})
      .expectMessage(
          {"m27", "Setup", MessageIcon::Question, MessageButtons::YesNo, MessageResult::Yes, true});
  install(ScriptText(Script(options)));
  EXPECT_TRUE(ui.responder().unmet().empty());
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"m20 3", "m27"}));
  EXPECT_EQ(readWin("C:\\Demo\\f1.bin"), files()[0].bytes);
  EXPECT_EQ(readWin("C:\\Demo\\f2.bin"), files()[1].bytes);
  // Files on disks before the missing one were copied, and neither the file on the missing disk
  // nor any after it was touched.
  EXPECT_FALSE(system->fs().exists("C:\\Demo\\f3.bin"));
  EXPECT_FALSE(system->fs().exists("C:\\Demo\\f4.bin"));
  EXPECT_TRUE(context.state.exitRequested);
  EXPECT_TRUE(context.state.rollbackOnExit);
  EXPECT_EQ(context.state.logFileCount, 3);
  EXPECT_TRUE(app.terminated());
  // The uninstall entry and the rest of the run did not happen.
  EXPECT_FALSE(system->registry().keyExists(
      RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoApp"));
}

// The responder's script traces the loop: Ok on the disk prompt asks for the disk again, and
// Cancel goes to m27. No at m27 goes back to the disk prompt, and only Yes ends the run. f1 from
// disk 1 is the only file copied.
TEST_F(Cancel, OkAtTheDiskPromptAsksAgainUntilCancelled) {
  auto options = pack(files(), 3100);
  std::filesystem::remove(host("C:\\CD\\zdata2.dsk"));
  ui.responder()
      .expectMessage(
          {"m20 2", "Setup", MessageIcon::Warning, MessageButtons::OkCancel, MessageResult::Ok, true})
      .expectMessage(
          {"m20 2", "Setup", MessageIcon::Warning, MessageButtons::OkCancel, MessageResult::Cancel, true})
      .expectMessage({"m27", "Setup", MessageIcon::Question, MessageButtons::YesNo, MessageResult::No, true})
      .expectMessage(
          {"m20 2", "Setup", MessageIcon::Warning, MessageButtons::OkCancel, MessageResult::Cancel, true})
      .expectMessage(
          {"m27", "Setup", MessageIcon::Question, MessageButtons::YesNo, MessageResult::Yes, true});
  install(ScriptText(Script(options)));
  EXPECT_TRUE(ui.responder().unmet().empty());
  EXPECT_TRUE(system->fs().exists("C:\\Demo\\f1.bin"));
  EXPECT_FALSE(system->fs().exists("C:\\Demo\\f2.bin"));
}

TEST_F(Cancel, DuringACopyLeavesWithoutTouchingFurtherFiles) {
  // Without a disk size everything is on one disk, so no disk prompt can come up.
  auto options = pack(files());
  // The user confirms Exit while the second file's archive is being fetched.
  bool pressed = false;
  // onPump runs while the fixture pumps the wizard. The flag makes sure Exit is clicked only once,
  // the first time the current target is f2.bin, even though the pump runs many times during that
  // copy.
  onPump = [this, &pressed] {
    if (!pressed && context.state.currentTarget == "C:\\Demo\\f2.bin") {
      pressed = true;
      wizard->Btn_exitClick();
    }
  };
  ui.responder().expectMessage(
      {"m27", "Setup", MessageIcon::Question, MessageButtons::YesNo, MessageResult::Yes, true});
  install(ScriptText(Script(options)));
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(ui.responder().unmet().empty());
  EXPECT_EQ(readWin("C:\\Demo\\f1.bin"), files()[0].bytes);
  // f2.bin was being fetched when Yes was given, and it is not left half-written. f3.bin is never
  // started.
  EXPECT_FALSE(system->fs().exists("C:\\Demo\\f2.bin"));
  EXPECT_FALSE(system->fs().exists("C:\\Demo\\f3.bin"));
  EXPECT_TRUE(context.state.rollbackOnExit);
  EXPECT_EQ(context.state.logFileCount, 2);
}

}  // namespace

namespace {

struct Completion : RunFixture {};

// The same run watched and unattended: the unattended one spends none of the fixed waits (2 s
// before the registry entries, 3 s before the closing message) and still does all of its work.
struct CompletionWaits : RunFixture, ::testing::WithParamInterface<bool> {};

TEST_P(CompletionWaits, OnlyAWatchedRunSpendsTheFixedWaits) {
  const bool unattended = GetParam();
  // %software% in msg2 expands to name_display, Demo. The box's caption is given as nullopt.
  std::vector<std::string> lines = Script(pack({{1, "a.txt", "a", 0}}), {"msg2=Thanks for %software%"});
  ui.responder()
      .expectMessage({"Thanks for Demo", std::nullopt, MessageIcon::Information, MessageButtons::Ok})
      .expectMessage("m21");
  // true means unattended. Waits are measured on the fixture's clock, which makes the time bounds
  // exact.
  context.setSkipsFixedWaits(unattended);
  const Millis before = clock.now();
  install(ScriptText(lines));
  const Millis spent = clock.now() - before;
  EXPECT_TRUE(ui.responder().unmet().empty());
  EXPECT_TRUE(system->fs().isFile("C:\\Demo\\a.txt"));
  EXPECT_TRUE(system->fs().isFile("C:\\Demo\\setup\\uninst.log"));
  // The watched bound sits at 2000 + 3000 ms, the two fixed waits. The unattended one must stay
  // under one second.
  if (unattended)
    EXPECT_LT(spent, 1000);
  else
    EXPECT_GT(spent, 5000);
}

INSTANTIATE_TEST_SUITE_P(WatchedAndUnattended, CompletionWaits, ::testing::Bool());

TEST_F(Completion, ClosingMessagesFinalProgramsAndRestartChoice) {
  writeWin("C:\\CD\\extra.reg",
           "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Extra]\r\n\"After\"=\"run\"\r\n");
  auto options = pack({{1, "a.txt", "a", 0}});
  std::vector<std::string> lines =
      Script(options, {"msg2=Thanks for %software%", "msg2t=Done %software%", "reboot=2"});
  // Each start line is run<k>, a space, then p<k>. k=1 gives "regedit /s C:\CD\extra.reg". k=2 has
  // both parts empty, leaving a single blank. k=3 has only p3, giving " x".
  lines.insert(lines.end(), {"[start]", "run1=regedit", "p1=/s C:\\CD\\extra.reg", "run2=", "p2=", "p3=x"});
  ui.responder()
      .expectMessage({"Thanks for Demo", "Done Demo", MessageIcon::Information, MessageButtons::Ok,
                      MessageResult::Ok, true})
      .expectMessage({"m21", "Setup", MessageIcon::Information, MessageButtons::Ok, MessageResult::Ok, true});
  const Millis before = clock.now();
  install(ScriptText(lines));
  EXPECT_TRUE(ui.responder().unmet().empty());
  EXPECT_GT(clock.now() - before, 3000) << "the closing message waits 3 seconds";
  std::vector<std::string> commandLines;
  for (const auto& p : starter.history()) commandLines.push_back(p.commandLine);
  // A line of one blank is not started; " x" is tried (and fails quietly).
  EXPECT_EQ(commandLines, (std::vector<std::string>{"regedit /s C:\\CD\\extra.reg", " x"}));
  // The value from extra.reg reaching the registry shows that the first start line was carried
  // out.
  EXPECT_EQ(system->registry().readString(RootKey::LocalMachine, "Software\\Extra", "After"), "run");
  EXPECT_EQ(context.state.restartNeeded, 2);
  EXPECT_TRUE(context.state.exitRequested);
  EXPECT_TRUE(app.terminated());
  // The wizard's close-down removes the temporary archive and leaves the log in place.
  wizard.reset();
  EXPECT_FALSE(system->fs().exists("C:\\Demo\\setup\\compress.tmp"));
  EXPECT_TRUE(system->fs().isFile("C:\\Demo\\setup\\uninst.log"));
  EXPECT_EQ(starter.history().size(), 2u) << "no rollback after a finished run";
}

TEST_F(Completion, CloseDownRemovesWhatTheWizardUnpackedIntoTemp) {
  // opt.dat brings the readme and a file whose name was in the temp folder already: the first
  // is the installer's own scratch file, the second is not the installer's to remove.
  writeWin("C:\\temp\\notes.txt", "the user's notes");
  // opt.dat is built as an archive of two entries. The same name, notes.txt, is also written
  // beforehand to C:\temp with the user's text.
  std::vector<mkdist::EntryInput> entries;
  for (const char* name : {"vtu.txt", "notes.txt"}) {
    const std::string text = std::string("from opt.dat: ") + name;
    entries.push_back({name, mkdist::Bytes(text.begin(), text.end()), 0x5A210000u, 0x20});
  }
  const auto archive = mkdist::WriteArchive(std::move(entries), {});
  writeWin("C:\\CD\\opt.dat", std::string(archive.bytes.begin(), archive.bytes.end()));
  auto options = pack({{1, "a.txt", "a", 0}});
  // Every box gets the default-constructed answer, so no box has to be expected in this run.
  ui.responder().alwaysAnswer({});
  install(ScriptText(Script(options)));
  EXPECT_EQ(wizard->memo.lines(), std::vector<std::string>{"from opt.dat: vtu.txt"});
  // Only vtu.txt is listed as temporary. notes.txt in temp was overwritten with the archive's copy
  // but is not listed, so close-down leaves it, and it also leaves the folder.
  EXPECT_EQ(wizard->temporaryFiles(), std::vector<std::string>{"C:\\temp\\vtu.txt"});
  wizard.reset();
  EXPECT_FALSE(system->fs().exists("C:\\temp\\vtu.txt"));
  EXPECT_EQ(readWin("C:\\temp\\notes.txt"), "from opt.dat: notes.txt");
  EXPECT_TRUE(system->fs().isDirectory("C:\\temp"));
}

}  // namespace

namespace {

// One call of OfferRestart: the restartNeeded value going in, the answer given to each box,
// whether a session is attached and whether it refuses, and the box texts and session requests
// expected.
struct RestartCase {
  const char* name;
  std::int32_t restartNeeded;
  MessageResult answer;
  bool withSession, refusing;
  std::vector<std::string> boxes;
  std::vector<SessionControl::Request> requests;
};

// 0 shows no box. 1 asks for a restart and 2 for a log-off after m7. A refusing session, a missing
// session or a Cancel answer each add m8 and record no request. 3 shows only m7 and asks for
// nothing.
const RestartCase kRestarts[] = {
    {"NothingNeededNoPrompt", 0, MessageResult::Ok, true, false, {}, {}},
    {"RestartRequested", 1, MessageResult::Ok, true, false, {"m7"}, {SessionControl::Request::Restart}},
    {"RefusedRestartSaysSo", 1, MessageResult::Ok, true, true, {"m7", "m8"}, {}},
    {"NoSessionSaysSo", 1, MessageResult::Ok, false, false, {"m7", "m8"}, {}},
    {"LogOffRequested", 2, MessageResult::Ok, true, false, {"m7"}, {SessionControl::Request::LogOff}},
    {"CancelSaysNotRestarted", 1, MessageResult::Cancel, true, false, {"m7", "m8"}, {}},
    {"OtherValuesDoNothing", 3, MessageResult::Ok, true, false, {"m7"}, {}},
};

struct Restart : RunFixture, ::testing::WithParamInterface<RestartCase> {};

TEST_P(Restart, OfferedWhenTheStartScreenCloses) {
  const RestartCase& c = GetParam();
  // OfferRestart is called on its own, without a run, so the only state it needs is an empty
  // script and restartNeeded.
  context.state.script = std::make_unique<IniFile>(IniFile::fromText(ScriptText({})));
  context.state.restartNeeded = c.restartNeeded;
  SessionControl session(temp.path() / "session.txt");
  session.setRefusing(c.refusing);
  if (c.withSession) context.setSession(&session);
  ui.responder().alwaysAnswer({.answer = c.answer});
  OfferRestart(context, app);
  EXPECT_EQ(boxTexts(), c.boxes);
  EXPECT_EQ(session.requests(), c.requests);
  // When nothing was requested the file may not exist at all. A stream that fails to open reads as
  // empty, which matches the "" expected.
  std::ifstream log(temp.path() / "session.txt");
  std::string written(std::istreambuf_iterator<char>(log), {});
  EXPECT_EQ(written, c.requests.empty()                                  ? ""
                     : c.requests[0] == SessionControl::Request::Restart ? "restart\n"
                                                                         : "logoff\n");
}

INSTANTIATE_TEST_SUITE_P(Table, Restart, ::testing::ValuesIn(kRestarts),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

namespace {

struct Log : RunFixture {
  // Each call packs the single file a.txt, places a fresh uninstaller and copier on the medium,
  // and puts the given keys at the top of [uninst]. The fatal assertion returns only from this
  // helper.
  void installOneFile(const std::vector<std::string>& uninstKeys) {
    writeWin("C:\\CD\\vtu_u32.ex_", "new uninstaller");
    writeWin("C:\\CD\\vtu_x32.ex_", "new copier");
    auto options = pack({{1, "a.txt", "a", 0}});
    std::vector<std::string> lines = Script(options);
    for (const auto& k : uninstKeys) Insert(lines, "uninst", k);
    ui.responder().expectMessage("m21");
    install(ScriptText(lines));
    ASSERT_TRUE(ui.responder().unmet().empty());
  }
};

// An existing log and program, and whether this run replaces them: v goes back to 300 and
// uninst.exe gets the new bytes.
struct ExistingLogCase {
  const char* name;
  const char* generation;  // info / v of the existing log
  bool uninstallerPresent;
  bool replaced;
};

// 300 matches the v this run writes. 301 with the program present keeps both the log's v and the
// old program. 305 is replaced because uninst.exe is absent.
const ExistingLogCase kExistingLogs[] = {
    {"OlderGenerationReplaced", "300", true, true},
    {"NewerGenerationKept", "301", true, false},
    {"NewerGenerationWithoutProgramReplaced", "305", false, true},
};

struct ExistingLog : Log, ::testing::WithParamInterface<ExistingLogCase> {};

TEST_P(ExistingLog, IsUpdatedInPlace) {
  const ExistingLogCase& c = GetParam();
  // The existing log has an extra key, old=kept, and an Option_1 whose only entry is f7 with
  // total=7.
  writeWin("C:\\Demo\\setup\\uninst.log",
           std::string("[info]\r\ni=old text\r\nv=") + c.generation +
               "\r\nold=kept\r\n\r\n[Option_1]\r\ntotal=7\r\nf7=C:\\Demo\\old.txt\r\n");
  if (c.uninstallerPresent) writeWin("C:\\Demo\\setup\\uninst.exe", "old uninstaller");
  installOneFile({});
  const std::string log = readWin("C:\\Demo\\setup\\uninst.log");
  // The log must start with this text: i is rewritten, v depends on the case, old=kept stays, and
  // vtu is added after it.
  const std::string info = std::string("[info]\r\ni=This file is needed to uninstall Demo\r\nv=") +
                           (c.replaced ? "300" : c.generation) + "\r\nold=kept\r\nvtu=2.1\r\n";
  EXPECT_EQ(log.rfind(info, 0), 0u) << log;
  // The old f7 entry is kept and f1 is added after it, while total becomes 1, the last number of
  // this run's own list, and no longer 7.
  EXPECT_NE(log.find("[Option_1]\r\ntotal=1\r\nf7=C:\\Demo\\old.txt\r\nf1=C:\\Demo\\a.txt\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(readWin("C:\\Demo\\setup\\uninst.exe"), c.replaced ? "new uninstaller" : "old uninstaller");
}

INSTANTIATE_TEST_SUITE_P(Table, ExistingLog, ::testing::ValuesIn(kExistingLogs),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Log, OffWritesNoLogButStillTheUninstallEntry) {
  // yes=0 stops the log, the uninstaller and the copier from being written. The Uninstall entry
  // still points at uninst.exe.
  installOneFile({"yes=0"});
  EXPECT_EQ(readWin("C:\\Demo\\a.txt"), "a");
  EXPECT_FALSE(system->fs().exists("C:\\Demo\\setup\\uninst.log"));
  EXPECT_FALSE(system->fs().exists("C:\\Demo\\setup\\uninst.exe"));
  EXPECT_FALSE(system->fs().exists(context.state.windowsDir + "\\gendel32.exe"));
  EXPECT_EQ(system->registry().readString(RootKey::LocalMachine,
                                          "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoApp",
                                          "UninstallString"),
            "\"C:\\Demo\\setup\\uninst.exe\"");
}

TEST_F(Log, UninstallEntryCanBeSwitchedOff) {
  // CP=0 drops the whole Uninstall key while the log is still written.
  installOneFile({"CP=0"});
  EXPECT_TRUE(system->fs().exists("C:\\Demo\\setup\\uninst.log"));
  EXPECT_FALSE(system->registry().keyExists(
      RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoApp"));
}

}  // namespace

namespace {

struct SystemFolder : RunFixture {};

TEST_F(SystemFolder, OnA64BitRootItIsSysWow64UnderItsOwnName) {
  ASSERT_TRUE(system->root().is64Bit());
  // Directory index 2 sends the file to d2, the folder that is added below.
  auto options = pack({{1, "vtsys.dll", "library", 2}});
  std::vector<std::string> lines = Script(options);
  // A third folder for option 1: the system folder.
  auto dirs = std::find(lines.begin(), lines.end(), std::string("[dirs_1]"));
  ASSERT_NE(dirs, lines.end());
  ASSERT_EQ(dirs[1], "total=1");
  dirs[1] = "total=2";
  // dirs + 4 is the line just after d1, that is the [dirs_2] header, so d2 ends up last in
  // [dirs_1], next to the total that was raised to 2.
  lines.insert(dirs + 4, "d2=%system%\\");
  ui.responder().expectMessage("m21");
  install(ScriptText(lines));

  // The installer, a 32-bit program, is told system32 and its file is in syswow64.
  EXPECT_EQ(context.state.systemDir, "C:\\windows\\system32");
  // On the host the file sits in syswow64 only. Reading through the system32 path gives the same
  // bytes, and the log records the system32 path.
  const std::filesystem::path windows = system->root().hostDir() / "drive_c" / "windows";
  std::ifstream in(windows / "syswow64" / "vtsys.dll", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "library");
  EXPECT_FALSE(std::filesystem::exists(windows / "system32" / "vtsys.dll"));
  EXPECT_EQ(readWin("C:\\windows\\system32\\vtsys.dll"), "library");
  EXPECT_NE(readWin("C:\\Demo\\setup\\uninst.log").find("=C:\\windows\\system32\\vtsys.dll\r\n"),
            std::string::npos);
}

struct Names : RunFixture {};

TEST_F(Names, TheScriptNamesTheTargetWhateverTheArchiveEntryIsCalled) {
  auto options = pack({{1, "build-output.bin", "payload", 0}});
  // Only a line equal to f1=build-output.bin changes. If pack wrote no such line, nothing would
  // change and the read of tool.bin would fail.
  std::replace(options.begin(), options.end(), std::string("f1=build-output.bin"),
               std::string("f1=tool.bin"));
  ui.responder().expectMessage("m21");
  install(ScriptText(Script(options)));
  EXPECT_EQ(readWin("C:\\Demo\\tool.bin"), "payload");
  // The entry is still found after the f1 line changes, so the copy does not look it up by the f1
  // name.
  EXPECT_FALSE(system->fs().exists("C:\\Demo\\build-output.bin"));
}

}  // namespace
