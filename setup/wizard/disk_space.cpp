/*
 * Estimates the free megabytes on a folder's drive from the file system's cluster counts, and
 * compares them with a byte total to show a warning that never blocks.
 */
#include "setup/wizard/disk_space.h"

#include <cmath>

#include "setup/script/backslash.h"
#include "setup/script/script_message.h"
#include "setup/wizard/setup_types.h"

namespace setup {

std::int64_t FreeMegabytes(const platform::FileSystem& fs, const std::string& path) {
  const std::string drive = DrivePart(path);
  if (drive.empty()) return kFreeSpaceUnknown;
  const auto space = fs.freeSpace(drive + "\\");
  if (!space) return kFreeSpaceUnknown;
  // Dividing two factors by 1024 in floating point keeps the product from overflowing: 8 sectors x
  // 512 bytes x 262144 clusters gives 8 x 0.5 x 256 = 1024 MB.
  const double mb = static_cast<double>(space->sectorsPerCluster) * (space->bytesPerSector / 1024.0) *
                    (space->freeClusters / 1024.0);
  return static_cast<std::int64_t>(std::trunc(mb));
}

bool SpaceIsShort(std::int64_t freeMb, std::int32_t bytes) {
  // The byte total is converted to megabytes and rounded before the comparison, so equal values
  // count as enough.
  return freeMb < RoundHalfEven(static_cast<double>(bytes) / kBytesPerMegabyte);
}

void SpaceWarning(const SetupContext& context, platform::MessageBoxService& boxes, const std::string& folder,
                  std::int32_t bytes) {
  if (!SpaceIsShort(FreeMegabytes(context.fs(), folder), bytes)) return;
  boxes.messageBox(ScriptMessage(context, 16) + " \r" + ScriptMessage(context, 13), "Setup",
                   platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

}  // namespace setup
