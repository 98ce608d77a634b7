/*
 * Carries out a root's start. BootRoot first lists the Run and RunOnce keys to visit, adding the
 * Wow6432Node copy right after each HKLM key on a 64-bit registry. For each key it reads the
 * values as they are when the key's turn comes. It removes and saves each once-entry before
 * starting its command through ProgramStarter. It waits for host processes up to timeoutMs and
 * reloads the registry after every entry, so later keys see what the programs changed.
 * BootReport::ok then judges the collected entries.
 */
#include "tools/kitroot/boot.h"

#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/shell/program_starter.h"
#include "platform/system/system.h"

namespace kitroot {
namespace {

using platform::RootKey;

struct StartKey {
  RootKey root;
  std::string_view label;
  std::string_view path;
  bool once;
};

constexpr std::string_view kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion\\";

}  // namespace

// With no entries and a saved registry this gives true.
bool BootReport::ok() const {
  if (!registrySaved) return false;
  for (const BootEntry& e : entries)
    if (!e.started || !e.finished || e.exitCode != 0) return false;
  return true;
}

BootReport BootRoot(platform::System& system, int timeoutMs) {
  const StartKey keys[] = {
      {RootKey::LocalMachine, "HKLM", "RunServicesOnce", true},
      {RootKey::LocalMachine, "HKLM", "RunServices", false},
      {RootKey::LocalMachine, "HKLM", "RunOnce", true},
      {RootKey::LocalMachine, "HKLM", "Run", false},
      {RootKey::CurrentUser, "HKCU", "RunOnce", true},
      {RootKey::CurrentUser, "HKCU", "Run", false},
  };
  platform::Registry& reg = system.registry();
  platform::ProgramStarter starter(system.fs(), reg);
  BootReport report;
  // A 64-bit Windows also runs what 32-bit programs registered in their view of HKLM.
  std::vector<std::pair<StartKey, std::string>> places;
  for (const StartKey& key : keys) {
    places.emplace_back(key, std::string(kCurrentVersion) + std::string(key.path));
    if (key.root == RootKey::LocalMachine && reg.is64Bit())
      places.emplace_back(key, "Software\\Wow6432Node\\" + places.back().second.substr(9));
  }
  for (const auto& [key, path] : places) {
    // The entries as they are when the key's turn comes; what a program adds runs next start.
    std::vector<BootEntry> entries;
    for (const std::string& name : reg.valueNames(key.root, path)) {
      BootEntry e;
      e.key = std::string(key.label) + "\\" + path;
      e.name = name;
      // A value that cannot be read as a string gives an empty command. That entry is never
      // started but is still reported, with started false, so ok() fails.
      e.command = reg.readString(key.root, path, name).value_or("");
      entries.push_back(std::move(e));
    }
    for (BootEntry& e : entries) {
      if (key.once) {
        reg.deleteValue(key.root, path, e.name);
        try {
          reg.save();
        } catch (const std::system_error&) {
          report.registrySaved = false;
          report.entries.push_back(e);
          return report;  // an entry that cannot be removed must not run
        }
      }
      if (!e.command.empty()) {
        e.started = starter.start(e.command);
        // last describes this start only when start succeeded, and only then is it used.
        const platform::StartedProgram& last = starter.history().back();
        if (e.started && last.kind == platform::StartedProgram::Kind::HostProcess) {
          // No value from wait means the time limit passed. The entry keeps finished false and
          // exitCode -1.
          std::optional<int> code = starter.wait(last.pid, timeoutMs);
          e.finished = code.has_value();
          e.exitCode = code.value_or(-1);
        } else if (e.started) {
          e.finished = true;  // the built-in importer ran in this process
          e.exitCode = last.imported ? 0 : 1;
        }
      }
      // This also runs for an empty command or a program that did not start.
      reg.reload();  // what the program changed
      report.entries.push_back(std::move(e));
    }
  }
  return report;
}

}  // namespace kitroot
