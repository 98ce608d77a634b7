/*
 * Drives ConfirmAndUninstall on the headless backend with a virtual clock. Scripted answers reply
 * to its question, and the work passed in is a FakeWork whose progress callback inspects the open
 * progress window. Each case builds a fresh backend and application, so expectations set for one
 * answer cannot carry over to the next.
 */
#include "tools/uninstall/uninstall_window.h"

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/ui/headless.h"

namespace uninstall {
namespace {

using platform::MessageResult;

// The plan is dereferenced without a check, so ParseUninstallLog must accept this text. _g55, _g61
// and _g60 are the texts the test below expects as the question's caption, the window caption and
// the bar's label.
UninstallPlan germanPlan() {
  std::optional<UninstallPlan> plan = ParseUninstallLog(
      "[info]\r\ni=This file is needed to uninstall Demo\r\nname=Demo\r\n\r\n"
      "[language]\r\n_g55=Demo 1.0\r\n_g60=Gesamtfortschritt\r\n_g61=Deinstallation von Demo\r\n");
  return *plan;
}

// The work the window runs: reports progress the way Uninstall does and records what it saw.
struct FakeWork {
  std::vector<int> seen;
  bool ran = false;
  UninstallReport operator()(std::function<void(int, const std::string&)> progress) {
    ran = true;
    // Progress is reported at 0, 40 and 100, and a value enters seen only after the callback for
    // it has returned.
    for (int p : {0, 40, 100}) {
      progress(p, "step " + std::to_string(p));
      seen.push_back(p);
    }
    UninstallReport r;
    // One Removed step gives the returned report some content, so the window's closing message has
    // a finished run to tell of.
    r.steps.push_back({Step::Kind::Removed, "C:\\Demo\\demo.exe", ""});
    return r;
  }
};

TEST(UninstallWindow, AsksInTheInstallationsLanguageAndShowsProgress) {
  struct Case {
    MessageResult answer;
    bool runs;
  };
  for (const Case& c : {Case{MessageResult::Yes, true}, Case{MessageResult::No, false}}) {
    platform::VirtualClock clock;
    platform::ui::HeadlessBackend ui(clock);
    platform::ui::Application app(ui, clock);
    ui.responder().expectMessage({.text = "Deinstallation von Demo?",
                                  .caption = "Demo 1.0",
                                  .icon = platform::MessageIcon::Question,
                                  .buttons = platform::MessageButtons::YesNo,
                                  .answer = c.answer,
                                  .exactText = true});
    // The closing "Done." message is expected only when the work runs; a No answer ends before any
    // work starts.
    if (c.runs)
      ui.responder().expectMessage(
          platform::ui::MessageExpectation{.text = "Done.", .caption = "Deinstallation von Demo"});
    UninstallPlan plan = germanPlan();
    FakeWork work;
    std::string caption, label;
    int position = -1;
    // The wrapper forwards each report to the window first and only then reads the state of every
    // open progress window. The values left at the end are therefore those after the report at
    // 100.
    auto result = ConfirmAndUninstall(app, plan, [&](auto progress) {
      return work([&](int p, const std::string& what) {
        progress(p, what);
        for (platform::ui::Form* f : app.forms()) {
          if (auto* w = dynamic_cast<TUninstallProgress*>(f)) {
            caption = w->caption();
            label = w->Lbl_u.text();
            position = w->Pr_u.position();
            EXPECT_TRUE(w->visible());
            EXPECT_EQ(w->Lbl_o.text(), what);
          }
        }
      });
    });
    // With No, the result is empty and FakeWork is never called.
    EXPECT_EQ(result.has_value(), c.runs);
    EXPECT_EQ(work.ran, c.runs);
    // Every message that was set up as expected must have been shown.
    EXPECT_TRUE(ui.responder().unmet().empty());
    if (c.runs) {
      EXPECT_EQ(caption, "Deinstallation von Demo");
      EXPECT_EQ(label, "Gesamtfortschritt");
      EXPECT_EQ(position, 100);
    }
  }
}

}  // namespace
}  // namespace uninstall
