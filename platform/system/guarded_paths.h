// Paths named by records from outside (an uninstall log, deferred-copy records) before a program
// changes or removes what they name. Such a record may be damaged or hand-edited, so a path is
// let through only when it
//   - is a full path with a drive letter that the file system accepts,
//   - lies, on the host, inside the folder its drive leads to, and that folder inside the root
//     (so a medium, a drive that leads out of the root such as Wine's Z:, or a link inside a drive
//     that leads elsewhere, is never reached); the one way out is a shell folder that is itself a
//     link, as Wine links a prefix's Desktop and Documents to the host user's folders: below such
//     a folder a path passes when it stays inside the folder the link leads to,
//   - is not one of the system's own folders nor above one: a drive root, the Windows, system,
//     Fonts and temp folders, the profile folders, any shell folder the registry or the root
//     names, Program Files and Common Files.
// Files and folders below those folders pass (a shared library in the system folder, a link in
// the Programs folder).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class System;

struct GuardedPath {
  std::string winPath;         // normalised ("C:\Program Files\Demo\a.exe")
  std::filesystem::path host;  // where it is on the host
};

// The checked path, or nothing with the reason in `refusal` (plain English); `systemFolder` tells
// whether it was refused for being one of the system's own folders (or above one), which a log
// may name in good faith (the folder of a link on the Desktop).
std::optional<GuardedPath> CheckModifiablePath(System& system, std::string_view winPath,
                                               std::string* refusal = nullptr, bool* systemFolder = nullptr);

}  // namespace platform
