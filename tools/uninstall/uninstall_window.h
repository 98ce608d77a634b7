// The uninstaller with windows: a confirmation in the installation's own language (the log's
// message 61, "Uninstall <product>", asked as a question under the product's name, message 55),
// then a progress window (caption message 61, total-progress label message 60, a bar, the step
// under way) and a closing box with the outcome.
#pragma once

#include <functional>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "tools/uninstall/uninstall_plan.h"
#include "tools/uninstall/uninstaller.h"

namespace uninstall {

class TUninstallProgress : public platform::ui::Form {
 public:
  TUninstallProgress(platform::ui::Application& app, const UninstallPlan& plan);
  platform::ui::Label Lbl_u{*this, "Lbl_u", {8, 8, 304, 16}};
  platform::ui::ProgressBar Pr_u{*this, "Pr_u", {8, 28, 304, 18}};
  platform::ui::Label Lbl_o{*this, "Lbl_o", {8, 54, 304, 16}};
};

// Runs `work` (the uninstall, given the progress callback) after the user confirmed; nothing when
// the user said no.
std::optional<UninstallReport> ConfirmAndUninstall(
    platform::ui::Application& app, const UninstallPlan& plan,
    const std::function<UninstallReport(std::function<void(int, const std::string&)>)>& work);

}  // namespace uninstall
