// Media on the Qt backend (offscreen, no sound card needed): FluidSynth renders a MIDI file with
// the General MIDI sound font, files that are no media fail to open, and a player with a display
// lays its video widget over the display panel once the form is on screen.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QVideoWidget>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/clock/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/media.h"
#include "platform/ui/qt/midi_synth.h"
#include "platform/ui/qt/qt_backend.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

using namespace platform::ui;

namespace {

// The files of these tests, in a folder of their own that goes at the end of the run.
std::string tempPath(const std::string& name) {
  static const kittest::TempDir folder("kit-media");
  return (folder / name).string();
}

void writeBytes(const std::string& path, const std::string& bytes) {
  kittest::writeFile(path, bytes);
}

std::string be32(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string le32(std::uint32_t v) {
  return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string le16(std::uint16_t v) {
  return {char(v), char(v >> 8)};
}

// A format-0 MIDI file: piano, middle C for one beat (96 ticks at 120 beats a minute).
std::string OneNoteMidi() {
  const std::string track = std::string("\x00\xC0\x00", 3) + std::string("\x00\x90\x3C\x64", 4) +
                            std::string("\x60\x80\x3C\x40", 4) + std::string("\x00\xFF\x2F\x00", 4);
  return "MThd" + be32(6) + std::string("\x00\x00\x00\x01\x00\x60", 6) + "MTrk" + be32(track.size()) + track;
}

// A mono 16-bit wave of a 440 Hz tone.
std::string ToneWave(int samples) {
  std::string data;
  for (int i = 0; i < samples; ++i)
    data += le16(
        static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / 22050))));
  return "RIFF" + le32(36 + data.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(22050) +
         le32(44100) + le16(2) + le16(16) + "data" + le32(data.size()) + data;
}

bool haveSoundFont() {
  return std::filesystem::exists(MidiSynth::defaultSoundFont());
}

TEST(MidiSynth, RendersANoteWithTheGeneralMidiFont) {
  if (!haveSoundFont()) GTEST_SKIP() << "no sound font at " << MidiSynth::defaultSoundFont();
  const std::string mid = tempPath("note.mid");
  writeBytes(mid, OneNoteMidi());
  MidiSynth synth;
  ASSERT_TRUE(synth.open(mid));
  const auto samples = synth.render(44100);
  ASSERT_FALSE(samples.empty());
  long long energy = 0;
  int peak = 0;
  for (std::int16_t s : samples) {
    energy += static_cast<long long>(s) * s;
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  }
  EXPECT_GT(peak, 1000) << "the note sounds";
  EXPECT_GT(energy, 0);
  // Rendering again starts from the beginning.
  EXPECT_EQ(synth.render(1024).size(), 2048u);
  std::filesystem::remove(mid);
}

TEST(MidiSynth, RefusesWhatIsNoMidiFileOrNoSoundFont) {
  const std::string notMidi = tempPath("not.mid");
  const std::string mid = tempPath("ok.mid");
  writeBytes(notMidi, "RIFF this is no MIDI file");
  writeBytes(mid, OneNoteMidi());
  struct Case {
    std::string file, font;
  };
  for (const Case& c : {Case{notMidi, MidiSynth::defaultSoundFont()},
                        Case{tempPath("missing.mid"), MidiSynth::defaultSoundFont()}, Case{mid, notMidi},
                        Case{mid, tempPath("missing.sf2")}}) {
    MidiSynth synth;
    EXPECT_FALSE(synth.open(c.file, c.font)) << c.file << " with " << c.font;
    EXPECT_FALSE(synth.play());
    EXPECT_TRUE(synth.render(100).empty());
  }
  std::filesystem::remove(notMidi);
  std::filesystem::remove(mid);
}

struct QtMedia : ::testing::Test {
  int argc = 1;
  char name[8] = "test";
  char* argv[2] = {name, nullptr};
  QtBackend backend{argc, argv};
  platform::RealClock clock;
  Application app{backend, clock};
};

TEST_F(QtMedia, OpenFailsForMissingAndBrokenFilesAndSucceedsForWaveAndMidi) {
  const std::string wav = tempPath("tone.wav");
  const std::string mid = tempPath("tune.mid");
  const std::string broken = tempPath("broken.mid");
  writeBytes(wav, ToneWave(2205));
  writeBytes(mid, OneNoteMidi());
  writeBytes(broken, "not midi");
  MediaPlayer mm(app, "mm");
  EXPECT_FALSE(mm.open(tempPath("missing.wav")));
  EXPECT_FALSE(mm.play()) << "nothing open";
  EXPECT_FALSE(mm.open(broken));
  // Without an audio device a sound cannot play, and the open says so.
  const bool canSound = !QMediaDevices::audioOutputs().isEmpty();
  EXPECT_EQ(mm.open(wav), canSound);
  EXPECT_EQ(mm.play(), canSound) << "the request returns at once";
  // Let playback run a while: nothing may crash, with or without a device.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 1500) QApplication::processEvents(QEventLoop::AllEvents, 50);
  if (haveSoundFont()) {
    EXPECT_TRUE(mm.open(mid));
    // Plays on a sound server or card when there is one; either way the call comes back and the
    // loop goes on.
    mm.play();
    waited.restart();
    while (waited.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(mm.isOpen());
  }
  mm.close();
  EXPECT_FALSE(mm.isOpen());
  for (const auto& p : {wav, mid, broken}) std::filesystem::remove(p);
}

TEST_F(QtMedia, VideoGoesIntoTheDisplayPanelOnceTheFormIsShown) {
  const std::string wav = tempPath("clip.wav");
  writeBytes(wav, ToneWave(22050));
  auto form = app.createForm<Form>("Screen");
  form->setClientSize({640, 480});
  Panel panel(*form, "Panel1", {100, 50, 320, 240});
  MediaPlayer mm(app, "mm");
  mm.setDisplay(&panel);
  ASSERT_TRUE(mm.open(wav)) << "opened before the form has a window, to play silently if need be";
  EXPECT_TRUE(mm.play());
  form->show();
  panel.setBounds({100, 50, 200, 150});
  QWidget* host = backend.widgetOf(panel);
  ASSERT_NE(host, nullptr);
  QVideoWidget* video = nullptr;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 3000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    video = host->findChild<QVideoWidget*>();
    if (video && video->size() == QSize(200, 150)) break;
  }
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->geometry(), QRect(0, 0, 200, 150));
  mm.close();
  QApplication::processEvents();
  EXPECT_EQ(host->findChild<QVideoWidget*>(), nullptr) << "closing removes the video widget";
  std::filesystem::remove(wav);
}

}  // namespace
