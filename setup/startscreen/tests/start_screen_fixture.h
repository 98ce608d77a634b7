// A start screen over a fresh system root: the program folder C:\CD\ with setup.inf and the
// bitmaps and media a test puts beside it, on the headless backend (1024 x 768 screen).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "setup/script/loading_work.h"
#include "setup/script/tests/fresh_system.h"
#include "setup/script/tests/script_text.h"
#include "setup/startscreen/tmain.h"

namespace setup::testing {

struct StartScreenTest : ::testing::Test, HeadlessSetup {
  std::vector<std::string> events;

  // The program folder C:\CD\ and what the tests put into it.
  std::filesystem::path onCd(const std::string& name) const { return host("C:\\CD\\" + name); }
  void put(const std::string& name, const std::string& bytes) { writeWin("C:\\CD\\" + name, bytes); }
  void putBitmap(const std::string& name, const platform::ui::Bitmap& b) { put(name, b.toBmp()); }

  // Writes the script (the lines of [main] and [media] and any other sections) and loads it.
  void loadScript(std::initializer_list<std::string_view> lines) {
    put("setup.inf", crlf(lines));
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
