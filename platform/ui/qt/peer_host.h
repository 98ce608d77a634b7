// What the peers need of the backend that owns them: the application, for work that must wait
// until a widget's signal has returned, and the table that tells which control a widget shows.
#pragma once

class QWidget;

namespace platform::ui {

class Application;
class Control;

class PeerHost {
 public:
  virtual ~PeerHost() = default;
  virtual Application& app() const = 0;
  // Keys, focus and tooltips arriving at w belong to c (null: to the form's window itself).
  virtual void registerWidget(QWidget* w, Control* c) = 0;
  virtual void unregisterWidget(QWidget* w) = 0;
};

}  // namespace platform::ui
