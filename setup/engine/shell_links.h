// Shell links and the program group: ".lnk" files in the user's shell folders for the selected
// components (sections Shortcut_N), and the group with its items, sent as commands to the shell's
// program-group service over DDE (sections prggrp_N and the uninstaller's item).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup/engine/stage_ui.h"
#include "setup/engine/uninstall_log.h"
#include "setup/script/setup_context.h"

namespace setup {

// The key under the current user's root that names the shell folders.
inline constexpr std::string_view kExplorerShellFolders =
    "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A script keeps at most this many links or items per component; a larger total is cut here.
inline constexpr std::int32_t kMaxShellEntries = 65535;

// Writes one link: arguments, target and working folder, and the icon location when `iconFile`
// is non-empty. The link goes into the shell folder named `shellFolderName` (empty when the
// registry has none) followed by `subPath`, created with its missing parents, as
// `linkName` + ".lnk", replacing an existing file. Returns the link's path. Throws
// std::system_error when the link cannot be written.
std::string MakeShellLink(SetupContext& context, std::string_view program, std::string_view arguments,
                          std::string_view linkName, std::string_view workingDirectory,
                          std::string_view iconFile, int iconIndex, std::string_view subPath,
                          std::string_view shellFolderName);

// Every link of every selected component; each is listed in the log as a file of its component
// and its folder as a directory, after the component's files.
void MakeShellLinks(SetupContext& context, UninstallLog& log, const StageUi& ui);

// The command lines the program group is made with: the group creation in front of the first
// item, the uninstaller's item first when the script asks for it and the uninstaller is there.
// Records the group, the uninstaller's caption and the item captions in the log.
std::vector<std::string> ProgramGroupCommands(SetupContext& context, UninstallLog& log, const StageUi& ui);

// The program group, when its page is part of the wizard: the commands are executed as one
// transaction without waiting for the result, then the run waits 4 seconds for the shell and
// tests the Exit confirmation. Failures of the conversation are not reported.
void BuildProgramGroup(SetupContext& context, UninstallLog& log, const StageUi& ui);

}  // namespace setup
