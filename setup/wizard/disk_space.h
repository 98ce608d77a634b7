// Free space of the drive a folder lies on, and the warning when the choice does not fit.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fs/file_system.h"
#include "platform/ui/message_box.h"
#include "setup/script/setup_context.h"

namespace setup {

// What FreeMegabytes gives when the system cannot tell: so large that no warning comes.
inline constexpr std::int64_t kFreeSpaceUnknown = 2000000000;

// Free megabytes of the drive of `path` (a letter and colon, or \\server\share): the integer part
// of sectors per cluster x (bytes per sector / 1024) x (free clusters / 1024), from the file
// system's free-space query of the drive's root. kFreeSpaceUnknown when it cannot tell.
std::int64_t FreeMegabytes(const platform::FileSystem& fs, const std::string& path);

// Whether `freeMb` megabytes are too few for `bytes`: fewer than bytes / 1 MB rounded (a half
// to the even neighbour).
bool SpaceIsShort(std::int64_t freeMb, std::int32_t bytes);

// When the drive of `folder` has fewer free megabytes than bytes / 1 MB rounded, a warning box
// (message 16, a space, a carriage return, message 13; caption "Setup"). Never blocks.
void SpaceWarning(const SetupContext& context, platform::MessageBoxService& boxes, const std::string& folder,
                  std::int32_t bytes);

}  // namespace setup
