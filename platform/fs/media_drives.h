// The drive letters one FileSystem maps for its media (the program's own folder, a source folder
// given on the command line). A medium belongs to the run that mapped it: other runs over the same
// root do not see its letter, and the link goes when the FileSystem that made it goes.
//
// Each letter made here has a record beside the drive links, ROOT/.kit/media/<letter>, naming the
// run that owns it (process id, the process's start time, a token of the FileSystem object) and
// the medium folder. A letter with a record is a drive only for its owner; a record whose process
// is gone (a run that crashed) is cleared the next time a medium is mapped. Drive links without a
// record are the root owner's own (C:, a Wine prefix's Z: or D: -> /media/cdrom) and serve
// everybody.
//
// Internal to platform/fs.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform {

class MediaDrives {
 public:
  explicit MediaDrives(std::filesystem::path rootDir);
  // Removes the links and records this object made (a link somebody changed since stays), and
  // ROOT/.kit/media and ROOT/.kit when that leaves them empty; in a child process forked from the
  // run, nothing.
  ~MediaDrives();
  MediaDrives(const MediaDrives&) = delete;
  MediaDrives& operator=(const MediaDrives&) = delete;

  enum class Owner { Nobody, ThisRun, OtherRun };
  // Who mapped the (lower-case) letter: nobody (an ordinary drive link or no link), this object,
  // or another run.
  Owner owner(char letter) const;
  // The medium folder of a letter this object mapped, while the link still leads there.
  std::optional<std::filesystem::path> target(char letter) const;
  // Links the first letter from d: on that is free to `canonicalDir` and records it; the
  // (lower-case) letter, or nothing when none is free or the root cannot be written.
  std::optional<char> map(const std::filesystem::path& canonicalDir);

 private:
  std::filesystem::path linkOf(char letter) const;
  std::filesystem::path recordOf(char letter) const;
  void clearStaleRecords() const;
  bool claim(char letter, const std::filesystem::path& dir);

  std::filesystem::path dosDevices_;
  std::filesystem::path records_;
  long pid_;                                    // the process of this run
  std::string runId_;                           // "pid start-time token"
  std::map<char, std::filesystem::path> mine_;  // letter -> medium folder
  bool madeRecordFolder_ = false;               // map() was called
};

}  // namespace platform
