// The installation run: what happens once the user confirms the summary page. The wizard shows
// its progress layout and hands over here, inside its Next handler.
#pragma once

#include <functional>

#include "setup/engine/copy_observer.h"
#include "setup/script/setup_context.h"

namespace setup {

class Tleader;

// What the run reaches on the start screen behind the wizard; each link may be left empty.
struct RunLinks {
  // The picture show's step for the lower bar's position (Tmain::AdvancePictureShow).
  std::function<void(int lowerProgress)> advancePictureShow;
  // Whether the start screen's media player has a file, and playing and stopping it.
  std::function<bool()> hasMedia;
  std::function<void()> playMedia;
  std::function<void()> stopMedia;
  // Told what was decided for each file of the copy stage; not owned, may be null.
  CopyObserver* copyObserver = nullptr;
};

// Runs the installation with the choices the wizard leaves in SetupState and in its fields
// (folder text, group name), showing progress on the wizard's progress panel. Returns when the
// run has finished, was cancelled or ended on an error (which it reports in a message box).
void RunInstallation(Tleader& wizard, SetupContext& context, const RunLinks& links = {});

}  // namespace setup
