// Files that were in use during the copy wait in "C:\temp\~name" until the next system start,
// when the deferred-copy program moves them into place. These are the records it reads.
#pragma once

#include <cstdint>
#include <string_view>

#include "setup/script/setup_context.h"

namespace setup {

// Key of the pairs under HKEY_LOCAL_MACHINE.
inline constexpr std::string_view kCopyFilesKey = "Software\\vq\\CopyFiles";
// Key of the start-once value "vt300" under HKEY_LOCAL_MACHINE.
inline constexpr std::string_view kRunServicesOnceKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce";

// The run's count of recorded pairs.
struct DeferredCopies {
  std::int32_t count = 0;
};

// Records one pair: sets restartNeeded to 1, counts it as n and writes the default value = n,
// s<n> = the temporary copy and d<n> = the final target.
void RecordDeferredCopy(SetupContext& context, DeferredCopies& deferred, std::string_view target,
                        std::string_view tempPath);

// Copies "vtu_x32.ex_" to windowsDir as "gendel32.exe" (replacing it; a failed copy is not
// reported) and registers it to run once at the next start.
void InstallDeferredCopier(SetupContext& context);

}  // namespace setup
