// MIDI files through FluidSynth with the General MIDI sound font Debian ships
// (fluid-soundfont-gm). Playback runs on FluidSynth's own audio thread and never blocks the
// caller; render() makes the samples without any audio device, for checks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class MidiSynth {
 public:
  // The General MIDI sound font: $KIT_SOUNDFONT when set, else Debian's default.
  static std::string defaultSoundFont();

  MidiSynth();
  ~MidiSynth();
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  // Loads the sound font and checks that the file is a MIDI file; false otherwise.
  bool open(const std::string& midiPath, const std::string& soundFont = defaultSoundFont());
  // Starts playback from the beginning on an audio device (PulseAudio, else ALSA); false when no
  // device can be opened.
  bool play();
  // True once a playback that was started has reached the end of the file.
  bool finished() const;
  void stop();
  // Plays the file from the beginning into 16-bit stereo samples at 44100 Hz, without a device:
  // `frames` frames (or fewer when the file ends first).
  std::vector<std::int16_t> render(int frames);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::ui
