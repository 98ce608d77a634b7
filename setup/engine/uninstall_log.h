// The uninstall log "uninst.log" in the uninstall folder: an INI file that lists everything an
// installation created or changed, for the separate uninstaller. Every step of the run records
// into one UninstallLog object; while logging is off (uninstallEnabled not set, or the log not
// opened) every record call does nothing.
//
// The INI file itself lives in SetupState::uninstallLog, so the wizard's close-down can still
// save it after a cancelled run; this class is the run's view of it and keeps the run-wide
// counters. Keys are written in the order the calls come; an existing log is updated in place.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "setup/script/setup_context.h"

namespace setup {

class UninstallLog {
 public:
  explicit UninstallLog(SetupContext& context) : context_(context) {}
  UninstallLog(const UninstallLog&) = delete;
  UninstallLog& operator=(const UninstallLog&) = delete;

  // True while a log is open: between open() and close(), and only when logging is enabled.
  bool active() const;

  // Opens "uninst.log" in uninstallDir (loading an existing one), writes info / i and copies the
  // uninstaller and the deferred-copy program when the log does not name a recent enough
  // uninstaller. Does nothing when uninstallEnabled is not set. A log that cannot be read throws
  // std::system_error (the platform's error report). `setUpperLabel` shows "uninst.exe" while
  // the uninstaller is copied.
  void open(const std::function<void(const std::string&)>& setUpperLabel = {});

  // The header: totals, texts for the uninstaller, script copies, the captions of the ticked
  // component boxes (index 0 = box 1; nothing for an unticked box) and the install folder.
  void writeHeader(const std::array<std::optional<std::string>, kOptionCount>& tickedCaptions);

  // ---- records of the run's own steps ----
  void recordDirectory(int option, std::int32_t index, std::string_view path);
  void recordDirectoryTotal(int option, std::int32_t total);
  // Option_N / total = counter, then Option_N / f<counter> = path.
  void recordFile(int option, std::int32_t counter, std::string_view path);
  // Option_N / x<counter> = "1" after a self-registration was called.
  void recordRegistration(int option, std::int32_t counter);
  // SharedDLLs / total = m and SharedDLLs / <m> = path, m counting 1, 2, ... over the whole run.
  void recordSharedDll(std::string_view path);
  // files / total = logFileCount + 1, written by the rollback of a cancelled run.
  void recordRollbackTotal();

  // ---- plain access for the other recording steps (links, groups, associations, registry) ----
  void writeString(std::string_view section, std::string_view key, std::string_view value);
  void writeInteger(std::string_view section, std::string_view key, std::int32_t value);
  void writeBool(std::string_view section, std::string_view key, bool value);
  // Reads of the log as it stands; `def` when logging is off or the key is missing.
  std::string readString(std::string_view section, std::string_view key, std::string_view def) const;
  std::int32_t readInteger(std::string_view section, std::string_view key, std::int32_t def) const;

  // Saves the log and releases it. Throws std::system_error when it cannot be written.
  void close();

  // The path of the log: uninstallDir + "\uninst.log".
  std::string path() const;

 private:
  void copyUninstaller();

  SetupContext& context_;
  std::int32_t sharedDlls_ = 0;
};

// Closes a log left open in the state (a cancelled run): saves it; errors are swallowed, as the
// program is ending anyway.
void CloseUninstallLogQuietly(SetupState& state);

}  // namespace setup
