// What the run changes in the system besides files, as the script asks: registry values,
// shared-use counts of libraries, self-registration, fonts, file associations, lines appended to
// text files, INI entries and registry entries. Where logging is on, each step records what the
// uninstaller needs, including the values it replaced.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "setup/engine/stage_ui.h"
#include "setup/engine/uninstall_log.h"
#include "setup/script/setup_context.h"

namespace setup {

// The key under HKEY_LOCAL_MACHINE with one 32-bit count per shared library, named by its path.
inline constexpr std::string_view kSharedDllsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The number a "$" registry datum stands for: the hexadecimal digits after the "$" (1 to 8 of
// them, so 32 bits). Throws std::invalid_argument with the platform's conversion message when the
// text is no such number.
std::uint32_t ParseRegistryInteger(std::string_view text);

// Stores `data` under the root code's key: a REG_DWORD when it begins with "$" (the whole text
// read by ParseRegistryInteger, which throws for a bad number), a string otherwise. A value that
// cannot be stored (a code that names no root, a key the root cannot hold) is reported with
// "Cannot create entry ..." and the run goes on.
void WriteRegistryValue(SetupContext& context, const StageUi& ui, int rootCode, std::string_view keyPath,
                        std::string_view valueName, std::string_view data);

// Adds 1 to the library's shared-use count (a missing count is 0) and lists the path in the log.
void RaiseSharedCount(SetupContext& context, UninstallLog& log, std::string_view path);

// Calls the library's DllRegisterServer; a library that does not load, lacks the entry point or
// answers non-zero is reported and the run goes on. True when it registered.
bool RegisterSelf(SetupContext& context, const StageUi& ui, std::string_view path);

// Adds the font file to the system's font table and broadcasts the change; nothing without a
// font table.
void RegisterFont(SetupContext& context, std::string_view path);

// The extensions of the selected components (ext_N), with the associations they replace recorded.
void AssociateExtensions(SetupContext& context, UninstallLog& log);

// Lines appended to existing text files (dos1 ... dos9), whatever the selection; missing files
// are left alone. Throws std::system_error when a file cannot be written.
void AppendTextLines(SetupContext& context);

// INI entries (ini_0 ... ini_<inis - 1>), each file backed up first where the script names a
// copy. Throws std::system_error when a file cannot be written.
void WriteIniEntries(SetupContext& context);

// The registry entries of section sysreg, each with the value it replaced in the log.
void WriteRegistryEntries(SetupContext& context, UninstallLog& log, const StageUi& ui);

}  // namespace setup
