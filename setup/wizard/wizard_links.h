// What the wizard reaches outside itself: the start screen's media player and the start screen
// itself, the program-group service, and the installation run. The program's composition root
// fills these; tests hand in recorders.
#pragma once

#include <functional>
#include <string>

#include "setup/wizard/program_groups.h"

namespace setup {

class Tleader;

// The start screen's media player. Every call may be left empty (no start screen); errors of
// the player never reach the wizard.
struct StartScreenMedia {
  std::function<void()> clearFileName;
  std::function<void(const std::string& windowsPath)> setFileName;
  std::function<void()> showVideoPanel;
  std::function<void()> openAndPlay;
  std::function<void()> close;
};

struct WizardLinks {
  StartScreenMedia media;
  // Destroys the start screen (Exit); closing it ends the program.
  std::function<void()> destroyStartScreen;
  // The program-group service's list of groups, asked when the programs folder is missing.
  GroupListRequest requestProgramGroups;
  // The installation run, started inside the Next handler once the progress layout shows.
  std::function<void(Tleader&)> runInstallation;
};

}  // namespace setup
