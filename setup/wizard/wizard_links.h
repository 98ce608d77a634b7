// What the wizard reaches outside itself: the start screen's media player and the start screen
// itself, the program-group service, and the installation run. The program's composition root
// fills these; tests hand in recorders.
#pragma once

#include <functional>
#include <string>

#include "setup/wizard/program_groups.h"

namespace setup {

class Tleader;

// Every link may be left empty (no start screen, no service); errors of the start screen's media
// player never reach the wizard.
struct WizardLinks {
  // The start screen's media choice ("vtu.mid", "vtu.wav", "vtu.avi" beside the program), played
  // at once unless media/lt defers it to the installation run.
  std::function<void()> selectMedia;
  // Closes the start screen's media player (Exit).
  std::function<void()> closeMedia;
  // Destroys the start screen (Exit); closing it ends the program.
  std::function<void()> destroyStartScreen;
  // The program-group service's list of groups, asked when the programs folder is missing.
  GroupListRequest requestProgramGroups;
  // The installation run, started inside the Next handler once the progress layout shows.
  std::function<void(Tleader&)> runInstallation;
};

}  // namespace setup
