// The system's font table as the platform keeps it: the font files added in this session and the
// font-change notifications broadcast to the top-level windows. Nothing reads the fonts here;
// the record is what a program and its tests can see.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FileSystem;

class FontTable {
 public:
  // Adds the font file at a Windows path (normalised); false when no such file is in the root.
  // A file added twice is listed once and the call still succeeds, as the system counts it.
  bool addFontResource(const FileSystem& fs, std::string_view file);
  // The notification that the font table changed, sent to every top-level window.
  void broadcastFontChange() { ++broadcasts_; }

  const std::vector<std::string>& fonts() const { return fonts_; }
  int fontChangeBroadcasts() const { return broadcasts_; }

 private:
  std::vector<std::string> fonts_;
  int broadcasts_ = 0;
};

}  // namespace platform
