/*
 * tell shows a plain OK box. WaitSeconds pumps messages in 10 ms slices under an hourglass until
 * the span has passed, or pumps only once when the context skips fixed waits.
 */
#include "setup/engine/stage_ui.h"

namespace setup {

namespace {
constexpr platform::Millis kPumpSlice = 10;
}

void StageUi::tell(const std::string& text) const {
  app.messageBox(text, app.title(), platform::MessageButtons::Ok, platform::MessageIcon::None);
}

void WaitSeconds(const SetupContext& context, platform::ui::Application& app, int seconds) {
  if (context.skipsFixedWaits()) {
    app.processMessages();
    return;
  }
  platform::ui::BusyCursor hourglass(app);
  platform::Clock& clock = app.clock();
  const platform::Millis start = clock.now();
  const platform::Millis span = static_cast<platform::Millis>(seconds) * 1000;
  for (;;) {
    app.processMessages();
    // The comparison is strict, so 4 seconds means pumping until more than 4000 ms have elapsed.
    if (clock.now() - start > span) break;
    clock.sleepFor(kPumpSlice);
  }
}

}  // namespace setup
