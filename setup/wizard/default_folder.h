// The default installation folder, and the look at a previous installation of the same product
// through its uninstall entry and uninstall log. Runs while the start screen is created, before
// the program group and the setup types are read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/message_box.h"
#include "setup/script/setup_context.h"

namespace setup {

// Starts a Windows command line in a normal window (the old uninstaller).
using CommandStarter = std::function<void(const std::string& commandLine)>;

// A previous installation's uninstall log larger than this is not read: the product is treated
// as not installed. Real logs list the installed files and stay far below it.
inline constexpr std::int64_t kMaxPreviousLogBytes = 16 * 1024 * 1024;

// installDir := software/dir expanded; then, when the system's uninstall list names an
// uninstaller of software/name whose folder holds uninst.log: message 28 when that log's version
// is newer than vercheck/v, the old folder as default when vercheck/t, and with vercheck/m an
// offer to remove an older version first. Answering Yes starts the old uninstaller and ends the
// installer with exit code 0 (throws SetupExit{0}).
void DefaultFolderAndPreviousInstallation(SetupContext& context, platform::MessageBoxService& boxes,
                                          const CommandStarter& start);

// The uninstall log of the installation an uninstall command line belongs to: the folder part of
// the command with a backslash, then "uninst.log"; empty when the command is "_" or has no folder.
std::string PreviousUninstallLog(const std::string& uninstallString);

}  // namespace setup
