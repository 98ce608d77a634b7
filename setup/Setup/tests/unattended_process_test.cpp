// The built `setup` program run unattended on the demo distribution: a table of answers files
// against exit codes, standard error, the step log and the files in a fresh root; hostile answers
// files and bad options end with 2 before anything is touched; --help documents it all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/system/system.h"
#include "tools/testing/files.h"
#include "tools/testing/process.h"
#include "tools/testing/temp_dir.h"
#include "tools/testing/wine_server_stand_in.h"

using kittest::ProcessResult;
using kittest::TempDir;
namespace fs = std::filesystem;

namespace {

// The packed demo distribution used by every test. Cases that must lack the disk data file work on
// a copy made by withoutDisk, and this folder is left as it is.
const fs::path kDist = DEMO_DIST;
// This is the folder the demo installs into when the answers give no folder= line. installed() and
// host() resolve files below it through the root's drive mapping.
constexpr const char* kInstall = "C:\\Program Files\\Demo AP";

// Standard output and error together. No display: what a silent run on a server meets.
// `set`: NAME=VALUE settings for the run.
ProcessResult RunSetup(const std::vector<std::string>& args, std::vector<std::string> set = {}) {
  // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are removed from the child's environment, so the
  // run has no window system to reach. The `set` entries are added on top, as TMPDIR is in the
  // wineserver test.
  return kittest::runProcess(SETUP_EXE, args,
                             {.environment = std::move(set),
                              .without = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
                              .mergeOutput = true});
}

// Returns the whole contents of a host file. It is used both to read back the step log and to
// compare installed files byte for byte with their sources.
std::string ReadHost(const fs::path& p) {
  return kittest::readFile(p);
}

// The root is not created here. A refused run can therefore be checked by asserting that root
// still does not exist. dist points at the packed distribution until withoutDisk redirects it.
struct Unattended : ::testing::Test {
  TempDir temp;
  fs::path root = temp.path() / "root";
  fs::path dist = kDist;

  // The test fails rather than skips when zdata1.dsk is absent, because every case depends on the
  // packed demo and that file only exists once packing has run.
  void SetUp() override {
    if (!fs::is_regular_file(kDist / "zdata1.dsk"))
      GTEST_FAIL() << "the demo distribution was not packed: " << kDist;
  }
  // A copy of the distribution without its disk data file.
  void withoutDisk() {
    dist = temp.path() / "dist";
    // After the copy, dist is redirected to temp/dist. Later runs in the same test read the copy
    // until dist is set back to kDist.
    fs::copy(kDist, dist, fs::copy_options::recursive);
    fs::remove(dist / "zdata1.dsk");
  }
  // The answers are written in binary mode, so line endings reach the parser exactly as given.
  // Every call rewrites the same answers.txt and names the same setup.log.
  ProcessResult install(const std::string& answers) {
    const fs::path file = temp.path() / "answers.txt";
    std::ofstream(file, std::ios::binary) << answers;
    return RunSetup({"--very-silent", "--root", root.string(), "--program-dir", dist.string(), "--answers",
                     file.string(), "--log", (temp.path() / "setup.log").string()});
  }
  std::string log() { return ReadHost(temp.path() / "setup.log"); }
  // The root is opened afresh on each call, so it sees what the child process wrote. The result is
  // nullopt when the root cannot be opened, for example when a refused run never made it, and
  // installed() reports that as not installed.
  std::optional<fs::path> host(const std::string& win) {
    auto system = platform::System::open(root);
    return system ? system->fs().toHost(win) : std::nullopt;
  }
  // relative is joined below kInstall with a backslash, so table entries use Windows separators
  // such as data\\channels.dat.
  bool installed(const std::string& relative) {
    auto h = host(std::string(kInstall) + "\\" + relative);
    return h && fs::is_regular_file(*h);
  }
};

// One answers file and what it must lead to. present and absent are checked with installed(),
// inOutput against the merged output, and inLog against the step log.
struct Case {
  std::string name;
  std::string answers;
  int exitCode;
  std::vector<std::string> present;  // below the installation folder
  std::vector<std::string> absent;
  std::vector<std::string> inOutput;  // standard error
  std::vector<std::string> inLog;
  // When set, the run reads a copy of the distribution that has no zdata1.dsk.
  bool missingDisk = false;
};

TEST_F(Unattended, AnswersFilesAgainstOutcomes) {
  const std::string user = "user=Jane Doe\n";
  // Exit codes follow --help: 0 installed, 1 cancelled (a failed wizard check or a cancelled disk
  // prompt), 2 bad arguments. A component number the product does not offer is treated as a bad
  // argument.
  const std::vector<Case> cases = {
      {"standard type",
       "type=standard\n" + user,
       0,
       {"demoap.exe", "doc\\readme.txt", "data\\channels.dat", "data\\regions.ini", "setup\\uninst.log"},
       {},
       {"\"Demo Access Point Utility has been installed.\" -> OK"},
       {"page 4: ", "installation starts", "Demo AP Utility", "exit code 0"}},
      {"minimum type leaves the channel tables out",
       "type=minimum\n" + user,
       0,
       {"demoap.exe", "doc\\readme.txt", "data\\regions.ini"},
       {"data\\channels.dat"},
       {},
       {"exit code 0"}},
      {"custom type with component 1 only",
       "type=custom\ncomponents=1\n" + user,
       0,
       {"demoap.exe", "data\\regions.ini"},
       {"data\\channels.dat"},
       {},
       {"page 5: ", "exit code 0"}},
      {"custom type with components 1 and 2",
       "type=custom\ncomponents=1,2\n" + user,
       0,
       {"demoap.exe", "data\\channels.dat"},
       {},
       {},
       {"exit code 0"}},
      {"a folder the wizard's check refuses",
       "folder=C:\\Demo*AP\ntype=standard\n" + user,
       1,
       {},
       {"demoap.exe"},
       {"The folder name contains a character that cannot be used:"},
       {"check failed on page 3", "exit code 1"}},
      {"an unknown drive",
       "folder=Q:\\Demo AP\ntype=standard\n" + user,
       1,
       {},
       {"demoap.exe"},
       {"The drive of this folder cannot be used:"},
       {"check failed on page 3", "exit code 1"}},
      {"no user name for a product that asks for one",
       "type=standard\n",
       1,
       {},
       {"demoap.exe"},
       {"Please enter your name."},
       {"check failed on page 7", "exit code 1"}},
      {"a component this product does not offer",
       "type=custom\ncomponents=3\n" + user,
       2,
       {},
       {"demoap.exe"},
       {"component 3 is not offered by this product"},
       {"exit code 2"}},
      {"a missing disk without an answer: looked for twice, then the run ends",
       "type=standard\n" + user,
       1,
       {},
       {"demoap.exe"},
       {"\"Please insert disk 1\" -> OK", "\"Please insert disk 1\" -> Cancel",
        "\"Do you want to leave Setup?\" -> Yes"},
       {"exit code 1"},
       true},
      {"a missing disk answered with cancel",
       "type=standard\ndisk=cancel\n" + user,
       1,
       {},
       {"demoap.exe"},
       {"\"Please insert disk 1\" -> Cancel", "cancelled at the prompt"},
       {"exit code 1"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh root. Files installed by an earlier case can then neither
    // satisfy a later case's present list nor break its absent list.
    fs::remove_all(root);
    // Reset here because a missing-disk case leaves dist pointing at its copy.
    dist = kDist;
    if (c.missingDisk) {
      // A recursive fs::copy onto files that already exist fails, so the previous case's copy is
      // removed before a new one is made.
      fs::remove_all(temp.path() / "dist");
      withoutDisk();
    }
    const ProcessResult r = install(c.answers);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    for (const auto& f : c.present) EXPECT_TRUE(installed(f)) << f;
    for (const auto& f : c.absent) EXPECT_FALSE(installed(f)) << f;
    for (const auto& s : c.inOutput) EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
    const std::string text = log();
    for (const auto& s : c.inLog) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    // The prompt count is checked only for the disk=cancel case. Without an answer the prompt
    // appears twice, answered OK and then Cancel. With disk=cancel the first prompt already ends
    // the run, so the log holds exactly one.
    if (c.missingDisk && c.answers.find("disk=cancel") != std::string::npos) {
      std::size_t prompts = 0;
      // Each search starts one character past the previous hit, so every occurrence is counted
      // once.
      for (std::size_t at = text.find("Please insert disk 1"); at != std::string::npos;
           at = text.find("Please insert disk 1", at + 1))
        ++prompts;
      EXPECT_EQ(prompts, 1u) << "the answer cancels at the first prompt";
    }
  }
}

// No --answers file is given here, so nothing supplies user=. The page 7 name check fails, the run
// ends with 1, and no file is copied.
TEST_F(Unattended, VerySilentWithoutAnswersStopsAtTheNameCheck) {
  // The demo asks for a user name, and nothing supplies one: the name check fails twice.
  const ProcessResult r =
      RunSetup({"--very-silent", "--root", root.string(), "--program-dir", dist.string()});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.out.find("Please enter your name."), std::string::npos) << r.out;
  EXPECT_FALSE(installed("demoap.exe"));
}

// Silent mode allows the progress layout to appear. Even with no display variables set, the run
// must still end with 0 and install the program.
TEST_F(Unattended, SilentWithoutADisplayInstallsWithoutWindows) {
  const fs::path file = temp.path() / "answers.txt";
  std::ofstream(file, std::ios::binary) << "user=Jane Doe\n";
  const ProcessResult r = RunSetup(
      {"--silent", "--root", root.string(), "--program-dir", dist.string(), "--answers", file.string()});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(installed("demoap.exe"));
}

TEST_F(Unattended, AWineserverServingTheRootStopsTheRunBeforeItInstallsAnything) {
  // The root as a Wine prefix whose server (a stand-in holding its lock) runs from a folder under
  // the TMPDIR of the run. Nothing may be installed: files without their registry entries (the
  // uninstall entry among them) would be an installation nothing can remove.
  platform::System::create(root);
  // The server is only prepared here. It is started just before the first run and stopped before
  // the second.
  kittest::WineServerStandIn server(root, temp.path() / "tmp");
  const std::string uninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoAPUtility";
  const fs::path answers = temp.path() / "answers.txt";
  std::ofstream(answers, std::ios::binary) << "user=Jane Doe\n";
  const std::vector<std::string> args = {"--silent",    "--root",    root.string(),   "--program-dir",
                                         dist.string(), "--answers", answers.string()};
  // TMPDIR for the run points at the folder the server runs from, so setup looks for a running
  // server in the place where it was started.
  const std::vector<std::string> env = {"TMPDIR=" + server.tmpDir().string()};
  ASSERT_TRUE(server.start());
  ProcessResult r = RunSetup(args, env);
  // Exit code 3 is the installation-error code. The output must name the command that stops the
  // server and the root it serves.
  EXPECT_EQ(r.exitCode, 3) << r.out;
  EXPECT_NE(r.out.find("wineserver -k"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(root.string()), std::string::npos) << r.out;
  EXPECT_FALSE(installed("demoap.exe"));
  // The uninstall key is looked up in the root's 32-bit registry view. Its absence, together with
  // the missing program file, shows that the refused run wrote neither files nor registry entries.
  EXPECT_FALSE(platform::System::open(root, platform::ProgramBits::Bits32)
                   ->registry()
                   .keyExists(platform::RootKey::LocalMachine, uninstallKey));
  // The same arguments and environment must install normally once the server has stopped. This
  // shows the refusal came from the running server, not from anything the first attempt left
  // behind.
  server.stop();
  r = RunSetup(args, env);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(installed("demoap.exe"));
  EXPECT_TRUE(platform::System::open(root, platform::ProgramBits::Bits32)
                  ->registry()
                  .keyExists(platform::RootKey::LocalMachine, uninstallKey));
}

TEST_F(Unattended, TheRunsStepsFromTheUninstallLogAreInTheStepLog) {
  const ProcessResult r = install("user=Jane Doe\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::string text = log();
  // The installed file's own record and the standard type's summary line.
  EXPECT_NE(text.find("steps recorded in C:\\Program Files\\Demo AP\\setup\\uninst.log"), std::string::npos)
      << text;
  EXPECT_NE(text.find("demoap.exe"), std::string::npos) << text;
  // The files in place are the product's own bytes.
  for (const char* f : {"demoap.exe", "data\\channels.dat"}) {
    std::string product = f;
    for (char& ch : product)
      if (ch == '\\') ch = '/';
    EXPECT_EQ(ReadHost(*host(std::string(kInstall) + "\\" + f)), ReadHost(fs::path(DEMO_PRODUCT) / product))
        << f;
  }
}

// Every file of the run with what was decided for it: an installed program with a version
// resource against a new file without one, a file another program holds, a file not there yet.
TEST_F(Unattended, EachFilesDecisionIsInTheStepLog) {
  {
    // The root and kInstall\\data exist before the run, so files can be placed through the root's
    // own drive mapping. The system object is released when the block ends, before the child
    // process opens the root.
    auto system = platform::System::create(root);
    ASSERT_TRUE(system);
    ASSERT_TRUE(system->fs().forceDirectories(std::string(kInstall) + "\\data"));
  }
  // A file that has a version resource is placed as demoap.exe. The log must then show that the
  // installed file was kept by version.
  fs::copy_file(fs::path(KIT_SOURCE_DIR) / "platform/fs/tests/data/ver32.dll",
                *host(std::string(kInstall) + "\\demoap.exe"));
  const fs::path table = *host(std::string(kInstall) + "\\data\\channels.dat");
  std::ofstream(table, std::ios::binary) << "old table";
  // Older than the packed one, so the date lets the new file replace it.
  fs::last_write_time(
      table, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{946684800}}));
  ProcessResult r;
  {
    // The lock on channels.dat is held only while the install runs. The new table cannot replace
    // the old one, so its copy is deferred and waits under C:\\temp.
    kittest::LockHolder lock(table);
    ASSERT_TRUE(lock.locked());
    r = install("user=Jane Doe\n");
  }
  EXPECT_EQ(r.exitCode, 0) << r.out;
  const std::string text = log();
  const std::string dir = std::string(kInstall) + "\\";
  // Each decision must appear as a whole line ending in a newline, so a longer path that shares
  // the same beginning cannot satisfy it.
  for (const std::string& line :
       {"file kept by version: " + dir + "demoap.exe",
        "file deferred: " + dir +
            "data\\channels.dat (waiting as C:\\temp\\~channels.dat for the next start)",
        "file copied: " + dir + "doc\\readme.txt", "file copied: " + dir + "data\\regions.ini"})
    EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << "\n" << text;
  // demoap.exe still holds the versioned file, while the waiting copy holds the packed table's
  // bytes.
  EXPECT_EQ(ReadHost(*host(dir + "demoap.exe")),
            ReadHost(fs::path(KIT_SOURCE_DIR) / "platform/fs/tests/data/ver32.dll"));
  EXPECT_EQ(ReadHost(*host("C:\\temp\\~channels.dat")),
            ReadHost(fs::path(DEMO_PRODUCT) / "data/channels.dat"));
}

TEST_F(Unattended, HostileAnswersFilesEndWithTwoAndTouchNothing) {
  // Each text breaks one rule of the answers-file reader. The reason text pins which rule was
  // reported. The last entry is a single 20000-character line with no key.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"folder=C:\\Demo\\..\\..\\Windows\n", "\"..\""}, {"folder=\\\\server\\share\n", "drive letter"},
      {"user=\x1b]2;owned\x07\n", "control character"}, {"type=everything\n", "standard, minimum or custom"},
      {"components=1,12\n", "numbers 1 to 9"},          {"colour=\x1b[31mred\n", "control character"},
      {"colour=red\n", "unknown key colour"},           {std::string(20000, ';'), "larger than"},
  };
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(reason);
    const ProcessResult r = install(text);
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find("bad answers file"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(reason), std::string::npos) << r.out;
    // Two inputs contain the escape byte, and none of it may reach the output: control characters
    // are shown in escaped form.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "control characters are escaped";
    EXPECT_FALSE(fs::exists(root)) << "no root is made for a refused answers file";
  }
}

TEST_F(Unattended, BadOptionsEndWithTwo) {
  const std::vector<std::vector<std::string>> bad = {{"--silent", "--very-silent"},
                                                     {"--answers", "x.txt"},
                                                     {"--restart-exit-code", "3", "--silent"},
                                                     {"--restart-exit-code", "abc"},
                                                     {"--restart-exit-code", "256"},
                                                     {"--save-answers", "a.txt", "--silent"},
                                                     {"--log"}};
  // Each list is one refused combination. --root is put in front of every list, so a refusal that
  // still made the root would be caught.
  for (const std::vector<std::string>& options : bad) {
    std::vector<std::string> argv = {"--root", root.string()};
    argv.insert(argv.end(), options.begin(), options.end());
    std::string args;
    // args joins the options with spaces only to label failure messages.
    for (const std::string& o : options) args += (args.empty() ? "" : " ") + o;
    const ProcessResult r = RunSetup(argv);
    EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.out;
    EXPECT_FALSE(fs::exists(root)) << args;
  }
}

// The help text must mention each option, each answers-file key and each exit code with its
// meaning.
TEST(UnattendedHelp, DocumentsTheOptionsAndExitCodes) {
  const ProcessResult r = RunSetup({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* s :
       {"--silent", "--very-silent", "--answers FILE", "--save-answers FILE", "--log FILE", "--no-restart",
        "--restart-exit-code N", "folder=", "group=", "type=", "components=", "user=", "previous=", "disk=",
        "restart=", "0 installed", "1 cancelled", "2 bad arguments", "3 installation error"})
    EXPECT_NE(r.out.find(s), std::string::npos) << s;
}

}  // namespace
