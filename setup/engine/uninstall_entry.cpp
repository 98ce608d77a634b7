/*
 * Adds the uninstaller to the machine-wide uninstall list unless uninst / CP is false: the key is
 * named by the script's software / name, and the value points at the quoted uninst.exe.
 */
#include "setup/engine/uninstall_entry.h"

#include <string>

namespace setup {

void WriteUninstallEntry(SetupContext& context) {
  if (!context.scriptBool("uninst", "CP", true)) return;
  const SetupState& s = context.state;
  const std::string key = std::string(kUninstallListKey) + context.scriptString("software", "name");
  platform::Registry& reg = context.registry();
  reg.writeString(platform::RootKey::LocalMachine, key, "UninstallString",
                  "\"" + s.uninstallDir + "\\uninst.exe\"");
  reg.writeString(platform::RootKey::LocalMachine, key, "DisplayName", s.softwareName);
}

}  // namespace setup
