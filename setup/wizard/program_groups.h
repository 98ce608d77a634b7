// The existing program groups: the folders under the Programs shell folder, or, when that folder
// does not exist, the names the program-group service gives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "setup/script/setup_context.h"

namespace setup {

// Asks the program-group service for its groups ("PROGMAN", item "GROUPS"); no names when there
// is no service or it does not answer.
using GroupListRequest = std::function<std::vector<std::string>()>;

// The programs folder with a trailing backslash, from the first of: HKLM "Common Programs",
// HKU\.Default "Programs", HKU "Programs", HKCU "Programs" (each under ...\Explorer\Shell
// Folders). "vtu_~nix" when none is set, a name that never exists as a folder.
std::string ProgramsFolder(const SetupContext& context);

// At most this many group names are taken, from the folder or from the service.
inline constexpr std::size_t kMaxGroupNames = 4096;

// The group names for the list: the subfolders of ProgramsFolder whose names hold neither ".lnk"
// nor ".pif", or, when that folder does not exist, what `request` answers (nothing when it is
// empty).
std::vector<std::string> ProgramGroupNames(const SetupContext& context, const GroupListRequest& request);

}  // namespace setup
