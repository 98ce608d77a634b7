// Whole files on the host, for the rooms that keep their data in host files (INI files, registry
// hives, .reg imports, the root's own settings): one bounded read, and one save that never
// leaves a torn file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct HostFileContents {
  std::string bytes;
  struct stat info {};  // of the file read, taken while it was open
};

// Reads a whole regular file of at most maxBytes bytes. Nothing when the file does not exist.
// Throws std::system_error when it cannot be opened or read, when it is no regular file (a
// folder gives EISDIR, a device or pipe EINVAL) and when it holds more than maxBytes (EFBIG).
std::optional<HostFileContents> readHostFile(const std::filesystem::path& file, std::size_t maxBytes);

struct ReplaceOptions {
  // The file written beside the target is the target's name with this suffix; empty gives
  // ".tmp" and the process id, so that two processes never write the same temporary file.
  std::string tempSuffix;
  // Called when the temporary file is complete and synced, just before it replaces the target.
  std::function<void(const std::filesystem::path& file, const std::filesystem::path& temp)> beforeRename;
};

// Replaces `file` with `bytes` in one step: writes them to a file beside it (with the mode of the
// file it replaces, if any), syncs it, renames it over `file` and syncs the folder. A reader sees
// the whole old file or the whole new one, also after a crash. Returns the status of the file
// written. Throws std::system_error; the temporary file is removed then.
struct stat replaceHostFile(const std::filesystem::path& file, std::string_view bytes,
                            const ReplaceOptions& options = {});

}  // namespace platform
