// Media drives between processes: a run's medium is invisible to the other runs over the same
// root, and the letters of a run that ended without cleaning up (killed, crashed) are taken back.
#include "platform/fs/file_system.h"
#include "tools/testing/child.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;
using kittest::TempDir;
using kittest::writeFile;

// Another run over the same root: a child process that maps a medium, reports the letter, and
// then waits for the word to exit normally ('q') or to die without running any destructor ('k').
class OtherRun {
 public:
  OtherRun(const fs::path& rootDir, const fs::path& medium)
      : child_([rootDir, medium](kittest::ChildLine& line) {
          SystemRoot root = SystemRoot::open(rootDir);
          FileSystem files(root);
          std::string letter = files.mapMedium(medium);
          if (!line.send(letter.empty() ? '-' : letter[0])) ::_exit(2);
          if (line.receive() == 'k') ::_exit(0);  // as a killed run ends: nothing cleaned up
          return 0;
        }) {}
  ~OtherRun() { end('q'); }

  char letter() { return child_.receive(); }
  void end(char how) {
    child_.send(how);
    child_.wait();
  }

 private:
  kittest::Child child_;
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
  // The child's copy of the run goes away, as in a child that returns normally.
  ASSERT_EQ(kittest::runInChild([&] {
              files.reset();
              return 0;
            }),
            0);
  EXPECT_TRUE(files->isFile("D:\\inside.ini"));
  files.reset();
  std::error_code ec;
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_.dosDevicesDir() / "d:", ec)));
}

}  // namespace
}  // namespace platform
