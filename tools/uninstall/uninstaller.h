// Carries out an uninstall plan on a system root, in this order: the program group's items (and
// the group when that leaves it empty) through the program-group service, in the common or the
// personal group of that name, whichever holds them; the shared libraries' counts (lowered; at
// zero the count and the library go); the components' files and links, with any copy of them
// that waits for the next start (its pair under Software\vq\CopyFiles and the waiting "~" file;
// with the last pair the records and the deferred-copy program's start-once value go too); the
// file associations (a previous association is put back, a new one removed); the registry values
// of the sysreg section (the old value restored, a value that had none deleted); the uninstall
// entry and, when nothing failed or was refused, the log and the uninstaller itself; last the
// folders the installation made, deepest first, each only when empty.
//
// Every path passes platform::CheckModifiablePath first: whatever the log says, no drive root,
// system or shell folder, and nothing outside the root's own drives, is touched. Nothing the log
// does not name is touched either. What is already gone counts as done, so a second run changes
// nothing. While something failed (a file in use) or was refused, the log stays, marked with the shared
// counts already lowered, so a later run finishes the job without lowering them twice.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/uninstall/uninstall_plan.h"

namespace platform {
class System;
class IniFile;
}  // namespace platform

namespace uninstall {

struct Step {
  enum class Kind { Removed, Restored, Lowered, Kept, AlreadyGone, Refused, Failed };
  Kind kind = Kind::Failed;
  std::string what;    // "C:\Program Files\Demo\demo.exe", "HKLM\...\Uninstall\Demo"
  std::string reason;  // for Kept, Refused and Failed
};

struct UninstallReport {
  std::vector<Step> steps;
  bool logRemoved = false;
  int count(Step::Kind kind) const;
  // Whether the run changed anything at all.
  bool changedAnything() const;
};

struct UninstallOptions {
  std::string logPath;   // Windows path of the log
  std::string selfPath;  // Windows path of the uninstaller, removed with the log; empty: none
  // Called before each step with the share done (0 to 100) and what comes next.
  std::function<void(int percent, const std::string& what)> progress;
};

UninstallReport Uninstall(platform::System& system, platform::IniFile& log, const UninstallPlan& plan,
                          const UninstallOptions& options);

std::string_view KindText(Step::Kind kind);

}  // namespace uninstall
