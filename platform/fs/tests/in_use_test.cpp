// Locks held by another process, as a running program or an open editor holds them.
#include "platform/fs/file_system.h"
#include "tools/testing/child.h"
#include "tools/testing/files.h"
#include "tools/testing/process.h"
#include "tools/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace platform {
namespace {

namespace fs = std::filesystem;
using kittest::TempDir;

enum class LockKind { FcntlWrite, FcntlRead, FcntlRange, OfdWrite, FlockExclusive, FlockShared };

// A child process that takes a lock on a file, reports it and releases it when told to.
class LockHolder {
 public:
  LockHolder(const fs::path& file, LockKind kind)
      : child_([file, kind](kittest::ChildLine& line) {
          int fd = -1;
          line.send(lockAndReport(file, kind, fd) ? 'L' : 'E');
          line.receive();  // "release"
          unlock(fd, kind);
          line.send('U');
          line.receive();  // "exit", or the test went away
          return 0;
        }) {}

  char awaitReport() { return child_.receive(); }
  char release() {
    child_.send('r');
    return awaitReport();
  }

 private:
  static bool lockAndReport(const fs::path& file, LockKind kind, int& fd) {
    bool readOnly = kind == LockKind::FcntlRead || kind == LockKind::FlockShared;
    fd = ::open(file.c_str(), readOnly ? O_RDONLY : O_RDWR);
    if (fd < 0) return false;
    struct flock fl {};
    fl.l_whence = SEEK_SET;
    switch (kind) {
      case LockKind::FcntlWrite:
        fl.l_type = F_WRLCK;
        return ::fcntl(fd, F_SETLK, &fl) == 0;
      case LockKind::FcntlRead:
        fl.l_type = F_RDLCK;
        return ::fcntl(fd, F_SETLK, &fl) == 0;
      case LockKind::FcntlRange:  // a few bytes in the middle only
        fl.l_type = F_WRLCK;
        fl.l_start = 100;
        fl.l_len = 10;
        return ::fcntl(fd, F_SETLK, &fl) == 0;
      case LockKind::OfdWrite:
        fl.l_type = F_WRLCK;
        return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
      case LockKind::FlockExclusive:
        return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      case LockKind::FlockShared:
        return ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    }
    return false;
  }
  static void unlock(int fd, LockKind kind) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    if (kind == LockKind::FlockExclusive || kind == LockKind::FlockShared) {
      ::flock(fd, LOCK_UN);
    } else {
      ::fcntl(fd, kind == LockKind::OfdWrite ? F_OFD_SETLK : F_SETLK, &fl);
    }
    // The descriptor stays open: an open file without a lock is not in use.
  }

  kittest::Child child_;
};

TEST(InUse, LockOfAnotherProcessMakesTheFileInUseUntilReleased) {
  const std::vector<std::pair<LockKind, const char*>> kinds = {
      {LockKind::FcntlWrite, "fcntl write lock"},      {LockKind::FcntlRead, "fcntl read lock"},
      {LockKind::FcntlRange, "fcntl lock on a range"}, {LockKind::OfdWrite, "OFD lock"},
      {LockKind::FlockExclusive, "exclusive flock"},   {LockKind::FlockShared, "shared flock"},
  };
  for (const auto& [kind, label] : kinds) {
    SCOPED_TRACE(label);
    TempDir tmp;
    SystemRoot root = SystemRoot::create(tmp / "root", RootTemplate::nt4());
    FileSystem files(root);
    kittest::writeFile(*files.toHost("C:\\windows\\system32\\shared.dll"), std::string(200, 'x'));
    const char* path = "C:\\WINDOWS\\System32\\SHARED.DLL";
    ASSERT_FALSE(files.isInUse(path));

    LockHolder holder(*files.toHost(path), kind);
    ASSERT_EQ(holder.awaitReport(), 'L');
    EXPECT_TRUE(files.isInUse(path));
    // What the installer does to find out: an open for writing fails.
    EXPECT_FALSE(files.open(path, Access::Write, Share::ReadWrite, Disposition::OpenExisting));
    EXPECT_FALSE(files.deleteFile(path));
    // Reading stays possible, and the check itself leaves the other process's lock alone.
    EXPECT_TRUE(files.openRead(path, Share::ReadWrite));
    EXPECT_TRUE(files.isInUse(path));

    ASSERT_EQ(holder.release(), 'U');
    EXPECT_FALSE(files.isInUse(path));
    File w = files.open(path, Access::Write, Share::ReadWrite, Disposition::OpenExisting);
    EXPECT_TRUE(w);
  }
}

TEST(InUse, RunningProgramIsInUse) {
  TempDir tmp;
  SystemRoot root = SystemRoot::create(tmp / "root", RootTemplate::nt4());
  FileSystem files(root);
  fs::path exe = *files.toHost("C:\\windows\\sleeper");
  fs::copy_file("/bin/sleep", exe);
  fs::permissions(exe, fs::perms::owner_all);
  // Started once the program runs from the file (a failed exec is no start).
  kittest::Process sleeper({exe.string(), "60"});
  ASSERT_TRUE(sleeper.started());
  EXPECT_TRUE(files.isInUse("C:\\windows\\SLEEPER"));
  EXPECT_FALSE(
      files.open("C:\\windows\\sleeper", Access::Write, Share::ReadWrite, Disposition::OpenExisting));
  sleeper.stop();
  EXPECT_FALSE(files.isInUse("C:\\windows\\sleeper"));
}

TEST(InUse, DenyWriteOpenIsSeenByAnotherProcess) {
  TempDir tmp;
  SystemRoot root = SystemRoot::create(tmp / "root", RootTemplate::nt4());
  FileSystem files(root);
  kittest::writeFile(*files.toHost("C:\\held.exe"), "MZ");
  File held = files.openRead("C:\\held.exe", Share::Read);
  ASSERT_TRUE(held);

  // A second program over the same root, with no knowledge of our opens, sees the file in use.
  auto askChild = [&] {
    return kittest::runInChild([&] {
             SystemRoot other = SystemRoot::open(tmp / "root");
             FileSystem otherFiles(other);
             return otherFiles.isInUse("C:\\held.exe") ? 1 : 0;
           }) == 1;
  };
  EXPECT_TRUE(askChild());
  held.close();
  EXPECT_FALSE(askChild());
}

}  // namespace
}  // namespace platform
