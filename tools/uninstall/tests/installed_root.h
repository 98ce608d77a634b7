// A root that the real installation run installs into, with the built uninstaller and
// deferred-copy program on its medium and the program-group service on the bus, and its files and
// registry values for before-and-after comparisons.
#pragma once

#include <map>
#include <string>

#include "platform/dde/bus.h"
#include "platform/shell/progman_service.h"
#include "setup/engine/tests/run_fixture.h"
#include "tools/testing/process.h"
#include "tools/testing/registry_snapshot.h"
#include "tools/testing/snapshot.h"

namespace uninstall::testing {

inline const std::filesystem::path kTools = std::filesystem::path(KIT_BINARY_DIR) / "tools";

struct InstalledRoot : setup::testing::RunFixture {
  platform::dde::Bus bus{clock};

  InstalledRoot() {
    platform::ProgmanService::registerOn(bus, system->fs(), system->registry());
    context.setDdeBus(&bus);
  }
  // Puts the kit's programs on the medium, as mkdist does.
  void addKitPrograms() {
    std::filesystem::copy_file(kTools / "uninstall/uninstall", host("C:\\CD\\vtu_u32.ex_"));
    std::filesystem::copy_file(kTools / "gendel/gendel", host("C:\\CD\\vtu_x32.ex_"));
  }
  // The root's files without the medium the installation came from.
  kittest::RootSnapshot files() {
    kittest::RootSnapshot snap = kittest::snapshotRoot(temp.path() / "root/drive_c");
    std::erase_if(snap, [](const auto& entry) { return entry.first.rfind("CD", 0) == 0; });
    return snap;
  }
  // Every registry value as the hives on disk hold them (what a process that ran last left).
  std::map<std::string, std::string> values() {
    return kittest::registryValues(platform::System::open(system->root().hostDir())->registry());
  }
  kittest::ProcessResult kitroot(std::vector<std::string> args) {
    return kittest::runProcess(kTools / "kitroot/kitroot", args, temp.path());
  }
};

}  // namespace uninstall::testing
