// The installation run: what happens once the user confirms the summary page. The wizard shows
// its progress layout and hands over here, inside its Next handler.
#pragma once

#include "setup/script/setup_context.h"

namespace setup {

class Tleader;

// Runs the installation with the choices the wizard leaves in SetupState and in its fields
// (folder text, group name), showing progress on the wizard's progress panel.
void RunInstallation(Tleader& wizard, SetupContext& context);

}  // namespace setup
