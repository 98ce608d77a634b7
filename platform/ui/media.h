// The media player a form owns (the start screen's "mm"): opens a sound or video file, plays it
// from the start and reports the end of playback. What actually plays is a MediaDevice the
// backend makes: the headless backend records the calls, the Qt backend plays wave and video
// files with Qt Multimedia and MIDI files with FluidSynth. Playback never blocks the caller.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {

class Application;
class Control;

// How a play request ended, as the player reports it to its notify handler.
enum class MediaNotify { Successful, Aborted, Failure };

// A backend's player for one file at a time.
class MediaDevice {
 public:
  virtual ~MediaDevice() = default;
  // Opens a file given by its host path; video (if any) is shown inside `display` when one is
  // given. False when the file cannot be played.
  virtual bool open(const std::string& hostPath, const Control* display) = 0;
  // Starts playback from the beginning and returns at once; false when it cannot start.
  virtual bool play() = 0;
  virtual void close() = 0;
  // Set by the MediaPlayer; the device calls it on the loop's thread when playback ends.
  std::function<void(MediaNotify)> ended;
};

class MediaPlayer {
 public:
  MediaPlayer(Application& app, std::string name);
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  const std::string& name() const { return name_; }
  // The control that shows video (a panel); none plays sound only.
  void setDisplay(const Control* c) { display_ = c; }
  const Control* display() const { return display_; }

  // Closes what is open, then opens the file. False when it cannot be opened (or the backend
  // plays nothing).
  bool open(const std::string& hostPath);
  // Plays the open file from its start; false when nothing is open or it cannot start.
  bool play();
  void close();
  bool isOpen() const { return open_; }
  const std::string& fileName() const { return fileName_; }

  // Called when playback ends (or fails after it started).
  std::function<void(MediaNotify)> onNotify;

 private:
  Application& app_;
  std::string name_;
  const Control* display_ = nullptr;
  std::unique_ptr<MediaDevice> device_;
  std::string fileName_;
  bool open_ = false;
};

}  // namespace platform::ui
