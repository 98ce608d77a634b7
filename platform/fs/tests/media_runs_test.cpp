// Media drives between processes: a run's medium is invisible to the other runs over the same
// root, and the letters of a run that ended without cleaning up (killed, crashed) are taken back.
#include "platform/fs/file_system.h"
#include "platform/fs/tests/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeFile;

// Another run over the same root: a child process that maps a medium, reports the letter, and
// then waits for the word to exit normally ('q') or to die without running any destructor ('k').
class OtherRun {
 public:
  OtherRun(const fs::path& rootDir, const fs::path& medium) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      char how = 'q';
      {
        SystemRoot root = SystemRoot::open(rootDir);
        FileSystem files(root);
        std::string letter = files.mapMedium(medium);
        char c = letter.empty() ? '-' : letter[0];
        if (::write(up[1], &c, 1) != 1) ::_exit(2);
        if (::read(down[0], &how, 1) != 1) how = 'q';
        if (how == 'k') ::_exit(0);  // as a killed run ends: nothing cleaned up
      }
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    from_ = up[0];
    to_ = down[1];
  }
  ~OtherRun() { end('q'); }

  char letter() {
    char c = 0;
    return ::read(from_, &c, 1) == 1 ? c : 0;
  }
  void end(char how) {
    if (pid_ <= 0) return;
    ::write(to_, &how, 1);
    ::close(to_);
    ::close(from_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int from_ = -1, to_ = -1;
};

class MediaRuns : public ::testing::Test {
 protected:
  MediaRuns() : root_(SystemRoot::create(tmp_ / "root", RootTemplate::modernNt())) {
    writeFile(tmp_ / "first" / "inside.ini", "[first]");
    writeFile(tmp_ / "second" / "setup.inf", "[second]");
  }
  TempDir tmp_;
  SystemRoot root_;
};

TEST_F(MediaRuns, AnotherRunsMediumIsNotADriveHere) {
  OtherRun other(root_.hostDir(), tmp_ / "first");
  ASSERT_EQ(other.letter(), 'D');
  EXPECT_TRUE(fs::is_symlink(root_.dosDevicesDir() / "d:"));  // the link is real, on the host

  FileSystem files(root_);
  EXPECT_FALSE(files.hasDrive('D'));
  EXPECT_FALSE(files.exists("D:\\inside.ini"));
  EXPECT_EQ(files.mapMedium(tmp_ / "second"), "E:\\");
  EXPECT_TRUE(files.isFile("E:\\setup.inf"));
  EXPECT_FALSE(files.isFile("E:\\inside.ini"));

  other.end('q');
  std::error_code ec;
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_.dosDevicesDir() / "d:", ec)));
  EXPECT_TRUE(files.isFile("E:\\setup.inf"));  // ours is untouched by the other run's end
}

TEST_F(MediaRuns, ALetterLeftByAKilledRunIsNoDriveAndIsTakenBack) {
  {
    OtherRun killed(root_.hostDir(), tmp_ / "first");
    ASSERT_EQ(killed.letter(), 'D');
    killed.end('k');
  }
  // The dead run's link is still there, and still leads to its medium...
  ASSERT_TRUE(fs::exists(root_.dosDevicesDir() / "d:"));
  FileSystem files(root_);
  // ...but it is no drive of this run.
  EXPECT_FALSE(files.hasDrive('D'));
  EXPECT_FALSE(files.exists("D:\\inside.ini"));
  // Mapping a medium clears what the dead run left and reuses its letter.
  ASSERT_EQ(files.mapMedium(tmp_ / "second"), "D:\\");
  EXPECT_TRUE(files.isFile("D:\\setup.inf"));
  EXPECT_FALSE(files.exists("D:\\inside.ini"));
}

TEST_F(MediaRuns, AForkedChildThatEndsLeavesTheRunsMediaAlone) {
  auto files = std::make_unique<FileSystem>(root_);
  ASSERT_EQ(files->mapMedium(tmp_ / "first"), "D:\\");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    files.reset();  // the child's copy of the run goes away, as in a child that returns normally
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(files->isFile("D:\\inside.ini"));
  files.reset();
  std::error_code ec;
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_.dosDevicesDir() / "d:", ec)));
}

}  // namespace
}  // namespace platform
