// A fresh system root with the installer's context (fresh_system.h) and the window system on the
// Qt backend with the real clock, for the tests that draw the installer's windows offscreen.
#pragma once

#include "platform/clock/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/tests/screenshot_support.h"
#include "setup/script/tests/fresh_system.h"

namespace setup::testing {

// The application object Qt needs comes before any backend.
struct QtApplicationFirst {
  QtApplicationFirst() { platform::ui::test::ensureQtApplication("setup_window_tests"); }
};

struct QtSetup : QtApplicationFirst, FreshSystem {
  platform::RealClock clock;
  int argc = 0;
  platform::ui::QtBackend qt{argc, nullptr};
  platform::ui::Application app{qt, clock};
};

}  // namespace setup::testing
