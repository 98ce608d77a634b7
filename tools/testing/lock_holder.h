// A file held by another process, as a program that has it open and locked holds it: a child
// process takes an exclusive flock and keeps it until release() or the holder's end.
#pragma once

#include <fcntl.h>
#include <sys/file.h>

#include <filesystem>

#include "tools/testing/child.h"

namespace kittest {

class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& file)
      : child_([file](ChildLine& line) {
          const int fd = ::open(file.c_str(), O_RDONLY);
          line.send(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'L' : 'E');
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
