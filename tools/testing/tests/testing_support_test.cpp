// The shared test helpers: a helper that quietly does less than it says would let the tests that
// stand on it pass for the wrong reason.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>

#include "tools/testing/child.h"
#include "tools/testing/files.h"
#include "tools/testing/lock_holder.h"
#include "tools/testing/process.h"
#include "tools/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kittest::ProcessResult;
using kittest::RunOptions;
using kittest::TempDir;

TEST(TestingTempDir, EachIsNewAndGoesWithEverythingInItButNotWhatItsLinksLeadTo) {
  TempDir outside("outside");
  kittest::writeFile(outside / "keep.txt", "keep");
  fs::path gone;
  std::set<fs::path> seen;
  {
    // Same tag, different folders: mkdtemp fills the XXXXXX part anew each time.
    TempDir a("tag"), b("tag");
    ASSERT_TRUE(fs::is_directory(a.path()));
    EXPECT_NE(a.path(), b.path());
    EXPECT_TRUE(fs::is_empty(a.path()));
    EXPECT_EQ(a.path().filename().string().rfind("tag-", 0), 0u);
    // What a test leaves read-only, and a link out of the folder.
    kittest::writeFile(a / "ro/sub/file", "x");
    // From the file up to `ro` nothing keeps owner write, so these entries can be unlinked only
    // after TempDir adds owner permissions; remove_all must then take the link itself, not the
    // contents of `outside`.
    fs::permissions(a / "ro/sub/file", fs::perms::owner_read);
    fs::permissions(a / "ro/sub", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(a / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directory_symlink(outside.path(), a / "link");
    gone = a.path();
  }
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_EQ(kittest::readFile(outside / "keep.txt"), "keep");
  EXPECT_EQ(fs::status(outside / "keep.txt").permissions() & fs::perms::owner_write, fs::perms::owner_write);
}

TEST(TestingTempDir, MovedFolderIsRemovedOnceByItsNewOwner) {
  fs::path p;
  {
    TempDir moved = [] { return TempDir("moved"); }();
    p = moved.path();
    TempDir other("other");
    const fs::path otherPath = other.path();
    // Move assignment first removes `other`'s own folder, then takes the path; `moved` keeps an
    // empty path, so its destructor removes nothing.
    other = std::move(moved);
    EXPECT_FALSE(fs::exists(otherPath));
    EXPECT_EQ(other.path(), p);
    EXPECT_TRUE(fs::exists(p));
  }
  EXPECT_FALSE(fs::exists(p));
}

TEST(TestingTempDir, AKeptFolderStays) {
  fs::path kept;
  {
    TempDir dir("kept");
    kittest::writeFile(dir / "result.txt", "look at me");
    dir.keep();
    kept = dir.path();
  }
  EXPECT_EQ(kittest::readFile(kept / "result.txt"), "look at me");
  // keep() turns off the destructor's removal, so the test clears the folder itself.
  fs::remove_all(kept);
}

TEST(TestingFiles, WriteMakesTheFoldersAndKeepsEveryByteAndAFailedWriteThrows) {
  TempDir dir;
  // The explicit length keeps the NUL byte; from the literal alone the string would end after "a".
  const std::string bytes("a\0b\r\n\xff", 6);
  kittest::writeFile(dir / "x/y/z.bin", bytes);
  EXPECT_EQ(kittest::readFile(dir / "x/y/z.bin"), bytes);
  // The stream is opened with trunc, so nothing of the earlier six bytes is left.
  kittest::writeFile(dir / "x/y/z.bin", "short");
  EXPECT_EQ(kittest::readFile(dir / "x/y/z.bin"), "short");
  EXPECT_EQ(kittest::readFile(dir / "missing"), "");
  // The parent is a regular file, so create_directories throws before any stream opens.
  EXPECT_THROW(kittest::writeFile(dir / "x/y/z.bin/under-a-file", "x"), std::exception);
}

TEST(TestingRun, ArgumentsInputOutputAndExitCode) {
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    RunOptions options;
    int exitCode;
    std::string out, err;
  };
  // cat cannot take this much before writing, so the case passes only if run() feeds input and
  // drains output in turns.
  const std::string big(3 << 20, 'z');  // more than a pipe holds, both ways
  // In the printf case the shell-looking arguments come back unchanged, since no shell reads them.
  const Case cases[] = {
      {"no shell reads the arguments",
       {"printf", "%s|", "$HOME", "a b", "`x`;'"},
       {},
       0,
       "$HOME|a b|`x`;'|",
       ""},
      {"input reaches the program", {"cat"}, {.input = "line 1\nline 2"}, 0, "line 1\nline 2", ""},
      {"a large input and output", {"cat"}, {.input = big}, 0, big, ""},
      {"a program that reads no input", {"true"}, {.input = big}, 0, "", ""},
      {"errors apart", {"sh", "-c", "echo out; echo err >&2; exit 3"}, {}, 3, "out\n", "err\n"},
      {"errors merged", {"sh", "-c", "echo out; echo err >&2"}, {.mergeOutput = true}, 0, "out\nerr\n", ""},
      {"environment added", {"sh", "-c", "echo \"$KIT_A\""}, {.environment = {"KIT_A=1"}}, 0, "1\n", ""},
      {"environment without",
       {"sh", "-c", "echo \"${HOME-unset}\""},
       {.environment = {"KIT_A=1"}, .without = {"HOME"}},
       0,
       "unset\n",
       ""},
      {"environment alone",
       {"/usr/bin/env"},
       {.environment = {"KIT_A=1", "KIT_B=2"}, .onlyThisEnvironment = true},
       0,
       "KIT_A=1\nKIT_B=2\n",
       ""},
      {"in a folder", {"pwd"}, {.workDir = "/usr"}, 0, "/usr\n", ""},
      {"output discarded", {"sh", "-c", "echo out; echo err >&2"}, {.outputFile = "/dev/null"}, 0, "", ""},
      {"a signal", {"sh", "-c", "kill -9 $$"}, {}, 128 + SIGKILL, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessResult r = kittest::run(c.argv, c.options);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_TRUE(r.out == c.out) << r.out.size() << " bytes: " << r.out.substr(0, 80);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(r.timedOut);
  }
}

TEST(TestingRun, ProgramPastItsDeadlineIsEndedAndAMissingOneNeverStarts) {
  // exec puts sleep in the shell's place, so the SIGTERM at the deadline ends it directly; what it
  // printed earlier is kept.
  ProcessResult slow = kittest::run({"sh", "-c", "echo started; exec sleep 60"}, {.timeout = 300ms});
  EXPECT_TRUE(slow.timedOut);
  EXPECT_EQ(slow.exitCode, 128 + SIGTERM);
  EXPECT_EQ(slow.out, "started\n");

  // A program that ignores SIGTERM is killed.
  ProcessResult stubborn =
      kittest::run({"sh", "-c", "trap '' TERM; while :; do sleep 1; done"}, {.timeout = 200ms});
  // stop() polls for about a second (100 times 10 ms) before it sends SIGKILL.
  EXPECT_TRUE(stubborn.timedOut);
  EXPECT_EQ(stubborn.exitCode, 128 + SIGKILL);

  ProcessResult missing = kittest::run({"kit-no-such-program"});
  // Nothing is found along PATH, so nothing is spawned and run() returns a default result.
  EXPECT_EQ(missing.exitCode, -1);
  EXPECT_FALSE(kittest::findTool("kit-no-such-program"));
  EXPECT_TRUE(kittest::findTool("sh"));
}

TEST(TestingRun, OutputIntoAFile) {
  TempDir dir;
  // Both streams go to the file the child opens, so nothing is captured.
  ProcessResult r = kittest::run({"sh", "-c", "echo out; echo err >&2"}, {.outputFile = dir / "log"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(kittest::readFile(dir / "log"), "out\nerr\n");
}

TEST(TestingRun, WordsSplitAtSpacesOnly) {
  // Quotes mean nothing here, so 'a b' splits in two; runs of spaces give no empty words.
  EXPECT_EQ(kittest::words("  snmpget -v1  -c 'a b' x=1 "),
            (std::vector<std::string>{"snmpget", "-v1", "-c", "'a", "b'", "x=1"}));
  EXPECT_EQ(kittest::words(""), std::vector<std::string>{});
}

TEST(TestingRun, BetweenIsCalledWhileTheProgramRuns) {
  int calls = 0;
  ProcessResult r = kittest::run({"sleep", "0.2"}, {.between = [&] { ++calls; }});
  EXPECT_EQ(r.exitCode, 0);
  // With `between` set, wait() polls without delay and calls it each round, so a 0.2 s sleep gives
  // many calls.
  EXPECT_GT(calls, 1);
}

TEST(TestingRun, ProgramBesideTheTestRunsUntilStopped) {
  kittest::Process server({"sh", "-c", "echo ready; read line; echo \"got $line\"; exec sleep 60"},
                          {.input = "asked\n"});
  ASSERT_TRUE(server.started());
  // Bounded: a server that never answers fails the test instead of hanging it.
  for (int i = 0; i < 500 && server.output().find("got") == std::string::npos; ++i)
    ASSERT_TRUE(server.poll(10));
  EXPECT_EQ(server.output(), "ready\ngot asked\n");
  EXPECT_TRUE(server.poll(0));
  server.stop();
  // stop() reaped the program, so poll() reports the end and wait() returns at once with the
  // recorded status.
  EXPECT_FALSE(server.poll(0));
  EXPECT_EQ(server.wait().exitCode, 128 + SIGTERM);
}

TEST(TestingChild, WordsBothWaysAndHowItEnded) {
  kittest::Child child([](kittest::ChildLine& line) {
    line.send('r');
    const char word = line.receive();
    line.send(static_cast<char>(word + 1));
    return line.receive() == 0 ? 7 : 8;  // 0: the test closed its side
  });
  // 'r' from the child, 'a' from the test, 'b' back; wait() then closes the test's side, so the
  // child's last receive gets 0 and it exits with 7.
  EXPECT_EQ(child.receive(), 'r');
  EXPECT_TRUE(child.send('a'));
  EXPECT_EQ(child.receive(), 'b');
  EXPECT_EQ(child.wait(), 7);
  EXPECT_EQ(child.receive(), 0);

  struct Case {
    const char* what;
    std::function<int()> body;
    int exitCode;
  };
  // raise(SIGKILL) ends the child before returning; a throw is caught in the child and leaves the
  // default code 2.
  const Case cases[] = {
      {"returned", [] { return 5; }, 5},
      {"threw", []() -> int { throw std::runtime_error("x"); }, 2},
      {"killed", [] { return ::raise(SIGKILL); }, 128 + SIGKILL},
  };
  for (const Case& c : cases) EXPECT_EQ(kittest::runInChild(c.body), c.exitCode) << c.what;
}

TEST(TestingChild, SignalEndsAChildThatWaitsForever) {
  kittest::Child child([](kittest::ChildLine& line) {
    line.send('w');
    // pause() returns only for a caught signal, so the child never ends by itself; closing the
    // line would not wake it.
    for (;;) ::pause();
    return 0;
  });
  ASSERT_EQ(child.receive(), 'w');
  child.signal(SIGKILL);
  EXPECT_EQ(child.wait(), 128 + SIGKILL);
}

TEST(TestingLockHolder, HoldsTheLockUntilReleased) {
  TempDir dir;
  kittest::writeFile(dir / "held", "x");
  // Each try opens its own descriptor, which the holder child's flock blocks; a lock taken here
  // goes with the close.
  auto tryLock = [&] {
    const int fd = ::open((dir / "held").c_str(), O_RDONLY);
    const bool got = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return got;
  };
  kittest::LockHolder holder(dir / "held");
  ASSERT_TRUE(holder.locked());
  EXPECT_FALSE(tryLock());
  holder.release();
  EXPECT_FALSE(holder.locked());
  EXPECT_TRUE(tryLock());

  // open fails in the child for a missing file, so it answers 'E'.
  kittest::LockHolder missing(dir / "missing");
  EXPECT_FALSE(missing.locked());
}

}  // namespace
