// A piece of the test run in a child process (a fork of the test), as another program over the
// same files would be: a one-byte word each way lets the test and the child take turns.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <stdexcept>

namespace kittest {

// An exit status as the shell shows it: the exit code, or 128 + the signal that ended it.
inline int exitCodeOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int waitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return exitCodeOf(status);
}

// The child's side of the line to the test.
class ChildLine {
 public:
  ChildLine(int from, int to) : from_(from), to_(to) {}
  bool send(char word) const { return ::write(to_, &word, 1) == 1; }
  // The test's next word; 0 once the test has closed its side or gone away.
  char receive() const {
    char word = 0;
    return ::read(from_, &word, 1) == 1 ? word : 0;
  }

 private:
  int from_, to_;
};

class Child {
 public:
  // `body` runs in the child; what it returns is the child's exit code (2 when it throws). The
  // child ends with _exit: none of the test's destructors run in it.
  explicit Child(const std::function<int(ChildLine&)>& body) {
    int up[2], down[2];
    if (::pipe(up) != 0) throw std::runtime_error("pipe failed");
    if (::pipe(down) != 0) {
      ::close(up[0]), ::close(up[1]);
      throw std::runtime_error("pipe failed");
    }
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      int code = 2;
      try {
        ChildLine line(down[0], up[1]);
        code = body(line);
      } catch (...) {
      }
      ::_exit(code);
    }
    ::close(up[1]);
    ::close(down[0]);
    from_ = up[0];
    to_ = down[1];
  }
  // Closes the line, so a child waiting for a word ends, and reaps it.
  ~Child() { wait(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool send(char word) const { return to_ >= 0 && ::write(to_, &word, 1) == 1; }
  // The child's next word; 0 when it ended without one.
  char receive() const {
    char word = 0;
    return from_ >= 0 && ::read(from_, &word, 1) == 1 ? word : 0;
  }
  bool signal(int sig) const { return pid_ > 0 && ::kill(pid_, sig) == 0; }
  // Closes the line and waits for the end: the exit code, or 128 + the signal.
  int wait() {
    if (to_ >= 0) ::close(to_), to_ = -1;
    if (from_ >= 0) ::close(from_), from_ = -1;
    if (pid_ > 0) code_ = waitForExit(pid_), pid_ = -1;
    return code_;
  }

 private:
  pid_t pid_ = -1;
  int from_ = -1, to_ = -1;
  int code_ = -1;
};

// Runs `body` in a child process and waits for it: its exit code, 2 when it threw, 128 + the
// signal that ended it.
inline int runInChild(const std::function<int()>& body) {
  Child child([&](ChildLine&) { return body(); });
  return child.wait();
}

}  // namespace kittest
