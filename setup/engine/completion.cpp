/*
 * Ends an installation: the closing messages, the programs the script starts afterwards, the
 * restart prompt and the wizard's close-down. StartFinalPrograms settles `restartNeeded` in the
 * shared SetupState, and OfferRestart acts on that value later (0 nothing, 1 restart, 2 log off).
 * The close-down reads `uninstallDir`, `compressTmpPath` and `rollbackOnExit` from the same state.
 * AttachWizardCloseDown hooks CloseDownWizard into the wizard's `onDestroy`, so the close-down
 * runs whenever the wizard is destroyed. When the run is to be rolled back, the uninstall log is
 * written and closed before the uninstaller is started.
 */
#include "setup/engine/completion.h"

#include <string>

#include "platform/shell/program_starter.h"
#include "platform/shell/session_control.h"
#include "setup/engine/stage_ui.h"
#include "setup/engine/uninstall_log.h"
#include "setup/script/macros.h"
#include "setup/script/script_message.h"
#include "setup/wizard/tleader.h"

namespace setup {

using platform::MessageButtons;
using platform::MessageIcon;

namespace {
// Upper end of the slot loop: the script keys run1 ... run9 and p1 ... p9.
constexpr int kFinalPrograms = 9;
constexpr int kClosingWaitSeconds = 3;
}  // namespace

void ShowClosingMessage(SetupContext& context, Tleader& wizard) {
  platform::ui::Application& app = wizard.app();
  WaitSeconds(context, app, kClosingWaitSeconds);
  app.setForeground(wizard);
  const std::string text = ExpandMacros(context, context.scriptString("software", "msg2"));
  if (!text.empty()) {
    const std::string caption = ExpandMacros(context, context.scriptString("software", "msg2t"));
    app.messageBox(text, caption, MessageButtons::Ok, MessageIcon::Information);
  }
  // Foreground is set again before message 21, whether or not the msg2 box was shown.
  app.setForeground(wizard);
  app.messageBox(ScriptMessage(context, 21), "Setup", MessageButtons::Ok, MessageIcon::Information);
}

void StartFinalPrograms(SetupContext& context, platform::ui::Application& app) {
  SetupState& s = context.state;
  for (int i = 1; i <= kFinalPrograms; ++i) {
    const std::string n = std::to_string(i);
    const std::string program = ExpandMacros(context, context.scriptString("start", "run" + n));
    // An empty slot whose program shortens to nothing and whose parameters are empty gives the
    // one-character line " ", which the size check below skips.
    const std::string line =
        context.fs().shortName(program) + " " + ExpandMacros(context, context.scriptString("start", "p" + n));
    // The show mode start / hide<i> has no meaning for the programs this system can start.
    if (line.size() > 1 && context.programs()) context.programs()->start(line);
  }
  // A 1 set by RecordDeferredCopy is kept, so the script's reboot value cannot lower it; otherwise
  // software / reboot decides, defaulting to 0.
  if (s.restartNeeded != 1) s.restartNeeded = context.scriptInteger("software", "reboot", 0);
  app.terminate();
  s.exitRequested = true;
}

void CloseDownWizard(SetupContext& context, const std::vector<std::string>& temporaryFiles) {
  SetupState& s = context.state;
  for (const std::string& file : temporaryFiles) context.fs().deleteFile(file);
  // The temporary archive and the uninstall folder are handled only when an uninstall folder was
  // set.
  if (!s.uninstallDir.empty()) {
    context.fs().deleteFile(s.compressTmpPath);
    context.fs().removeDirectory(s.uninstallDir);
  }
  // Only a run marked for rollback goes on to the uninstall log and the uninstaller.
  if (!s.rollbackOnExit) return;
  UninstallLog log(context);
  log.recordRollbackTotal();
  CloseUninstallLogQuietly(s);
  if (context.programs()) context.programs()->start("\"" + s.uninstallDir + "\\uninst.exe\" /silent");
}

void OfferRestart(SetupContext& context, platform::MessageBoxService& boxes) {
  const std::int32_t what = context.state.restartNeeded;
  if (what == 0) return;
  auto notRestarted = [&] {
    boxes.messageBox(ScriptMessage(context, 8), "Setup", MessageButtons::Ok, MessageIcon::None);
  };
  // Any answer but Ok, including closing the box, counts as a refusal and shows message 8.
  if (boxes.messageBox(ScriptMessage(context, 7), "Setup", MessageButtons::OkCancel, MessageIcon::None) !=
      platform::MessageResult::Ok)
    return notRestarted();
  platform::SessionControl* session = context.session();
  if (what == 1) {
    if (!session || !session->request(platform::SessionControl::Request::Restart)) notRestarted();
  } else if (what == 2) {
    if (session) session->request(platform::SessionControl::Request::LogOff);
  }
}

void AttachWizardCloseDown(Tleader& wizard, SetupContext& context) {
  // The earlier handler is copied so it still runs before the close-down. `context` and `wizard`
  // are captured by reference, so both must still exist when `onDestroy` fires.
  std::function<void()> before = wizard.onDestroy;
  wizard.onDestroy = [before, &context, &wizard] {
    if (before) before();
    CloseDownWizard(context, wizard.temporaryFiles());
  };
}

}  // namespace setup
