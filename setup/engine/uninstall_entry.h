// The entry in the system's list of removable software that points to the uninstaller.
#pragma once

#include <string_view>

#include "setup/script/setup_context.h"

namespace setup {

inline constexpr std::string_view kUninstallListKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Writes UninstallString and DisplayName under HKEY_LOCAL_MACHINE, key kUninstallListKey +
// software / name, when uninst / CP is on, whether or not logging is enabled.
void WriteUninstallEntry(SetupContext& context);

}  // namespace setup
