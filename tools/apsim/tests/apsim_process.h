// Runs the apsim program as a child process for tests over real loopback UDP.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/testing/process.h"

namespace apsim::testing {

// A port unlikely to be taken by a parallel test run: from the process id.
inline std::uint16_t testPort(int salt) {
  return static_cast<std::uint16_t>(20000 + (::getpid() * 7 + salt * 131) % 30000);
}

// Whether `output` holds apsim's table of access points complete: the header "apsim: N ..."
// and the N lines after it.
inline bool tablePrinted(const std::string& output) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("apsim: ", 0) != 0) continue;
    int count = std::atoi(line.c_str() + 7);
    for (; count > 0 && std::getline(lines, line); --count) {
    }
    return count == 0 && !output.empty() && output.back() == '\n';
  }
  return false;
}

class ApsimProcess {
 public:
  // Starts apsim with `args` and waits (ten seconds at the most) until it has printed its table.
  explicit ApsimProcess(const std::vector<std::string>& args) : process_(argv(args)) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready_ && process_.poll(20) && std::chrono::steady_clock::now() < until)
      ready_ = tablePrinted(process_.output());
    ready_ = ready_ || tablePrinted(process_.output());
  }

  bool ready() const { return ready_; }
  const std::string& output() const { return process_.output(); }

 private:
  static std::vector<std::string> argv(const std::vector<std::string>& args) {
    std::vector<std::string> v{KIT_BINARY_DIR "/tools/apsim/apsim"};
    v.insert(v.end(), args.begin(), args.end());
    return v;
  }

  kittest::Process process_;
  bool ready_ = false;
};

// Standard output and error of a program run with no shell, bounded in time.
inline std::string runCapture(const std::vector<std::string>& argv,
                              std::chrono::seconds limit = std::chrono::seconds(60)) {
  return kittest::run(argv, {.mergeOutput = true, .timeout = limit}).out;
}

}  // namespace apsim::testing
