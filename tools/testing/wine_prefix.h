// Wine as the peer of a test: its programs run in one prefix of the test's own (never ~/.wine),
// made in a temporary folder or at a given path, with TMPDIR and HOME inside the test's folder
// (the server's socket folder and the profile's links to the home folder stay there), Wine's
// debugging output off, the Mono and Gecko installers not offered, and arguments and output in
// UTF-8. Every command runs without a shell through kittest's process runner, bounded in time.
// The wineserver writes the hives when it ends: wine() waits for it after the command, run() does
// not; the prefix's server is ended with the helper.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/testing/process.h"
#include "tools/testing/temp_dir.h"

namespace kittest {

class WinePrefix {
 public:
  static constexpr std::chrono::seconds kCommandLimit{300}, kServerLimit{120};

  // Why Wine cannot serve as a peer here; empty when it can.
  static std::string missing() {
    for (const char* tool : {"wine", "wineboot", "wineserver"})
      if (!findTool(tool)) return std::string(tool) + " is not installed";
    return {};
  }
  static bool available() { return missing().empty(); }

  // A prefix in a temporary folder of its own, removed at the end; TMPDIR and HOME beside it.
  WinePrefix() : dir_(std::in_place, "kit-wine") {
    prefix_ = dir_->path() / "prefix";
    scratch_ = dir_->path();
    makeScratch();
  }
  // A prefix at `prefix` (which need not exist yet); `scratch` holds TMPDIR and HOME. Both stay.
  WinePrefix(std::filesystem::path prefix, std::filesystem::path scratch)
      : prefix_(std::move(prefix)), scratch_(std::move(scratch)) {
    makeScratch();
  }
  ~WinePrefix() {
    std::error_code ec;
    if (std::filesystem::exists(prefix_, ec)) server("-k", std::chrono::seconds(30));
  }
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;

  const std::filesystem::path& path() const { return prefix_; }

  // Lets Wine make the prefix and waits until its server has written the hives.
  bool boot() const { return run({"wine", "wineboot", "-i"}).exitCode == 0 && server("-w"); }

  // Runs a program of Wine ("wine", "wineboot" ...) with its arguments as they are, in the prefix.
  ProcessResult run(const std::vector<std::string>& command,
                    std::chrono::seconds limit = kCommandLimit) const {
    return kittest::run(command, options(limit));
  }

  // The same, then waits for the prefix's server to end (ends it if it does not), so the hives
  // hold what the command did.
  ProcessResult wine(const std::vector<std::string>& command,
                     std::chrono::seconds limit = kCommandLimit) const {
    ProcessResult r = run(command, limit);
    if (!server("-w", limit)) server("-k", std::chrono::seconds(30));
    return r;
  }

  // "-w": waits until the server has written the hives and ended; "-k": ends it now; "-p": starts
  // one that stays until ended.
  bool server(const char* arg, std::chrono::seconds limit = kServerLimit) const {
    return run({"wineserver", arg}, limit).exitCode == 0;
  }

 private:
  void makeScratch() const {
    std::filesystem::create_directories(scratch_ / "tmp");
    std::filesystem::create_directories(scratch_ / "home");
  }

  RunOptions options(std::chrono::seconds limit) const {
    return {.environment = {"WINEPREFIX=" + prefix_.string(), "TMPDIR=" + (scratch_ / "tmp").string(),
                            "HOME=" + (scratch_ / "home").string(), "WINEDEBUG=-all",
                            "WINEDLLOVERRIDES=mscoree,mshtml=", "LC_ALL=C.UTF-8"},
            // No window, and no root of the kit's from the test's own environment.
            .without = {"DISPLAY", "WAYLAND_DISPLAY", "APKIT_ROOT"},
            .timeout = limit};
  }

  std::optional<TempDir> dir_;  // the folder of a prefix made here
  std::filesystem::path prefix_, scratch_;
};

}  // namespace kittest
