#include "platform/ui/qt/midi_synth.h"

#include <fluidsynth.h>

#include <cstdlib>

namespace platform::ui {

namespace {

void quietFluidSynth() {
  // Media errors are ignored; FluidSynth would otherwise print them on the terminal.
  static const bool once = [] {
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, nullptr, nullptr);
    return true;
  }();
  (void)once;
}

}  // namespace

struct MidiSynth::Impl {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  fluid_audio_driver_t* driver = nullptr;
  std::string file;
  bool started = false;

  ~Impl() {
    stopPlayer();
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
  void stopPlayer() {
    if (driver) delete_fluid_audio_driver(driver);
    driver = nullptr;
    if (player) {
      fluid_player_stop(player);
      delete_fluid_player(player);
    }
    player = nullptr;
    started = false;
  }
  // A fresh player at the start of the file, with the synthesizer silenced.
  bool newPlayer() {
    stopPlayer();
    fluid_synth_system_reset(synth);
    player = new_fluid_player(synth);
    return player && fluid_player_add(player, file.c_str()) == FLUID_OK;
  }
};

std::string MidiSynth::defaultSoundFont() {
  if (const char* env = std::getenv("KIT_SOUNDFONT"); env && *env) return env;
  return "/usr/share/sounds/sf2/FluidR3_GM.sf2";
}

MidiSynth::MidiSynth() = default;
MidiSynth::~MidiSynth() = default;

bool MidiSynth::open(const std::string& midiPath, const std::string& soundFont) {
  quietFluidSynth();
  impl_.reset();
  if (!fluid_is_midifile(midiPath.c_str()) || !fluid_is_soundfont(soundFont.c_str())) return false;
  auto impl = std::make_unique<Impl>();
  impl->settings = new_fluid_settings();
  if (!impl->settings) return false;
  // Samples are read when a preset is first used, so opening does not read the whole font.
  fluid_settings_setint(impl->settings, "synth.dynamic-sample-loading", 1);
  fluid_settings_setnum(impl->settings, "synth.sample-rate", 44100.0);
  impl->synth = new_fluid_synth(impl->settings);
  if (!impl->synth || fluid_synth_sfload(impl->synth, soundFont.c_str(), 1) == FLUID_FAILED) return false;
  impl->file = midiPath;
  impl_ = std::move(impl);
  return true;
}

bool MidiSynth::play() {
  if (!impl_ || !impl_->newPlayer()) return false;
  // Only these two drivers: others (JACK) may try to start a sound server.
  for (const char* name : {"pulseaudio", "alsa"}) {
    fluid_settings_setstr(impl_->settings, "audio.driver", name);
    impl_->driver = new_fluid_audio_driver(impl_->settings, impl_->synth);
    if (impl_->driver) break;
  }
  if (!impl_->driver || fluid_player_play(impl_->player) != FLUID_OK) {
    impl_->stopPlayer();
    return false;
  }
  impl_->started = true;
  return true;
}

bool MidiSynth::finished() const {
  return impl_ && impl_->started && impl_->player &&
         fluid_player_get_status(impl_->player) == FLUID_PLAYER_DONE;
}

void MidiSynth::stop() {
  if (impl_) impl_->stopPlayer();
}

std::vector<std::int16_t> MidiSynth::render(int frames) {
  std::vector<std::int16_t> out;
  if (!impl_ || frames <= 0 || !impl_->newPlayer() || fluid_player_play(impl_->player) != FLUID_OK)
    return out;
  constexpr int kBlock = 512;
  std::vector<std::int16_t> block(2 * kBlock);
  // Without an audio driver the player advances with the samples the synthesizer writes.
  for (int done = 0; done < frames && fluid_player_get_status(impl_->player) == FLUID_PLAYER_PLAYING;
       done += kBlock) {
    const int n = std::min(kBlock, frames - done);
    if (fluid_synth_write_s16(impl_->synth, n, block.data(), 0, 2, block.data(), 1, 2) != FLUID_OK) break;
    out.insert(out.end(), block.begin(), block.begin() + 2 * n);
  }
  impl_->stopPlayer();
  return out;
}

}  // namespace platform::ui
