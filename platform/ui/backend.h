// What the application object needs from a window system. Two implementations: the headless
// backend (tests, unattended runs) and the Qt renderer (platform/ui/qt).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock/clock.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/geometry.h"
#include "platform/ui/message_box.h"

namespace platform::ui {

class Application;
class Form;
class MediaDevice;

struct ScreenMetrics {
  int width = 1024;
  int height = 768;
  int bitsPerPixel = 24;
};

enum class Cursor { Default, Busy };

class Backend {
 public:
  virtual ~Backend() = default;

  virtual void attach(Application& app) = 0;

  // Windows. A backend makes its live window when a form is first shown.
  virtual void formShown(Form& f) = 0;
  virtual void formHidden(Form& f) = 0;
  virtual void formDestroyed(Form& f) = 0;
  virtual void formActivated(Form& f) = 0;
  virtual void repaint(Form& f) = 0;
  // Outer size minus client size for the form's border style.
  virtual Size frameExtra(const Form& f) const;

  // Runs the message loop until `done` holds; returns when it does. Timers, posted messages and
  // user input are handled meanwhile.
  virtual void runLoop(const std::function<bool()>& done) = 0;
  // Handles what is waiting now, then returns.
  virtual void processMessages() = 0;
  // Something that a running loop's `done` looks at may have changed.
  virtual void wake() {}
  // A form's modal loop is about to run.
  virtual void modalStarting(Form&) {}

  virtual void startTimer(Form& f, int id, Millis interval) = 0;
  virtual void stopTimer(Form& f, int id) = 0;

  virtual MessageResult messageBox(const std::string& text, const std::string& caption,
                                   MessageButtons buttons, MessageIcon icon) = 0;
  virtual void beep() = 0;
  virtual ScreenMetrics screen() const = 0;
  virtual void setCursor(Cursor c) = 0;
  // Size of a text in a font; the headless backend estimates it from the font height.
  virtual Size textExtent(const Font& font, const std::string& text) const;
  // Draws attention to a form that is not active (the taskbar flash).
  virtual void flash(Form&) {}
  // A player for a form's media player; none when the backend plays no media.
  virtual std::unique_ptr<MediaDevice> createMediaDevice();

  // The file-open dialog over `owner` (may be null): the chosen path, or nothing when cancelled.
  virtual std::optional<std::string> openFileDialog(Form* owner, const FileOpenRequest& request) = 0;
  // Shows the help topic of a context; `topic` is its file (which may be missing).
  virtual void showHelp(int context, const std::filesystem::path& topic) = 0;
};

}  // namespace platform::ui
