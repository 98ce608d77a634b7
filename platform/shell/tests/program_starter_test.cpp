/*
 * Tests how ProgramStarter handles a command line in three ways: regedit runs inside the process
 * as a registry import, a host executable runs with its arguments, working folder and root, and
 * anything that cannot run is refused. Every start() call, whether it succeeds or not, adds a
 * StartedProgram record to history(), and the tests read the newest one with back(). The shell
 * script kRecorder stands in for a program, so the tests can see what the process actually
 * received.
 */
#include "platform/shell/program_starter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/fs/file_system.h"
#include "platform/registry/registry.h"
#include "platform/shell/tests/shell_root.h"

namespace platform {
namespace {

// Writes the root, the current folder and each argument in brackets to result.txt. It then adds
// how many lines of system.reg contain InstalledBy; grep -c exits non-zero on zero matches, and
// "|| true" keeps the script's exit status 0.
constexpr const char* kRecorder =
    "#!/bin/sh\n"
    "{ echo \"$APKIT_ROOT\"; pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > result.txt\n"
    "grep -c InstalledBy \"$APKIT_ROOT/system.reg\" >> result.txt || true\n";

class ProgramStarterTest : public testing::ShellRoot {
 protected:
  ProgramStarterTest() : starter(shell.programs()) {}

  // Creates the parent folders and the file through the emulated file system, then sets the host
  // file's mode, since only host permission bits decide whether it may run. The folder is
  // everything before the last backslash.
  void writeFile(const std::string& winPath, const std::string& bytes, bool executable) {
    FileSystem& fs = system->fs();
    std::string folder = winPath.substr(0, winPath.rfind('\\'));
    ASSERT_TRUE(fs.forceDirectories(folder));
    File f = fs.create(winPath);
    ASSERT_TRUE(f);
    f.write(bytes.data(), bytes.size());
    f.close();
    ::chmod(host(winPath).c_str(), executable ? 0755 : 0644);
  }

  std::string readHost(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // A reference into the fixture's shell, valid as long as the fixture lives.
  ProgramStarter& starter;
};

TEST_F(ProgramStarterTest, RegeditIsTheBuiltInImporter) {
  writeFile("C:\\temp\\vtu.reg",
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\vq\\Demo]\r\n\"Path\"=\"C:\\\\Demo\"\r\n", false);
  writeFile("C:\\temp\\junk.reg", "not a registry file\r\n", false);
  struct Case {
    std::string line;
    std::string workingDir;
    bool started;
    bool imported;
    bool silent;
  };
  // started=true with imported=false (missing.reg, junk.reg) means regedit was recognised but read
  // nothing. An export (/e) or a bare "regedit" is not a start at all. "vtu.reg" resolves against
  // the working folder C:\temp.
  const Case cases[] = {
      {"regedit /s C:\\temp\\vtu.reg", "", true, true, true},
      {"C:\\windows\\REGEDIT.EXE -S \"C:\\temp\\vtu.reg\"", "", true, true, true},
      {"regedit vtu.reg", "C:\\temp", true, true, false},
      {"regedit /s C:\\temp\\missing.reg", "", true, false, true},
      {"regedit /s C:\\temp\\junk.reg", "", true, false, true},
      {"regedit /e C:\\temp\\out.reg HKEY_LOCAL_MACHINE", "", false, false, false},
      {"regedit", "", false, false, false},
  };
  for (const Case& c : cases) {
    // Removing the key and saving before each case means the fresh registry below can only see
    // what this case imported.
    system->registry().deleteKey(RootKey::LocalMachine, "Software\\vq\\Demo");
    system->registry().save();
    EXPECT_EQ(starter.start(c.line, c.workingDir), c.started) << c.line;
    const StartedProgram& rec = starter.history().back();
    EXPECT_EQ(rec.kind, c.started ? StartedProgram::Kind::RegistryImport : StartedProgram::Kind::NotStarted)
        << c.line;
    EXPECT_EQ(rec.imported, c.imported) << c.line;
    // silent is checked only for a started import, since a NotStarted record is given no meaning
    // for it.
    if (c.started) {
      EXPECT_EQ(rec.silent, c.silent) << c.line;
    }
    // What was imported is saved: a fresh registry over the root reads it.
    Registry fresh(system->root().hostDir());
    EXPECT_EQ(fresh.readString(RootKey::LocalMachine, "Software\\vq\\Demo", "Path").has_value(), c.imported)
        << c.line;
  }
}

TEST_F(ProgramStarterTest, HostProgramRunsWithItsArgumentsAndTheRoot) {
  writeFile("C:\\Program Files\\Demo\\tool", kRecorder, true);
  // A value written but not yet saved reaches the program.
  system->registry().writeString(RootKey::LocalMachine, "Software\\vq\\Demo", "InstalledBy", "setup");
  ASSERT_TRUE(starter.start("\"C:\\Program Files\\Demo\\tool\" /silent \"two words\" C:\\x\\",
                            "C:\\Program Files\\Demo"));
  const StartedProgram& rec = starter.history().back();
  EXPECT_EQ(rec.kind, StartedProgram::Kind::HostProcess);
  EXPECT_EQ(rec.program, "C:\\Program Files\\Demo\\tool");
  ASSERT_GT(rec.pid, 0);
  // Waiting for the exit status of 0 first ensures the script has finished writing result.txt
  // before it is read.
  EXPECT_EQ(starter.wait(rec.pid), 0);
  std::filesystem::path folder = host("C:\\Program Files\\Demo");
  // Expected lines: the root's host folder, the working folder mapped to its host path, the three
  // arguments, and 1. The 1 shows that the value written but not saved was in system.reg when the
  // program read it.
  EXPECT_EQ(readHost(folder / "result.txt"), system->root().hostDir().string() + "\n" + folder.string() +
                                                 "\n[/silent]\n[two words]\n[C:\\x\\]\n1\n");
}

TEST_F(ProgramStarterTest, FindsProgramsAsWindowsDoes) {
  writeFile("C:\\app\\uninst.exe", kRecorder, true);
  writeFile("C:\\windows\\system32\\helper.exe", kRecorder, true);
  writeFile("C:\\work\\local.exe", kRecorder, true);
  struct Case {
    std::string line, workingDir, program;
  };
  const Case cases[] = {
      {"C:\\app\\uninst /silent", "", "C:\\app\\uninst.exe"},     // ".exe" is added to a name without one
      {"c:\\APP\\UNINST.EXE", "", "C:\\app\\uninst.exe"},         // names compare without regard to case
      {"helper.exe x", "", "C:\\windows\\system32\\helper.exe"},  // a bare name: the system folder
      {"helper", "", "C:\\windows\\system32\\helper.exe"},
      {"local.exe", "C:\\work", "C:\\work\\local.exe"},  // ... after the working folder
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(starter.start(c.line, c.workingDir)) << c.line;
    const StartedProgram& rec = starter.history().back();
    EXPECT_EQ(rec.program, c.program) << c.line;
    EXPECT_EQ(starter.wait(rec.pid), 0) << c.line;
  }
}

TEST_F(ProgramStarterTest, WhatCannotRunFailsSilently) {
  writeFile("C:\\app\\win.exe", std::string("MZ\x90\0\3\0\0\0", 8) + std::string(120, '\0'), true);
  writeFile("C:\\app\\noexec", kRecorder, false);
  writeFile("C:\\app\\readme.txt", "hello\r\n", false);
  const std::string lines[] = {
      "C:\\app\\missing.exe",
      "C:\\app\\win.exe",  // a Windows program has no host to run on
      "C:\\app\\noexec",   // not executable
      "C:\\app\\readme.txt",
      "Z:\\bin\\true",                  // no such drive in the root
      "/bin/true",                      // "\bin\true" on drive C:
      "C:\\..\\..\\..\\..\\bin\\true",  // ".." stops at the drive's root
      "\\\\.\\pipe\\x",
      "\"\" arg",
      "",
      std::string(ProgramStarter::kMaxCommandLine + 1, 'a'),
  };
  // substr(0, 60) keeps the failure message short for the over-long line.
  for (const std::string& line : lines) {
    EXPECT_FALSE(starter.start(line)) << line.substr(0, 60);
    EXPECT_EQ(starter.history().back().kind, StartedProgram::Kind::NotStarted) << line.substr(0, 60);
    // A refused start records pid -1, never a real process.
    EXPECT_EQ(starter.history().back().pid, -1);
  }
  // The fixture is fresh, so one record per refused line means each failure was recorded exactly
  // once.
  EXPECT_EQ(starter.history().size(), std::size(lines));
}

}  // namespace
}  // namespace platform
