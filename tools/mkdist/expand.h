// `mkdist expand`: the installer's own archive reader (TCompress) expands an archive into a
// host folder. A throw-away system root in a temporary folder maps the archive's folder and the
// target folder as drives, as the installer sees a medium.
//
// Entries whose names are not bare file names are refused (the reader raises), an archive that
// declares more output than the limit is refused before anything is written, and the entries
// the reader passes over are reported with the reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mkdist {

inline constexpr std::uint64_t kDefaultMaxOutput = std::uint64_t{1} << 30;  // 1 GiB

struct ExpandOptions {
  // Bytes the archive's entries may declare in all (stored sizes of stored entries, expanded
  // sizes of the others); the reader itself keeps each entry to what it declares.
  std::uint64_t maxOutput = kDefaultMaxOutput;
};

struct SkippedEntry {
  std::string name;  // UTF-8
  std::string reason;
};

struct ExpandReport {
  std::vector<std::filesystem::path> targets;  // files the reader started to write, in order
  std::vector<std::filesystem::path> written;  // files it reported as written
  std::vector<SkippedEntry> skipped;           // entries it passed over, in archive order
  std::string error;                           // the reader's exception message, exactly (UTF-8)
};

ExpandReport ExpandArchive(const std::filesystem::path& archive, const std::filesystem::path& targetDir,
                           const ExpandOptions& options = {});

// Removes the temporary roots that earlier runs left behind when they were killed: folders
// "mkdist-root-<pid>-*" in `tempDir`, owned by this user, whose process no longer exists.
void RemoveStaleScratchRoots(const std::filesystem::path& tempDir);

}  // namespace mkdist
