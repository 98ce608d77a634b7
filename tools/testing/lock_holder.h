// A file held by another process, as a program that has it open and locked holds it: a child
// process takes an exclusive lock and keeps it until release() or the holder's end. Flock is the
// lock Windows programs' share modes are modelled with; Record is a POSIX record lock, the one a
// running wineserver holds on its lock file.
#pragma once

#include <fcntl.h>
#include <sys/file.h>

#include <filesystem>

#include "tools/testing/child.h"

namespace kittest {

class LockHolder {
 public:
  enum class Kind { Flock, Record };

  explicit LockHolder(const std::filesystem::path& file, Kind kind = Kind::Flock)
      : child_([file, kind](ChildLine& line) {
          bool ok = false;
          if (kind == Kind::Flock) {
            const int fd = ::open(file.c_str(), O_RDONLY);
            ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
          } else {
            const int fd = ::open(file.c_str(), O_RDWR);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            ok = fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0;
          }
          line.send(ok ? 'L' : 'E');
          line.receive();  // until released or the test ends
          return 0;
        }) {
    locked_ = child_.receive() == 'L';
  }

  bool locked() const { return locked_; }
  void release() {
    child_.wait();
    locked_ = false;
  }

 private:
  Child child_;
  bool locked_ = false;
};

}  // namespace kittest
