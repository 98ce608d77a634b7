/*
 * Builds the loading window's fixed 283 x 77 layout: the setup icon, a wrapping label of fixed
 * size and a progress bar starting at 0 with no text. The start-up work waits for the form's
 * create handler.
 */
#include "setup/Setup/ttrailer.h"

#include "platform/ui/application.h"
#include "setup/Setup/setup_icon.h"
#include "setup/script/loading_work.h"

namespace setup {

using namespace platform::ui;

Ttrailer::Ttrailer(Application& app, SetupContext& context, std::string programFile, std::string argument)
    : Form(app, "Ttrailer"),
      context_(context),
      programFile_(std::move(programFile)),
      argument_(std::move(argument)) {
  setCaption("Setup");
  setBorderStyle(BorderStyle::Single);
  setBorderIcons({false, false, false});
  setPosition(FormPosition::ScreenCenter);
  setClientSize({283, 77});
  Font system;  // the 8-point system font
  system.name = "MS Sans Serif";
  system.pointSize = 8;
  setFont(system);
  img_sp.setBitmap(MakeSetupIcon());
  Lbl.setWordWrap(true);
  Lbl.setAutoSize(false);
  pr_load16.setShowText(false);
  pr_load16.setBarColor(colors::activeCaption);
  pr_load16.setColor(colors::window);
  pr_load16.setPosition(0);
  onCreate = bind(this, &Ttrailer::FormCreate);
}

void Ttrailer::FormCreate() {
  // A false outcome means no script was found. The box comes first, then SetupExit{0} carries exit
  // code 0 out of the create handler; the label is set only when loading succeeded.
  LoadingOutcome outcome = RunLoadingWork(context_, programFile_, argument_);
  if (!outcome) {
    ShowMissingScriptMessage(app());
    throw SetupExit{0};
  }
  Lbl.setText(outcome.label);
}

}  // namespace setup
