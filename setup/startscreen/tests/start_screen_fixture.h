// A start screen over a fresh system root: the program folder C:\CD\ with setup.inf and the
// bitmaps and media a test puts beside it, on the headless backend (1024 x 768 screen).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/system/system.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "setup/Setup/tests/temp_root.h"
#include "setup/script/loading_work.h"
#include "setup/startscreen/tmain.h"

namespace setup::testing {

inline std::string crlfLines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

struct StartScreenTest : ::testing::Test {
  TempDir temp;
  std::unique_ptr<platform::System> system = platform::System::create(temp.path() / "root");
  SetupContext context{system->fs(), system->registry()};
  platform::VirtualClock clock;
  platform::ui::HeadlessBackend ui{clock};
  platform::ui::Application app{ui, clock};
  std::vector<std::string> events;

  std::filesystem::path host(const std::string& name) { return *system->fs().toHost("C:\\CD\\" + name); }
  void put(const std::string& name, const std::string& bytes) { writeFile(host(name), bytes); }
  void putBitmap(const std::string& name, const platform::ui::Bitmap& b) { put(name, b.toBmp()); }

  // Writes the script (the lines of [main] and [media] and any other sections) and loads it.
  void loadScript(std::initializer_list<std::string> lines) {
    put("setup.inf", crlfLines(lines));
    ASSERT_TRUE(RunLoadingWork(context, "C:\\CD\\SETUP.EXE", ""));
  }

  StartScreenSteps recordingSteps() {
    return StartScreenSteps{.defaultFolderAndPreviousInstallation = [this] { events.push_back("folder"); },
                            .loadSetupTypes = [this] { events.push_back("types"); },
                            .offerRestart = [this] { events.push_back("restart"); }};
  }

  platform::ui::FormPtr<Tmain> makeMain() { return app.createForm<Tmain>(context, recordingSteps()); }

  // The form shown and painted; its pixels.
  const platform::ui::Bitmap& painted(Tmain& main) {
    if (!main.visible()) main.show();
    main.repaint();
    const platform::ui::Bitmap* b = ui.lastPaint(main);
    EXPECT_NE(b, nullptr);
    return *b;
  }
};

}  // namespace setup::testing
