// The decisions the run takes for each file before it writes it: the version check, the
// read-only check and the in-use test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs/pe_version.h"
#include "setup/engine/deferred_copy.h"
#include "setup/script/setup_context.h"

namespace setup {

// The new file's version from the script keys: high = n * 65536 + m, low = j * 65536 + k,
// in 32-bit arithmetic.
platform::FileVersion NewFileVersion(std::int32_t n, std::int32_t m, std::int32_t j, std::int32_t k);

// Whether the new file may replace `target`. `newDate` is the new file's DOS date and time (the
// archive entry's date, or the source file's when that is 0); it decides only when neither file
// has a version and vercheck / d is on.
bool VersionCheckAllowsCopy(const SetupContext& context, std::string_view target,
                            platform::FileVersion newVersion, std::uint32_t newDate);

// Whether the target may be written as far as its read-only bit goes: a missing, unreadable or
// writable target passes; a read-only one passes only when fileset / attr is on, and then its
// read-only bit is cleared.
bool ReadOnlyCheckPasses(SetupContext& context, std::string_view target);

// Whether the target is in use (another program holds it, or it cannot be opened for writing).
// A target in use is recorded for the next start as `tempPath` -> `target`.
bool TargetInUse(SetupContext& context, std::string_view target, std::string_view tempPath,
                 DeferredCopies& deferred);

// Where a file in use is put meanwhile: "C:\temp\~" + the file's name.
std::string InUseCopyPath(std::string_view entryName);

}  // namespace setup
