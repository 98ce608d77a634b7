// A system start of a root, as Windows starts: the entries of RunServicesOnce, RunServices,
// RunOnce and Run (HKEY_LOCAL_MACHINE, then RunOnce and Run of HKEY_CURRENT_USER), in that order,
// each key's entries in their stored order. A once-entry is removed, and the removal saved, before
// its program starts, so a program that fails or registers itself again does not run twice in one
// start. Each program is waited for before the next one starts, up to a time limit.
#pragma once

#include <string>
#include <vector>

namespace platform {
class System;
}

namespace kitroot {

struct BootEntry {
  std::string key;      // "HKLM\...\RunServicesOnce"
  std::string name;     // value name
  std::string command;  // the command line
  bool started = false;
  bool finished = false;  // ended within the time limit
  int exitCode = -1;      // when finished
};

struct BootReport {
  std::vector<BootEntry> entries;
  bool registrySaved = true;
  bool ok() const;  // every entry started and ended with exit code 0, and the registry was saved
};

BootReport BootRoot(platform::System& system, int timeoutMs);

}  // namespace kitroot
