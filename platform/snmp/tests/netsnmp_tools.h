// net-snmp's tools for the peer tests and the benchmark: where they are, and how they run with no
// user or system configuration and no MIBs of their own.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/testing/process.h"

namespace platform::snmp::testing {

constexpr const char* kToolFolders[] = {"/usr/bin", "/usr/sbin",      "/bin",
                                        "/sbin",    "/usr/local/bin", "/usr/local/sbin"};

inline bool toolAvailable(const std::string& name) {
  for (const char* dir : kToolFolders)
    if (::access((std::string(dir) + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

inline std::string toolPath(const std::string& name) {
  for (const char* dir : kToolFolders) {
    std::string p = std::string(dir) + "/" + name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return name;
}

// The tools' whole environment, with `dir` as their configuration and persistent folder; the
// persistent folder gets the subfolder the tools otherwise announce creating. Standard output
// and error are read together; `between` runs while a tool is waited for, so the test can serve
// its own sockets meanwhile.
inline kittest::RunOptions netSnmpOptions(const std::filesystem::path& dir,
                                          std::function<void()> between = nullptr) {
  std::error_code ec;
  std::filesystem::create_directories(dir / "cert_indexes", ec);
  const std::string d = dir.string();
  return {.environment = {"SNMPCONFPATH=" + d, "SNMP_PERSISTENT_DIR=" + d, "MIBS=", "MIBDIRS=" + d,
                          "HOME=" + d, "PATH=/usr/bin:/bin:/usr/sbin:/sbin"},
          .onlyThisEnvironment = true,
          .mergeOutput = true,
          .timeout = std::chrono::seconds(20),
          .between = std::move(between)};
}

}  // namespace platform::snmp::testing
