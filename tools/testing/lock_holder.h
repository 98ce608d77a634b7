// A file or folder held by another process, as a program that has it open and locked holds it: a
// child process takes an exclusive lock and keeps it until release() or the holder's end. The
// lock is an flock (as programs on this platform and the registry's root lock take it) or a
// POSIX record lock over the whole file (as a running wineserver holds its "lock" file).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace kittest {

class LockHolder {
 public:
  enum class Kind { Flock, Record };

  explicit LockHolder(const std::filesystem::path& file, Kind kind = Kind::Flock) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      bool ok = false;
      if (kind == Kind::Flock) {
        int fd = ::open(file.c_str(), O_RDONLY);
        ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      } else {
        int fd = ::open(file.c_str(), O_RDWR);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        ok = fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0;
      }
      char answer = ok ? 'L' : 'E';
      (void)!::write(up[1], &answer, 1);
      char c;
      (void)!::read(down[0], &c, 1);  // until released or the parent ends
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    release_ = down[1];
    char c = 0;
    locked_ = ::read(up[0], &c, 1) == 1 && c == 'L';
    ::close(up[0]);
  }
  ~LockHolder() { release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool locked() const { return locked_; }
  void release() {
    if (pid_ <= 0) return;
    ::close(release_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    locked_ = false;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

}  // namespace kittest
