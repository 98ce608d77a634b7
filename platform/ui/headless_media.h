// The headless backend's media: nothing sounds; every open, play and close is recorded, and a
// test says when playback ends (or that files fail to open).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/media.h"

namespace platform::ui {

struct MediaCall {
  std::string what;     // "open", "play", "close"
  std::string path;     // the file open at the time
  std::string display;  // name of the video control, empty for none
  friend bool operator==(const MediaCall&, const MediaCall&) = default;
};

class HeadlessMedia {
 public:
  HeadlessMedia() = default;
  HeadlessMedia(const HeadlessMedia&) = delete;
  HeadlessMedia& operator=(const HeadlessMedia&) = delete;

  std::unique_ptr<MediaDevice> createDevice();

  const std::vector<MediaCall>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // Opens fail from now on (a file the player cannot read, no sound device).
  void setOpenFails(bool f) { openFails_ = f; }
  // Every device that plays now reaches the end of its file and reports it; returns how many did.
  int finishPlayback(MediaNotify how = MediaNotify::Successful);
  // Devices playing now.
  int playing() const;

 private:
  class Device;
  friend class Device;
  std::vector<MediaCall> calls_;
  std::vector<Device*> devices_;
  bool openFails_ = false;
};

}  // namespace platform::ui
