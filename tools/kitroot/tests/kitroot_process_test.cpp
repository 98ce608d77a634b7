// kitroot as people and scripts run it: real processes, their output and exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/system/system.h"
#include "tools/testing/lock_holder.h"
#include "tools/testing/process.h"
#include "tools/testing/snapshot.h"

namespace {

namespace fs = std::filesystem;
using kittest::ProcessResult;

// The built kitroot binary, which every test starts as a separate process so that its exit status
// and output are the real ones.
const fs::path kKitroot = fs::path(KIT_BINARY_DIR) / "tools/kitroot/kitroot";
// The built deferred-copy program, which installGendel copies into a root as
// C:\windows\gendel32.exe.
const fs::path kGendel = fs::path(KIT_BINARY_DIR) / "tools/gendel/gendel";

// Each test gets its own scratch folder; the root lives in its "root" subfolder, and the C: drive
// is the "root/drive_c" folder inside that.
class KitrootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the string's buffer
    // must be writable and stay alive for the call.
    std::string tmpl = (fs::temp_directory_path() / "kit-kitroot-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    // Only the path is set here; createRoot or an explicit "create" command makes the root itself.
    root_ = (dir_ / "root").string();
  }
  // Removing the whole scratch folder also removes logs kept beside the root, such as boot.log and
  // args.log.
  void TearDown() override { fs::remove_all(dir_); }

  ProcessResult kitroot(std::vector<std::string> args) { return kittest::runProcess(kKitroot, args, dir_); }
  // An ASSERT inside this void helper returns only from the helper, so a failed create is reported
  // but the calling test carries on.
  void createRoot(const std::string& windows = "modern") {
    ProcessResult r = kitroot({"create", root_, "--windows", windows});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // Maps a C: path to its host file, e.g. C:\app\demo.dll is host("app/demo.dll").
  fs::path host(const std::string& rel) { return dir_ / "root/drive_c" / rel; }
  // Scripts must be executable (mode 0755) for boot and uninstall to start them; other files get
  // 0644.
  static void write(const fs::path& p, const std::string& bytes, bool executable = false) {
    fs::create_directories(p.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, before chmod runs.
    std::ofstream(p, std::ios::binary) << bytes;
    ::chmod(p.c_str(), executable ? 0755 : 0644);
  }
  void regAdd(const std::string& key, const std::string& name, const std::string& data) {
    ProcessResult r = kitroot({"reg", "add", root_, key, "/v", name, "/d", data});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // As the installer, a 32-bit program, records it.
  void regAdd32(const std::string& key, const std::string& name, const std::string& data) {
    // With /reg:32 the value goes into the 32-bit view, which on a 64-bit root is under
    // Wow6432Node (see Reg32WorksInTheViewOfA32BitProgram).
    ProcessResult r = kitroot({"reg", "add", root_, key, "/v", name, "/d", data, "/reg:32"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }

  fs::path dir_;
  std::string root_;
};

// Deferred copies are kept here as pairs: s<n> holds the file to copy and d<n> its destination.
constexpr const char* kCopyFiles = "HKLM\\Software\\vq\\CopyFiles";
constexpr const char* kServicesOnce = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce";

// The deferred-copy program where the installer puts it.
void installGendel(const fs::path& drive) {
  // The error_code overloads keep filesystem errors from throwing; the assertion reports the
  // copy's result.
  std::error_code ec;
  fs::create_directories(drive / "windows", ec);
  fs::copy_file(kGendel, drive / "windows/gendel32.exe", fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
}

TEST_F(KitrootTest, ALockedFileIsInPlaceAfterBootAndASecondBootChangesNothing) {
  createRoot();
  installGendel(dir_ / "root/drive_c");
  write(host("app/demo.dll"), "old");
  write(host("temp/~demo.dll"), "new");
  regAdd32(kCopyFiles, "s1", "C:\\temp\\~demo.dll");
  regAdd32(kCopyFiles, "d1", "C:\\app\\demo.dll");
  // /ve writes the key's default value, here "1".
  ASSERT_EQ(kitroot({"reg", "add", root_, kCopyFiles, "/ve", "/d", "1", "/reg:32"}).exitCode, 0);
  // This RunServicesOnce entry is what makes boot start gendel32.exe.
  regAdd32(kServicesOnce, "vt300", "\"C:\\windows\\gendel32.exe\"");
  // Other start entries show the order and that once-entries run once.
  const fs::path log = dir_ / "boot.log";
  // Each start entry runs this script, which appends its first argument to a log kept outside the
  // root, so the log records which entries ran and in what order.
  write(host("tools/note.sh"), "#!/bin/sh\necho \"$1\" >> '" + log.string() + "'\n", true);
  regAdd("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "a", "C:\\tools\\note.sh once");
  regAdd("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "b", "C:\\tools\\note.sh run");
  regAdd("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "c", "C:\\tools\\note.sh user-once");

  {
    // Still in use at this start: the copy waits, and gendel32 registers itself again.
    kittest::LockHolder lock(host("app/demo.dll"));
    // The lock must really be held, or the "in use" path below would not be tested.
    ASSERT_TRUE(lock.locked());
    ProcessResult r = kitroot({"boot", root_});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("in use, kept for the next start"), std::string::npos) << r.out;
    EXPECT_EQ(kittest::readWhole(host("app/demo.dll")), "old");
    // The copy pair and gendel32's start entry must both still be there for the next start.
    EXPECT_EQ(kitroot({"reg", "query", root_, kCopyFiles, "/v", "d1", "/reg:32"}).exitCode, 0);
    EXPECT_EQ(kitroot({"reg", "query", root_, kServicesOnce, "/v", "vt300", "/reg:32"}).exitCode, 0);
    // Start order as this log shows it: machine RunOnce, machine Run, then user RunOnce.
    EXPECT_EQ(kittest::readWhole(log), "once\nrun\nuser-once\n");
  }

  // The lock is released by now, so this boot can finish the copy.
  ProcessResult r = kitroot({"boot", root_});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(kittest::readWhole(host("app/demo.dll")), "new");
  EXPECT_FALSE(fs::exists(host("temp/~demo.dll")));
  // Exit status 1 means the key is gone: the CopyFiles key and, on the next line, its parent vq
  // are both removed once no copy is left.
  EXPECT_EQ(kitroot({"reg", "query", root_, kCopyFiles, "/reg:32"}).exitCode, 1);
  EXPECT_EQ(kitroot({"reg", "query", root_, "HKLM\\Software\\vq", "/reg:32"}).exitCode, 1);
  EXPECT_EQ(kitroot({"reg", "query", root_, kServicesOnce, "/v", "vt300", "/reg:32"}).exitCode, 1);
  // Only the Run entry appears again; the three once-entries were removed by the first boot.
  EXPECT_EQ(kittest::readWhole(log), "once\nrun\nuser-once\nrun\n");

  // The log is outside the root, so the Run entry appending to it does not show as a change in the
  // root snapshot.
  kittest::RootSnapshot before = kittest::snapshotRoot(dir_ / "root");
  r = kitroot({"boot", root_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(kittest::snapshotDifference(before, kittest::snapshotRoot(dir_ / "root")), "");
  EXPECT_EQ(kittest::readWhole(log), "once\nrun\nuser-once\nrun\nrun\n");
}

TEST_F(KitrootTest, BootReportsAProgramThatFailsOrCannotStart) {
  createRoot();
  write(host("tools/fail.sh"), "#!/bin/sh\nexit 4\n", true);
  regAdd("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "fails", "C:\\tools\\fail.sh");
  regAdd("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "missing", "C:\\nowhere\\x.exe");
  ProcessResult r = kitroot({"boot", root_});
  // Boot exits 1 when any started program fails or cannot be started, after still trying the
  // others.
  EXPECT_EQ(r.exitCode, 1);
  // Each report names the entry, its command line and the outcome: "exit N" for a program that
  // ran, "not started" for one that could not run.
  EXPECT_NE(r.out.find("fails: C:\\tools\\fail.sh: exit 4"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("missing: C:\\nowhere\\x.exe: not started"), std::string::npos) << r.out;
  // Both were once-entries: gone, and the next start is quiet.
  r = kitroot({"boot", root_});
  // Both entries came from RunOnce, so they were removed even though they failed.
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "nothing to start\n");
}

TEST_F(KitrootTest, RegCommandsAndTheirExitStatus) {
  createRoot();
  struct Case {
    std::vector<std::string> args;  // "ROOT" is replaced by the root folder
    int exitCode;
    std::string outContains;
  };
  // The cases run in order against one root, so later queries and deletes see earlier adds; e.g.
  // "0x1f" stored as REG_DWORD is queried back as 0x1f, the binary "00ff" is shown as 00FF, and a
  // name or value with control characters is shown with each one escaped, newline as \x0A.
  const Case cases[] = {
      {{"reg", "add", "ROOT", "HKLM\\Software\\Demo", "/v", "Path", "/d", "C:\\Demo"}, 0, ""},
      {{"reg", "add", "ROOT", "HKLM\\Software\\Demo", "/v", "Count", "/t", "REG_DWORD", "/d", "0x1f"}, 0, ""},
      {{"reg", "add", "ROOT", "HKLM\\Software\\Demo", "/v", "Blob", "/t", "REG_BINARY", "/d", "00ff"}, 0, ""},
      {{"reg", "add", "ROOT", "HKLM\\Software\\Demo", "/v", "Bell\x07", "/d", "line\nbreak\x1b[2J"}, 0, ""},
      {{"reg", "query", "ROOT", "hklm\\software\\demo", "/v", "path"}, 0, "Path    REG_SZ    C:\\Demo"},
      {{"reg", "query", "ROOT", "HKLM\\Software\\Demo"}, 0, "Count    REG_DWORD    0x1f"},
      {{"reg", "query", "ROOT", "HKLM\\Software\\Demo"}, 0, "Blob    REG_BINARY    00FF"},
      {{"reg", "query", "ROOT", "HKLM\\Software\\Demo"}, 0, "Bell\\x07    REG_SZ    line\\x0Abreak\\x1B[2J"},
      {{"reg", "query", "ROOT", "HKLM\\Software\\Missing"}, 1, ""},
      {{"reg", "query", "ROOT", "HKLM\\Software\\Demo", "/v", "Missing"}, 1, ""},
      {{"reg", "delete", "ROOT", "HKLM\\Software\\Demo", "/v", "Path"}, 0, ""},
      {{"reg", "query", "ROOT", "HKLM\\Software\\Demo", "/v", "Path"}, 1, ""},
      {{"reg", "delete", "ROOT", "HKLM\\Software\\Demo", "/v", "Path"}, 1, ""},
      {{"reg", "add", "ROOT", "HKLM\\Software\\Demo", "/v", "N", "/t", "REG_DWORD", "/d", "ten"}, 2, ""},
      {{"reg", "add", "ROOT", "HKLM\\Software\\Demo", "/v", "N", "/t", "REG_WHAT", "/d", "1"}, 2, ""},
      {{"reg", "add", "ROOT", "HKXX\\Software\\Demo", "/v", "N", "/d", "1"}, 2, ""},
      {{"reg", "frobnicate", "ROOT", "HKLM\\Software"}, 2, ""},
      {{"reg", "query", (fs::temp_directory_path() / "no-such-root-kitroot").string(), "HKLM"}, 3, ""},
      {{"reg", "import", "ROOT", "/dev/null"}, 1, ""},
      {{"reg", "delete", "ROOT", "HKLM\\Software\\Demo"}, 0, ""},
      {{"reg", "query", "ROOT", "HKLM\\Software\\Demo"}, 1, ""},
      {{"frobnicate"}, 2, ""},
      {{}, 2, ""},
      {{"--help"}, 0, "kitroot boot DIR"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
      if (a == "ROOT") a = root_;
    }
    ProcessResult r = kitroot(args);
    // The label names the first two arguments, e.g. "reg add", so a failing case can be found in
    // the table.
    std::string label = args.empty() ? "(none)" : args[0] + " " + (args.size() > 1 ? args[1] : "");
    EXPECT_EQ(r.exitCode, c.exitCode) << label << ": " << r.out << r.err;
    // An empty outContains is always found (find("") is 0), so such cases check the exit status
    // only.
    EXPECT_NE(r.out.find(c.outContains), std::string::npos) << label << ": " << r.out;
    // No output may hold a control character other than newline, which the Bell\x07 case would
    // otherwise bring to the terminal.
    for (char ch : r.out + r.err) {
      EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << label;
    }
    // Bad-argument errors must go to stderr with the "kitroot: " prefix.
    if (c.exitCode == 2) {
      EXPECT_NE(r.err.find("kitroot: "), std::string::npos) << label;
    }
  }
}

TEST_F(KitrootTest, Reg32WorksInTheViewOfA32BitProgram) {
  for (const char* arch : {"win64", "win32"}) {
    SCOPED_TRACE(arch);
    const bool win64 = std::string(arch) == "win64";
    // Each architecture starts from a fresh root, since create is run again on the same folder.
    fs::remove_all(root_);
    ASSERT_EQ(kitroot({"create", root_, "--arch", arch}).exitCode, 0);
    regAdd32("HKLM\\Software\\Demo", "Path", "C:\\Demo");
    regAdd32("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\demo.exe", "Path", "C:\\Demo");
    // The switch is given in capitals here to show /REG:32 is accepted as /reg:32.
    ProcessResult r = kitroot({"reg", "query", root_, "HKLM\\Software\\Demo", "/v", "Path", "/REG:32"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("C:\\Demo"), std::string::npos) << r.out;
    // The machine's own view: under Wow6432Node on a 64-bit root, but for the shared key.
    EXPECT_EQ(kitroot({"reg", "query", root_, "HKLM\\Software\\Demo", "/reg:64"}).exitCode, win64 ? 1 : 0);
    EXPECT_EQ(kitroot({"reg", "query", root_, "HKLM\\Software\\Wow6432Node\\Demo"}).exitCode, win64 ? 0 : 1);
    // App Paths is a shared key: a 32-bit write is visible in the machine's own view on either
    // root.
    EXPECT_EQ(kitroot({"reg", "query", root_,
                       "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\demo.exe"})
                  .exitCode,
              0);
    // /f deletes without asking, and /reg:32 removes the key from wherever the 32-bit view put it,
    // which the next two queries confirm.
    ASSERT_EQ(kitroot({"reg", "delete", root_, "HKLM\\Software\\Demo", "/f", "/reg:32"}).exitCode, 0);
    EXPECT_EQ(kitroot({"reg", "query", root_, "HKLM\\Software\\Wow6432Node\\Demo"}).exitCode, 1);
    EXPECT_EQ(kitroot({"reg", "query", root_, "HKLM\\Software\\Demo"}).exitCode, 1);
  }
}

TEST_F(KitrootTest, ExportAndImportCarryAKeyToAnotherRoot) {
  createRoot();
  regAdd("HKLM\\Software\\Demo", "Path", "C:\\Program Files\\Demo");
  regAdd("HKLM\\Software\\Demo\\Sub", "Quote", "say \"hi\"");
  const std::string file = (dir_ / "demo.reg").string();
  ASSERT_EQ(kitroot({"reg", "export", root_, "HKLM\\Software\\Demo", file}).exitCode, 0);
  // Exporting a key that does not exist exits 1.
  EXPECT_EQ(kitroot({"reg", "export", root_, "HKLM\\Software\\Missing", file + "2"}).exitCode, 1);

  const std::string other = (dir_ / "other").string();
  ASSERT_EQ(kitroot({"create", other}).exitCode, 0);
  ProcessResult r = kitroot({"reg", "import", other, file});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // /s lists subkeys as well, so the value under Demo\Sub appears.
  r = kitroot({"reg", "query", other, "HKLM\\Software\\Demo", "/s"});
  EXPECT_NE(r.out.find("Path    REG_SZ    C:\\Program Files\\Demo"), std::string::npos) << r.out;
  // The embedded quotes must survive export and import.
  EXPECT_NE(r.out.find("Quote    REG_SZ    say \"hi\""), std::string::npos) << r.out;
}

TEST_F(KitrootTest, ShowTellsDrivesVersionAndShellFolders) {
  struct Case {
    std::string windows, versionLine, systemFolder;
  };
  const Case cases[] = {
      {"nt4", "Windows: NT 4.0 build 1381", "system folder: C:\\windows\\system32"},
      {"95", "Windows: 9x 4.0", "system folder: C:\\windows\\system"},
      {"modern", "Windows: NT 10.0 build 19045", "system folder: C:\\windows\\system32"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "root");
    createRoot(c.windows);
    ProcessResult r = kitroot({"show", root_});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& line :
         {c.versionLine, c.systemFolder, std::string("C: -> ../drive_c"),
          "  Desktop = C:\\users\\" + platform::RootTemplate::hostUserName() + "\\Desktop"})
      EXPECT_NE(r.out.find(line), std::string::npos) << c.windows << ": " << line << "\n" << r.out;
  }
  // Showing a root that does not exist exits 3; an unknown Windows version for create exits 2.
  EXPECT_EQ(kitroot({"show", (dir_ / "nothing").string()}).exitCode, 3);
  EXPECT_EQ(kitroot({"create", root_, "--windows", "3.1"}).exitCode, 2);
}

TEST_F(KitrootTest, CreateMakesTheArchitectureAsked) {
  struct Case {
    std::vector<std::string> extra;
    std::string hiveLine, showLine;
  };
  // Without --arch the root is win64, and choosing a Windows version such as nt4 does not change
  // the architecture.
  const Case cases[] = {
      {{}, "#arch=win64", "architecture: win64"},
      {{"--arch", "win32"}, "#arch=win32", "architecture: win32"},
      {{"--arch", "win64", "--windows", "nt4"}, "#arch=win64", "architecture: win64"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "root");
    std::vector<std::string> args = {"create", root_};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ProcessResult r = kitroot(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(dir_ / "root/system.reg");
    std::string hive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The architecture is recorded as its own "#arch=..." line in the root's system.reg.
    EXPECT_NE(hive.find("\n" + c.hiveLine + "\n"), std::string::npos) << c.hiveLine;
    r = kitroot({"show", root_});
    EXPECT_NE(r.out.find(c.showLine), std::string::npos) << r.out;
  }
  ProcessResult bad = kitroot({"create", (dir_ / "other").string(), "--arch", "arm64"});
  EXPECT_EQ(bad.exitCode, 2);
  // A rejected create must leave no folder behind.
  EXPECT_FALSE(fs::exists(dir_ / "other"));
}

TEST_F(KitrootTest, UninstallRunsTheRegisteredUninstallerWithItsArguments) {
  createRoot();
  const fs::path log = dir_ / "args.log";
  // The script writes each argument it gets as "[arg]" on its own line, then exits 5, so the test
  // sees both the passed arguments and the returned status.
  write(host("Program Files/Demo/uninst.sh"),
        "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" + log.string() + "'\nexit 5\n", true);
  // The UninstallString quotes a path with a blank, which the uninstall command must keep as one
  // program path.
  regAdd("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo", "UninstallString",
         "\"C:\\Program Files\\Demo\\uninst.sh\"");
  ProcessResult r = kitroot({"uninstall", root_, "Demo", "/silent"});
  // The uninstaller's own exit status, 5, is passed through.
  EXPECT_EQ(r.exitCode, 5) << r.err;
  // Only the arguments after the product name reach the uninstaller.
  EXPECT_EQ(kittest::readWhole(log), "[/silent]\n");
  r = kitroot({"uninstall", root_, "Other"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no uninstall entry for Other"), std::string::npos);
  // A product name holding a path such as "..\Demo" is rejected as a bad argument.
  EXPECT_EQ(kitroot({"uninstall", root_, "..\\Demo"}).exitCode, 2);
}

}  // namespace
