/*
 * Each check decides something about one target before the run writes it: whether the new version
 * may replace it, whether its read-only bit blocks the write, and whether another program holds
 * it. A missing target passes all three checks. The context provides both the file system and the
 * script switches that relax the checks.
 */
#include "setup/engine/file_checks.h"

namespace setup {

platform::FileVersion NewFileVersion(std::int32_t n, std::int32_t m, std::int32_t j, std::int32_t k) {
  auto combine = [](std::int32_t high, std::int32_t low) {
    // The arithmetic is done in unsigned form so that the product wraps instead of overflowing;
    // for example, n = 5 and m = 1 give 5 * 65536 + 1 = 327681.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(high) * 65536u +
                                     static_cast<std::uint32_t>(low));
  };
  return {combine(n, m), combine(j, k)};
}

bool VersionCheckAllowsCopy(const SetupContext& context, std::string_view target,
                            platform::FileVersion newVersion, std::uint32_t newDate) {
  platform::FileSystem& fs = context.fs();
  if (!fs.exists(target)) return true;
  const platform::FileVersion old = fs.versionInfo(target);
  // An ms of -1 marks a file without version information.
  const bool newKnown = newVersion.ms != -1;
  const bool oldKnown = old.ms != -1;
  // When neither file has a version, the DOS dates decide, but only if vercheck / d is on; if it
  // is off, the copy is allowed. An unreadable old date refuses the copy.
  if (!newKnown && !oldKnown) {
    if (!context.scriptBool("vercheck", "d", true)) return true;
    const auto oldDate = fs.dosDateTime(target);
    // DOS date and time packed with the date in the high word order like the moments they stand for.
    return oldDate && *oldDate <= newDate;
  }
  // A known version is never replaced by an unknown one, and an unknown old version is always
  // replaced.
  if (!newKnown) return false;
  if (!oldKnown) return true;
  // The high words are compared first; the low words decide only when the high words are equal.
  if (old.ms > newVersion.ms) return false;
  if (old.ms == newVersion.ms && old.ls > newVersion.ls) return false;
  return true;
}

bool ReadOnlyCheckPasses(SetupContext& context, std::string_view target) {
  platform::FileSystem& fs = context.fs();
  if (!fs.exists(target)) return true;
  const auto attrs = fs.attributes(target);
  // Attributes that cannot be read count as writable, just as a clear read-only bit does.
  if (!attrs || (*attrs & platform::kAttrReadOnly) == 0) return true;
  if (!context.scriptBool("fileset", "attr", true)) return false;
  fs.setAttributes(target, *attrs & ~platform::kAttrReadOnly);
  return true;
}

bool TargetInUse(SetupContext& context, std::string_view target, std::string_view tempPath,
                 DeferredCopies& deferred) {
  platform::FileSystem& fs = context.fs();
  if (!fs.exists(target)) return false;
  // A write probe with shared access and OpenExisting also catches targets that are locked without
  // being reported as in use, and it never creates a file.
  bool writable = !fs.isInUse(target);
  if (writable) {
    platform::File probe = fs.open(target, platform::Access::Write, platform::Share::ReadWrite,
                                   platform::Disposition::OpenExisting);
    writable = probe.isOpen();
  }
  if (writable) return false;
  RecordDeferredCopy(context, deferred, target, tempPath);
  return true;
}

std::string InUseCopyPath(std::string_view entryName) {
  return "C:\\temp\\~" + std::string(entryName);
}

}  // namespace setup
