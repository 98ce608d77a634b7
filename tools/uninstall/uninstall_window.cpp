/*
 * Asks the user to confirm, then shows a progress window while the caller's work runs, and closes
 * with a message box summarising the report. Texts come from the plan's language messages, with
 * English fallbacks.
 */
#include "tools/uninstall/uninstall_window.h"

namespace uninstall {

TUninstallProgress::TUninstallProgress(platform::ui::Application& app, const UninstallPlan& plan)
    : Form(app, "TUninstallProgress") {
  setCaption(plan.text(61, "Uninstall " + plan.productName));
  setBorderStyle(platform::ui::BorderStyle::Dialog);
  setPosition(platform::ui::FormPosition::ScreenCenter);
  setClientSize({320, 78});
  Lbl_u.setText(plan.text(60, "Total progress"));
  Pr_u.setRange(0, 100);
}

std::optional<UninstallReport> ConfirmAndUninstall(
    platform::ui::Application& app, const UninstallPlan& plan,
    const std::function<UninstallReport(std::function<void(int, const std::string&)>)>& work) {
  using platform::MessageButtons;
  using platform::MessageIcon;
  using platform::MessageResult;
  const std::string title = plan.text(61, "Uninstall " + plan.productName);
  const std::string product = plan.text(55, plan.productName);
  // Any answer other than Yes, including closing the box, ends here without running work.
  if (app.messageBox(title + "?", product, MessageButtons::YesNo, MessageIcon::Question) !=
      MessageResult::Yes)
    return std::nullopt;

  auto progress = app.createForm<TUninstallProgress>(plan);
  progress->show();
  // Lets the progress window paint before work starts and blocks.
  app.processMessages();
  UninstallReport report = work([&](int percent, const std::string& what) {
    progress->Pr_u.setPosition(percent);
    progress->Lbl_o.setText(what);
    // Pumping messages on each callback keeps the window responsive during the long, synchronous
    // work.
    app.processMessages();
  });
  // Refused steps count as failures in the outcome, alongside Failed ones.
  const int failed = report.count(Step::Kind::Failed) + report.count(Step::Kind::Refused);
  // A report with no Removed, Restored or Lowered step reads as "removed already", even if some
  // steps failed.
  std::string outcome = !report.changedAnything() ? "Nothing left to remove; it was removed already."
                        : failed == 0             ? "Done."
                                                  : std::to_string(failed) + " item(s) could not be removed.";
  app.messageBox(outcome, title, MessageButtons::Ok,
                 failed ? MessageIcon::Warning : MessageIcon::Information);
  return report;
}

}  // namespace uninstall
