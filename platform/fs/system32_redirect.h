// The system folder as a 32-bit program on 64-bit Windows (and in a 64-bit Wine prefix) sees it:
// <windows>\system32 and what lies below it is <windows>\syswow64, except the folders Windows
// keeps shared (system32\catroot, catroot2, driverstore, drivers\etc, logfiles and spool), and
// <windows>\sysnative is the real system32. Names compare without regard to case.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// `path` and `windowsDir` are the components below the drive root of a path and of the Windows
// folder on the same drive. Returns the index of the component that was renamed (to "syswow64"
// or "system32"), or nothing when the path stays where it is.
std::optional<std::size_t> redirectSystemFolder(std::vector<std::string>& path,
                                                const std::vector<std::string>& windowsDir);

}  // namespace platform
