// Programs run as real processes, with no shell in between: their arguments as given, standard
// input from a string, standard output and error captured, and their exit status. Every run is
// bounded in time: a program still running at its deadline is ended (SIGTERM, then SIGKILL).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/testing/files.h"

extern char** environ;

namespace kittest {

struct RunOptions {
  std::string input;                     // standard input; closed once written
  std::vector<std::string> environment;  // NAME=value, over the test's own environment
  std::vector<std::string> without;      // names taken out of the test's own environment
  bool onlyThisEnvironment = false;      // the program sees `environment` and nothing else
  bool mergeOutput = false;              // standard error into `out` as well, in order
  std::filesystem::path outputFile;      // standard output and error into this file (/dev/null: away)
  std::filesystem::path workDir;         // where the program starts; the test's own folder if empty
  std::chrono::milliseconds timeout{std::chrono::minutes(5)};
  std::function<void()> between;  // called again and again while run() waits
};

struct ProcessResult {
  int exitCode = -1;  // 128 + signal when a signal ended it; -1 when it did not start
  std::string out, err;
  bool timedOut = false;  // ended at the deadline
};

// Where a program named without a folder is found along `searchPath` (a PATH value).
inline std::optional<std::filesystem::path> findProgram(std::string_view name, std::string_view searchPath) {
  if (name.find('/') != std::string_view::npos) return std::filesystem::path(name);
  while (true) {
    const std::size_t colon = searchPath.find(':');
    std::string dir(searchPath.substr(0, colon));
    if (dir.empty()) dir = ".";
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    std::error_code ec;
    if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate, ec))
      return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    searchPath.remove_prefix(colon + 1);
  }
}

// A tool on this machine's PATH, for tests that skip without it.
inline std::optional<std::filesystem::path> findTool(std::string_view name) {
  const char* path = std::getenv("PATH");
  return findProgram(name, path ? path : "/usr/bin:/bin");
}

// A program running beside the test (a server the test talks to, or one run() waits for). What
// it writes is collected by poll(); the destructor ends it if it still runs.
class Process {
 public:
  explicit Process(const std::vector<std::string>& argv, const RunOptions& options = {})
      : input_(options.input), deadline_(std::chrono::steady_clock::now() + options.timeout) {
    if (argv.empty()) return;
    std::vector<std::string> env = environmentFor(options);
    const std::optional<std::filesystem::path> program = findProgram(argv[0], searchPathOf(env));
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if (!program || ::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
        if (fd >= 0) ::close(fd);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    if (!options.outputFile.empty()) {
      posix_spawn_file_actions_addopen(&actions, 1, options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
      posix_spawn_file_actions_adddup2(&actions, options.mergeOutput ? out[1] : err[1], 2);
    }
    if (!options.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());
    std::vector<std::string> argText = argv;
    std::vector<char*> args, envp;
    for (std::string& a : argText) args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, program->c_str(), &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]), ::close(out[1]), ::close(err[1]);
    in_ = in[1], out_ = out[0], err_ = err[0];
    // A program that reads no input must not stop the test: the write end never blocks.
    for (int fd : {in_, out_, err_}) ::fcntl(fd, F_SETFL, O_NONBLOCK);
    if (pid_ <= 0 || input_.empty()) closeFd(in_);
  }
  ~Process() {
    stop();
    for (int* fd : {&in_, &out_, &err_}) closeFd(*fd);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const std::string& output() const { return result_.out; }
  const std::string& errors() const { return result_.err; }

  // Passes on input and collects output for up to `waitMs`; true while the program runs.
  bool poll(int waitMs) {
    pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {in_, POLLOUT, 0}};
    if (out_ < 0 && err_ < 0 && in_ < 0) {
      if (running() && waitMs > 0) ::usleep(static_cast<useconds_t>(waitMs) * 1000);  // nothing to read
    } else if (::poll(fds, 3, std::max(waitMs, 0)) > 0) {
      if (fds[0].revents) drain(out_, result_.out);
      if (fds[1].revents) drain(err_, result_.err);
      if (fds[2].revents) feed();
    }
    if (running() && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended();
    return running();
  }

  // Waits for the end, at most until the deadline of the options, calling `between` meanwhile.
  ProcessResult wait(const std::function<void()>& between = nullptr) {
    while (poll(between ? 0 : 20)) {
      if (between) between();
      if (std::chrono::steady_clock::now() > deadline_) {
        result_.timedOut = true;
        stop();
      }
    }
    return result_;
  }

  // SIGTERM, then SIGKILL if it does not end within a second.
  void stop() {
    if (!running()) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) return ended();
      ::usleep(10000);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
    ended();
  }

 private:
  static constexpr std::size_t kMaxCaptured = 64u << 20;  // a runaway program does not fill the memory

  static std::vector<std::string> environmentFor(const RunOptions& o) {
    std::vector<std::string> env;
    if (!o.onlyThisEnvironment)
      for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    for (const std::string& name : o.without)
      std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
    for (const std::string& set : o.environment) {
      const std::string name = set.substr(0, set.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
      env.push_back(set);
    }
    return env;
  }
  static std::string searchPathOf(const std::vector<std::string>& env) {
    for (const std::string& e : env)
      if (e.rfind("PATH=", 0) == 0) return e.substr(5);
    return "/usr/bin:/bin";
  }
  static void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  bool running() const { return pid_ > 0 && !exited_; }
  void ended() {
    exited_ = true;
    result_.exitCode = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    // What is still in the pipes; a program it left behind holding them open keeps no one waiting.
    while (out_ >= 0) drain(out_, result_.out, true);
    while (err_ >= 0) drain(err_, result_.err, true);
    closeFd(in_);
  }
  void drain(int& fd, std::string& into, bool toTheEnd = false) {
    char buf[65536];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, std::min<std::size_t>(n, kMaxCaptured - std::min(kMaxCaptured, into.size())));
      if (toTheEnd && into.size() >= kMaxCaptured) closeFd(fd);
    } else if (n == 0 || toTheEnd || (errno != EINTR && errno != EAGAIN)) {
      closeFd(fd);
    }
  }
  void feed() {
    // MSG_NOSIGNAL is for sockets; a closed pipe is noticed as EPIPE with SIGPIPE held back here.
    sigset_t pipeSignal, old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    const ssize_t n = ::write(in_, input_.data() + written_, input_.size() - written_);
    const int writeError = errno;
    if (n < 0 && writeError == EPIPE) {
      timespec none{};
      sigtimedwait(&pipeSignal, nullptr, &none);  // the pending SIGPIPE, taken away
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (n > 0) written_ += static_cast<std::size_t>(n);
    if ((n < 0 && writeError != EAGAIN && writeError != EINTR) || written_ == input_.size()) closeFd(in_);
  }

  std::string input_;
  std::size_t written_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  int status_ = 0;
  bool exited_ = false;
  ProcessResult result_;
};

// The words of a command line written out for reading, split at spaces: a test's shorthand for an
// argument vector whose arguments hold no space (nothing is quoted or expanded).
inline std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find(' ', start), line.size());
    out.emplace_back(line.substr(start, end - start));
    at = end;
  }
  return out;
}

// Runs a program to its end (or its deadline).
inline ProcessResult run(const std::vector<std::string>& argv, const RunOptions& options = {}) {
  Process p(argv, options);
  if (!p.started()) return {};
  return p.wait(options.between);
}

// The same with the program apart from its arguments.
inline ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                                const RunOptions& options = {}) {
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, options);
}

// The earlier form, whose third argument was a folder for the captured output (no longer needed).
inline ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                                const std::filesystem::path& /*scratch*/) {
  return runProcess(program, args, RunOptions{});
}

}  // namespace kittest
