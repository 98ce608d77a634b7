/*
 * Writes the registry records for files to be put in place at the next start, and installs the
 * program that reads them. Each RecordDeferredCopy call adds one numbered pair and raises the
 * restart need.
 */
#include "setup/engine/deferred_copy.h"

#include <string>

namespace setup {

using platform::RootKey;

void RecordDeferredCopy(SetupContext& context, DeferredCopies& deferred, std::string_view target,
                        std::string_view tempPath) {
  context.state.restartNeeded = 1;
  // The count grows before use, so pairs start at 1: a third call writes the default value "3", s3
  // and d3.
  const std::string n = std::to_string(++deferred.count);
  platform::Registry& reg = context.registry();
  reg.writeString(RootKey::LocalMachine, kCopyFilesKey, "", n);
  reg.writeString(RootKey::LocalMachine, kCopyFilesKey, "s" + n, tempPath);
  reg.writeString(RootKey::LocalMachine, kCopyFilesKey, "d" + n, target);
}

void InstallDeferredCopier(SetupContext& context) {
  const SetupState& s = context.state;
  context.fs().copyFile(s.exeDir + "vtu_x32.ex_", s.windowsDir + "\\gendel32.exe", false);
  context.registry().writeString(RootKey::LocalMachine, kRunServicesOnceKey, "vt300",
                                 "\"" + s.windowsDir + "\\gendel32.exe\"");
}

}  // namespace setup
