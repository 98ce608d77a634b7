// The Qt backend's media device: wave and video files through Qt Multimedia (video in a
// QVideoWidget laid over the display control's widget), MIDI files through FluidSynth. Nothing
// here waits for the media: opening and playing return at once and failures are reported as
// false or, after the start, as the end of playback with MediaNotify::Failure.
#pragma once

#include <memory>

#include "platform/ui/media.h"

namespace platform::ui {

class QtBackend;

std::unique_ptr<MediaDevice> makeQtMediaDevice(QtBackend& backend);

}  // namespace platform::ui
