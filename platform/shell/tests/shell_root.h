// A fresh system root with the shell's services over it: the DDE bus with "PROGMAN" on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/dde/bus.h"
#include "platform/shell/progman_service.h"
#include "platform/shell/shell_services.h"
#include "platform/system/system.h"
#include "tools/testing/temp_dir.h"

namespace platform::testing {

class ShellRoot : public ::testing::Test {
 protected:
  ShellRoot()
      : system(System::create(dir.path() / "root")),
        shell(system->fs(), system->registry(), clock),
        bus(shell.bus()),
        programs(system->root().shellFolder("Programs")) {}

  // Sends a command string to PROGMAN in one conversation, as the installer's run does.
  bool execute(const std::string& commands) {
    dde::Ddeml& lib = bus.library();
    dde::InstanceId id = 0;
    lib.initialize(id, dde::kAppCmdClientOnly);
    dde::Hsz name = lib.createStringHandle(id, "progman", dde::kCpWinAnsi);
    dde::HConv conv = lib.connect(id, name, 0);
    EXPECT_NE(conv, 0u);
    bool ok = lib.clientTransaction(commands.c_str(), static_cast<std::uint32_t>(commands.size() + 1), conv,
                                    0, dde::kCfText, dde::kXtypExecute, 5000) != 0;
    lib.uninitialize(id);
    return ok;
  }

  // Every file and folder under the root's drive C:, as host paths relative to it.
  std::vector<std::string> driveTree() const {
    std::vector<std::string> out;
    std::filesystem::path drive = dir.path() / "root" / "drive_c";
    for (const auto& e : std::filesystem::recursive_directory_iterator(drive))
      out.push_back(std::filesystem::relative(e.path(), drive).string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::filesystem::path host(const std::string& winPath) const { return *system->fs().toHost(winPath); }

  kittest::TempDir dir;
  std::unique_ptr<System> system;
  VirtualClock clock;
  ShellServices shell;
  dde::Bus& bus;
  std::string programs;
};

}  // namespace platform::testing
