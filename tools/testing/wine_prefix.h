// A Wine prefix in a temporary folder, for the tests that check what we write against Wine's own
// programs (reg.exe) and what Wine writes against our readers. Wine's programs run in it without a
// shell and bounded in time; Wine keeps its server socket folder under TMPDIR, so that goes into
// the prefix and with it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/testing/process.h"
#include "tools/testing/temp_dir.h"

namespace kittest {

class WinePrefix {
 public:
  static bool available() { return findTool("wine") && findTool("wineserver"); }

  WinePrefix() { std::filesystem::create_directories(dir_ / "tmp"); }

  const std::filesystem::path& path() const { return dir_.path(); }

  // Lets Wine make the prefix and waits until its server has written the hives.
  bool boot() const { return wine({"wineboot", "-i"}) && server("-w"); }

  // Runs a Wine program; what it printed on standard output goes to `out` when given.
  bool wine(const std::vector<std::string>& args, std::string* out = nullptr) const {
    std::vector<std::string> argv{"wine"};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessResult r = run(argv, options(std::chrono::seconds(300)));
    if (out) *out = r.out;
    return r.exitCode == 0;
  }

  // "-w": waits until the server has written the hives and ended; "-k": ends it now.
  bool server(const char* arg) const {
    return run({"wineserver", arg}, options(std::chrono::seconds(120))).exitCode == 0;
  }

 private:
  RunOptions options(std::chrono::seconds limit) const {
    return {.environment = {"WINEPREFIX=" + path().string(), "TMPDIR=" + (dir_ / "tmp").string(),
                            "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=",
                            // Arguments and output in UTF-8, whatever the test's own locale.
                            "LC_ALL=C.UTF-8"},
            .timeout = limit};
  }

  TempDir dir_{"kit-wine"};
};

}  // namespace kittest
