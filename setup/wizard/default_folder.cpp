/*
 * Sets the default install folder from the script's software/dir. When the system's uninstall
 * entry for the product points at a folder holding uninst.log, the log's version is compared with
 * the script's to warn, adopt the old folder or offer the old uninstaller. Failing to find or read
 * the entry or the log ends the look silently, leaving only the expanded software/dir.
 */
#include "setup/wizard/default_folder.h"

#include <optional>

#include "platform/ini/ini_file.h"
#include "setup/Setup/ttrailer.h"
#include "setup/script/backslash.h"
#include "setup/script/macros.h"
#include "setup/script/registry_string.h"
#include "setup/script/script_message.h"

namespace setup {

namespace {

// Key paths are cut to this many characters, so a long product name is truncated rather than
// rejected.
constexpr std::size_t kMaxKeyPath = 255;

std::optional<platform::IniFile> openLog(const platform::FileSystem& fs, const std::string& winPath) {
  const auto host = fs.toHost(winPath);
  const auto size = fs.fileSize(winPath);
  // A missing host path, an unreadable size or an oversized log all count as no log.
  if (!host || !size || *size > kMaxPreviousLogBytes) return std::nullopt;
  try {
    return platform::IniFile(*host);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::string PreviousUninstallLog(const std::string& uninstallString) {
  // "_" is the default the registry read is given, so it means no uninstall entry.
  if (uninstallString == "_") return {};
  const std::string folder = FolderPartWithDelimiter(uninstallString);
  if (folder.empty()) return {};
  return EnsureTrailingBackslash(folder) + "uninst.log";
}

void DefaultFolderAndPreviousInstallation(SetupContext& context, platform::MessageBoxService& boxes,
                                          const CommandStarter& start) {
  SetupState& s = context.state;
  s.installDir = ExpandMacros(context, context.scriptString("software", "dir"));

  std::string keyPath = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                        context.scriptString("software", "name");
  if (keyPath.size() > kMaxKeyPath) keyPath.resize(kMaxKeyPath);
  const std::string u = ReadRegistryString(context, 4, keyPath, "UninstallString", "_");
  const std::string logPath = PreviousUninstallLog(u);
  if (logPath.empty() || !context.fs().isFile(logPath)) return;
  const auto log = openLog(context.fs(), logPath);
  if (!log) return;

  s.installedVersionNumber = log->readInteger("info", "version", -1);
  s.setupVersionNumber = context.scriptInteger("vercheck", "v", -1);
  // Missing versions read as -1 on both sides, so when both are missing neither comparison fires.
  if (s.setupVersionNumber < s.installedVersionNumber)
    boxes.messageBox(ScriptMessage(context, 28), "Setup", platform::MessageButtons::Ok,
                     platform::MessageIcon::None);
  if (context.scriptBool("vercheck", "t", true)) s.installDir = log->readString("info", "dir", s.installDir);
  if (s.setupVersionNumber > s.installedVersionNumber && context.scriptBool("vercheck", "m", false)) {
    const auto answer = boxes.messageBox(ScriptMessage(context, 11), "Setup", platform::MessageButtons::YesNo,
                                         platform::MessageIcon::Question);
    if (answer == platform::MessageResult::Yes) {
      if (start) start(u);
      // Thrown after the uninstaller has been started, so the installer ends here instead of going
      // on with the wizard.
      throw SetupExit{0};
    }
  }
}

}  // namespace setup
