#include "setup/engine/installation_run.h"

#include "setup/wizard/tleader.h"

namespace setup {

void RunInstallation(Tleader& wizard, SetupContext& context) {
  // The installation run is not built yet: nothing is copied or recorded. Until it is, the
  // program ends here cleanly, as after a run that had nothing to do.
  (void)context;
  wizard.close();
  wizard.app().terminate();
}

}  // namespace setup
