// Wine as the peer of a test: commands in one prefix of the test's own (never ~/.wine), with
// Wine's debugging output off, the Mono and Gecko installers not offered, and TMPDIR and HOME
// inside the test's folder (the server's socket and the profile's links to the home folder stay
// there). Every command is bounded in time and followed by the wait for the prefix's wineserver,
// which writes the hives when it ends, so the kit may read and save them afterwards.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/testing/process.h"

namespace kittest {

// Why Wine cannot serve as a peer here; empty when it can.
inline std::string wineMissing() {
  for (const char* tool : {"wine", "wineboot", "wineserver", "timeout"}) {
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return std::string(tool) + " is not installed";
  }
  return {};
}

class WinePrefix {
 public:
  // `prefix` need not exist yet; `scratch` holds the captured output, TMPDIR and HOME.
  WinePrefix(std::filesystem::path prefix, std::filesystem::path scratch)
      : prefix_(std::move(prefix)), scratch_(std::move(scratch)) {
    std::filesystem::create_directories(scratch_ / "tmp");
    std::filesystem::create_directories(scratch_ / "home");
  }
  ~WinePrefix() { run({"wineserver", "-k"}, 30); }
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;

  const std::filesystem::path& path() const { return prefix_; }

  // Runs a Wine program ("wine", "wineboot" ...) with its arguments, passed as they are (no
  // shell), then waits for the server. The command's exit status and output.
  ProcessResult wine(const std::vector<std::string>& command, int seconds = 180) {
    ProcessResult r = run(command, seconds);
    if (run({"wineserver", "-w"}, seconds).exitCode != 0) run({"wineserver", "-k"}, 30);
    return r;
  }

 private:
  ProcessResult run(const std::vector<std::string>& command, int seconds) {
    std::vector<std::string> argvText{"timeout", std::to_string(seconds)};
    argvText.insert(argvText.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
      std::string_view v(*e);
      bool replaced = false;
      for (const char* name : {"WINEPREFIX=", "WINEDEBUG=", "WINEDLLOVERRIDES=", "TMPDIR=", "HOME=",
                               "DISPLAY=", "WAYLAND_DISPLAY=", "LC_ALL=", "APKIT_ROOT="})
        replaced = replaced || v.starts_with(name);
      if (!replaced) envText.emplace_back(v);
    }
    envText.push_back("WINEPREFIX=" + prefix_.string());
    envText.push_back("WINEDEBUG=-all");
    envText.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");
    envText.push_back("TMPDIR=" + (scratch_ / "tmp").string());
    envText.push_back("HOME=" + (scratch_ / "home").string());
    envText.push_back("LC_ALL=C.UTF-8");
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::filesystem::path outFile = scratch_ / ".wine-stdout", errFile = scratch_ / ".wine-stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ProcessResult r;
    if (::posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), envp.data()) == 0) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = readWhole(outFile);
    r.err = readWhole(errFile);
    return r;
  }

  std::filesystem::path prefix_, scratch_;
};

}  // namespace kittest
