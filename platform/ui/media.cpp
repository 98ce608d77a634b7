/*
 * MediaPlayer creates one backend device on its first open and reuses it for later files. It
 * forwards the device's ended reports to onNotify.
 */
#include "platform/ui/media.h"

#include <utility>

#include "platform/ui/application.h"

namespace platform::ui {

MediaPlayer::MediaPlayer(Application& app, std::string name) : app_(app), name_(std::move(name)) {}

MediaPlayer::~MediaPlayer() {
  close();
}

bool MediaPlayer::open(const std::string& hostPath) {
  close();
  fileName_ = hostPath;
  if (!device_) {
    device_ = app_.backend().createMediaDevice();
    // A backend without media leaves the player closed, since close() has already reset open_.
    if (!device_) return false;
    device_->ended = [this](MediaNotify n) {
      if (onNotify) onNotify(n);
    };
  }
  open_ = device_->open(hostPath, display_);
  return open_;
}

bool MediaPlayer::play() {
  return open_ && device_->play();
}

void MediaPlayer::close() {
  if (device_ && open_) device_->close();
  open_ = false;
}

}  // namespace platform::ui
