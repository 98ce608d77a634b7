// What the recording stages of the run show and ask on the way: the wizard's upper label and bar,
// message boxes, the pump with its test of the Exit confirmation, and the fixed waits.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/application.h"
#include "setup/script/setup_context.h"

namespace setup {

struct StageUi {
  platform::ui::Application& app;
  // The progress panel's upper label and bar; each may be left empty.
  std::function<void(const std::string&)> setUpperLabel;
  std::function<void(int)> setUpperBar;
  // Pumps the queue and leaves the run (by throwing) when the user confirmed Exit. Empty: only
  // pumps.
  std::function<void()> pumpAndTestExit;
  // Brings the application's window to the foreground; may be left empty.
  std::function<void()> toForeground;

  void upperLabel(const std::string& text) const {
    if (setUpperLabel) setUpperLabel(text);
  }
  void upperBar(int position) const {
    if (setUpperBar) setUpperBar(position);
  }
  void pump() const {
    if (pumpAndTestExit)
      pumpAndTestExit();
    else
      app.processMessages();
  }
  // A plain message box with OK, titled with the application's title.
  void tell(const std::string& text) const;
};

// Shows the hourglass, pumps the queue until more than `seconds` whole seconds have passed on the
// application's clock and restores the cursor. Between pumps it sleeps a short slice on the
// clock, so on virtual time the wait costs no real time. When the context skips the fixed waits
// it pumps the queue once.
void WaitSeconds(const SetupContext& context, platform::ui::Application& app, int seconds);

}  // namespace setup
