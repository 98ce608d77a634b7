// Runs a program as a real process, with no shell in between: its arguments as given, standard
// input from a string, standard output and error captured, and its exit status. Every run is
// bounded in time: a program still running at the deadline is ended (SIGTERM, then SIGKILL).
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
#include <utility>
#include <vector>

#include "tools/testing/files.h"

extern char** environ;

namespace kittest {

struct RunOptions {
  std::string input;                     // standard input; closed once written
  std::vector<std::string> environment;  // NAME=value, over the test's own environment
  bool onlyThisEnvironment = false;      // the program sees `environment` and nothing else
  bool mergeOutput = false;              // standard error into `out` as well, in order
  std::chrono::milliseconds timeout{std::chrono::minutes(5)};
  std::function<void()> between;  // called again and again while the program runs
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
    if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    searchPath.remove_prefix(colon + 1);
  }
}

// A tool on this machine's PATH, for tests that skip without it.
inline std::optional<std::filesystem::path> findTool(std::string_view name) {
  const char* path = std::getenv("PATH");
  return findProgram(name, path ? path : "/usr/bin:/bin");
}

namespace detail {

// The environment of the child: the test's own with `extra` over it, or `extra` alone.
inline std::vector<std::string> childEnvironment(const RunOptions& o) {
  std::vector<std::string> env;
  if (!o.onlyThisEnvironment)
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  for (const std::string& set : o.environment) {
    const std::string name = set.substr(0, set.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
    env.push_back(set);
  }
  return env;
}

inline std::string searchPathOf(const std::vector<std::string>& env) {
  for (const std::string& e : env)
    if (e.rfind("PATH=", 0) == 0) return e.substr(5);
  return "/usr/bin:/bin";
}

inline bool endedBy(pid_t pid, int& status, std::chrono::milliseconds within) {
  const auto until = std::chrono::steady_clock::now() + within;
  do {
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    ::usleep(10000);
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

constexpr std::size_t kMaxCaptured = 64u << 20;  // a runaway program does not fill the memory

}  // namespace detail

inline ProcessResult run(const std::vector<std::string>& argv, const RunOptions& options = {}) {
  ProcessResult r;
  if (argv.empty()) return r;
  const std::vector<std::string> envText = detail::childEnvironment(options);
  const std::optional<std::filesystem::path> program = findProgram(argv[0], detail::searchPathOf(envText));
  if (!program) return r;

  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return r;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]), ::close(in[1]);
    return r;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, options.mergeOutput ? out[1] : err[1], 2);
  std::vector<std::string> argText = argv;
  std::vector<char*> args, envp;
  for (std::string& a : argText) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<std::string> envCopy = envText;
  for (std::string& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const bool started =
      ::posix_spawn(&pid, program->c_str(), &actions, nullptr, args.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]), ::close(out[1]), ::close(err[1]);
  if (!started) {
    ::close(in[1]), ::close(out[0]), ::close(err[0]);
    return r;
  }

  // A program that ignores its input must not stop the run: the write end never blocks, and a
  // program that ends before reading it all is no signal to the test.
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  const auto oldPipeAction = ::signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  int inFd = in[1];
  if (options.input.empty()) ::close(inFd), inFd = -1;
  int outFd = out[0], errFd = err[0];
  auto drain = [](int& fd, std::string& into) {
    char buf[65536];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      if (into.size() < detail::kMaxCaptured)
        into.append(buf, std::min<std::size_t>(n, detail::kMaxCaptured - into.size()));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      ::close(fd);
      fd = -1;
    }
  };
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  int status = 0;
  bool ended = false;
  while (!ended) {
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
    const int waitMs = options.between ? 0 : 20;
    if (::poll(fds, 3, waitMs) > 0) {
      if (fds[0].revents) drain(outFd, r.out);
      if (fds[1].revents) drain(errFd, r.err);
      if (fds[2].revents) {
        const ssize_t n = ::write(inFd, options.input.data() + written, options.input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size()) {
          ::close(inFd);
          inFd = -1;
        }
      }
    }
    if (options.between) options.between();
    // The program has ended once its output is closed and it can be reaped.
    if (::waitpid(pid, &status, WNOHANG) == pid) ended = true;
    if (!ended && std::chrono::steady_clock::now() > deadline) {
      r.timedOut = true;
      ::kill(pid, SIGTERM);
      if (!detail::endedBy(pid, status, std::chrono::seconds(1))) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
      }
      ended = true;
    }
  }
  // What is still in the pipes; a program it left behind holding them open does not keep the
  // test waiting.
  for (auto [fd, into] : {std::pair{outFd, &r.out}, std::pair{errFd, &r.err}}) {
    if (fd < 0) continue;
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
      if (into->size() < detail::kMaxCaptured)
        into->append(buf, std::min<std::size_t>(n, detail::kMaxCaptured - into->size()));
    ::close(fd);
  }
  if (inFd >= 0) ::close(inFd);
  ::signal(SIGPIPE, oldPipeAction);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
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
