// The installer's three windows made for the program start: the start screen (which runs the
// default-folder and setup-type steps while it is created), the folder dialog and the wizard,
// linked to each other and to the services the composition root hands in.
#pragma once

#include "setup/Setup/program_start.h"
#include "setup/engine/copy_observer.h"
#include "setup/startscreen/tmain.h"
#include "setup/wizard/default_folder.h"
#include "setup/wizard/program_groups.h"
#include "setup/wizard/tdlg_folder.h"
#include "setup/wizard/tleader.h"

namespace setup {

// Each service left empty is taken from the context: its program starter and its DDE bus.
struct InstallerServices {
  // Starts a Windows command line (the old uninstaller of a previous installation).
  CommandStarter startProgram;
  // The program-group service's list of groups.
  GroupListRequest requestProgramGroups;
  // Called when the wizard hands over on page 9; RunInstallation when left empty.
  std::function<void(Tleader&, SetupContext&)> runInstallation;
  // Called around the run (which it must call once), for what watches the run from outside.
  std::function<void(Tleader&, const std::function<void()>& run)> aroundInstallation;
  // Told the copy stage's decision for each file; not owned, may be null.
  CopyObserver* copyObserver = nullptr;
};

// The windows as they are made, for the links between them and for callers that look at them.
struct InstallerWindows {
  Tmain* startScreen = nullptr;
  Tdlg_folder* folderDialog = nullptr;
  Tleader* wizard = nullptr;
};

// Factories for RunProgramStart. `made` and `services` must outlive the program start.
StartWindows MakeInstallerWindows(InstallerWindows& made, const InstallerServices& services);

}  // namespace setup
