/*
 * Keeps the uninstall log held in SetupState: open() creates or loads it in the uninstall folder,
 * writeHeader and the record calls fill it, and close() saves it. Every write and read goes
 * through helpers that first check active(), so nothing is written while logging is off or the log
 * is not open. Sections for one component are named by its number, such as dirs_3 or Option_3.
 * close() and CloseUninstallLogQuietly release the file by moving it out of the state, after which
 * active() is false.
 */
#include "setup/engine/uninstall_log.h"

#include <cerrno>
#include <system_error>

#include "setup/script/script_message.h"

namespace setup {

namespace {

// Written to info / v after a copy; open() compares the stored v against kKeepUninstallerFrom.
constexpr std::int32_t kUninstallerGeneration = 300;
constexpr std::int32_t kKeepUninstallerFrom = 301;

// Joins prefix and component number: ("Option_", 3) gives "Option_3".
std::string optionSection(std::string_view prefix, int option) {
  return std::string(prefix) + std::to_string(option);
}

}  // namespace

bool UninstallLog::active() const {
  // Both checks are needed: uninstallEnabled can be set before open() creates the file, and
  // close() empties the pointer while the flag stays set.
  return context_.state.uninstallEnabled && context_.state.uninstallLog != nullptr;
}

std::string UninstallLog::path() const {
  return context_.state.uninstallDir + "\\uninst.log";
}

void UninstallLog::open(const std::function<void(const std::string&)>& setUpperLabel) {
  SetupState& s = context_.state;
  if (!s.uninstallEnabled) return;
  auto host = context_.fs().toHost(path());
  // A path the file system cannot map to the host is reported as invalid_argument, carrying the
  // Windows path.
  if (!host) throw std::system_error(std::make_error_code(std::errc::invalid_argument), path());
  // Replaces any log left in the state, so later writes go to this file.
  s.uninstallLog = std::make_unique<platform::IniFile>(*host);
  platform::IniFile& log = *s.uninstallLog;
  log.writeString("info", "i", "This file is needed to uninstall " + s.softwareName);
  const bool uninstallerPresent = context_.fs().isFile(s.uninstallDir + "\\uninst.exe");
  // A missing v reads as -1, so a log without it, or a missing uninst.exe, causes the copy.
  if (!uninstallerPresent || log.readInteger("info", "v", -1) < kKeepUninstallerFrom) {
    if (setUpperLabel) setUpperLabel("uninst.exe");
    copyUninstaller();
    log.writeInteger("info", "v", kUninstallerGeneration);
  }
}

void UninstallLog::copyUninstaller() {
  const SetupState& s = context_.state;
  // Failures are not reported: without these programs the log is still worth having.
  context_.fs().copyFile(s.exeDir + "vtu_u32.ex_", s.uninstallDir + "\\uninst.exe", false);
  context_.fs().copyFile(s.exeDir + "vtu_x32.ex_", s.windowsDir + "\\gendel32.exe", false);
}

void UninstallLog::writeHeader(const std::array<std::optional<std::string>, kOptionCount>& tickedCaptions) {
  if (!active()) return;
  const SetupState& s = context_.state;
  // The three totals start at "0"; recordRollbackTotal later overwrites files / total on a
  // cancelled run.
  writeString("files", "total", "0");
  writeString("directories", "total", "0");
  writeString("extensions", "total", "0");
  writeString("info", "vtu", context_.scriptString("vantrel-up", "version"));
  writeString("info", "distributor", context_.scriptString("vantrel-up", "distributor"));
  writeString("info", "name", s.softwareName);
  // Script messages 55 to 70 go under language as _g55 to _g70, sixteen keys.
  for (int n = 55; n <= 70; ++n)
    writeString("language", "_g" + std::to_string(n), ScriptMessage(context_, n));
  writeBool("uninst", "Opt1_locked", s.option1Locked);
  writeString("uninst", "name", context_.scriptString("software", "name"));
  writeBool("uninst", "komp", context_.scriptBool("uninst", "komp", false));
  writeInteger("info", "version", context_.scriptInteger("vercheck", "v", -1));
  writeBool("fileset", "attr", context_.scriptBool("fileset", "attr", true));
  // Box n's caption is at index n - 1; an empty optional writes no o<n> key, so only ticked boxes
  // appear.
  for (int n = 1; n <= kOptionCount; ++n)
    if (tickedCaptions[n - 1]) writeString("uninst", "o" + std::to_string(n), *tickedCaptions[n - 1]);
  writeString("info", "dir", s.installDir);
}

void UninstallLog::recordDirectory(int option, std::int32_t index, std::string_view path) {
  writeString(optionSection("dirs_", option), "d" + std::to_string(index), path);
}

void UninstallLog::recordDirectoryTotal(int option, std::int32_t total) {
  writeInteger(optionSection("dirs_", option), "total", total);
}

void UninstallLog::recordFile(int option, std::int32_t counter, std::string_view path) {
  // total is rewritten before each file, so after the last call it equals the last counter passed.
  const std::string section = optionSection("Option_", option);
  writeInteger(section, "total", counter);
  writeString(section, "f" + std::to_string(counter), path);
}

void UninstallLog::recordRegistration(int option, std::int32_t counter) {
  writeString(optionSection("Option_", option), "x" + std::to_string(counter), "1");
}

void UninstallLog::recordSharedDll(std::string_view path) {
  // Checked first so the counter advances only while the log is open; the second DLL gives total 2
  // and key 2.
  if (!active()) return;
  ++sharedDlls_;
  writeInteger("SharedDLLs", "total", sharedDlls_);
  writeString("SharedDLLs", std::to_string(sharedDlls_), path);
}

void UninstallLog::recordRollbackTotal() {
  // One more than logFileCount: 3 files logged gives total 4.
  writeInteger("files", "total", context_.state.logFileCount + 1);
}

void UninstallLog::writeString(std::string_view section, std::string_view key, std::string_view value) {
  if (active()) context_.state.uninstallLog->writeString(section, key, value);
}

void UninstallLog::writeInteger(std::string_view section, std::string_view key, std::int32_t value) {
  if (active()) context_.state.uninstallLog->writeInteger(section, key, value);
}

void UninstallLog::writeBool(std::string_view section, std::string_view key, bool value) {
  if (active()) context_.state.uninstallLog->writeBool(section, key, value);
}

std::string UninstallLog::readString(std::string_view section, std::string_view key,
                                     std::string_view def) const {
  if (!active()) return std::string(def);
  return context_.state.uninstallLog->readString(section, key, def);
}

std::int32_t UninstallLog::readInteger(std::string_view section, std::string_view key,
                                       std::int32_t def) const {
  if (!active()) return def;
  return context_.state.uninstallLog->readInteger(section, key, def);
}

void UninstallLog::close() {
  SetupState& s = context_.state;
  if (!s.uninstallLog) return;
  // The state is emptied before saving, so a close that throws leaves no log behind for
  // CloseUninstallLogQuietly to save again.
  std::unique_ptr<platform::IniFile> log = std::move(s.uninstallLog);
  log->close();
}

void CloseUninstallLogQuietly(SetupState& state) {
  if (!state.uninstallLog) return;
  std::unique_ptr<platform::IniFile> log = std::move(state.uninstallLog);
  // Only std::exception is caught; the local pointer releases the log either way.
  try {
    log->close();
  } catch (const std::exception&) {
    // The program is ending; there is nobody left to tell.
  }
}

}  // namespace setup
