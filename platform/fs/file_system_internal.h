// Pieces shared by the files that implement FileSystem; not for callers.
#pragma once

#include "platform/fs/file_system.h"

#include <filesystem>
#include <string>

namespace platform {

struct FileSystem::Resolved {
  std::filesystem::path host;       // where the path lands on the host
  std::filesystem::path driveRoot;  // the host folder of its drive or share
  std::string win;                  // the clean Windows path, spelled as on disk where it exists
  bool onMedium = false;            // on a drive of mapMedium, where links must stay inside
};

// True when every symlink met on the way from `driveRoot` (a canonical folder) down to `host`
// (driveRoot joined with plain names) resolves to a place inside driveRoot. A link that dangles or
// loops fails too: where it would create a file cannot be told.
bool linksStayInside(const std::filesystem::path& driveRoot, const std::filesystem::path& host);

}  // namespace platform
