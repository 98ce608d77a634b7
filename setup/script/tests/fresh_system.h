// A fresh system root in a temporary folder with the installer's context over it, as the
// installer meets a machine: the base of the tests of its program start, windows and run.
// HeadlessSetup adds the window system on the headless backend with a virtual clock.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/clock/clock.h"
#include "platform/system/system.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "setup/script/setup_context.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

namespace setup::testing {

struct FreshSystem {
  static constexpr const char* kProgram = "C:\\CD\\SETUP.EXE";  // the installer as it starts from the CD

  // The installer itself is a 32-bit program (Bits32: on a 64-bit root it sees the 32-bit view);
  // tests of pieces that do not depend on the view keep the native one.
  explicit FreshSystem(platform::ProgramBits bits = platform::ProgramBits::Native)
      : system(platform::System::create(temp.path() / "root", {}, bits)) {}

  kittest::TempDir temp{"setup"};
  std::unique_ptr<platform::System> system;
  SetupContext context{system->fs(), system->registry()};

  std::filesystem::path host(const std::string& winPath) const {
    auto p = system->fs().toHost(winPath);
    if (!p) throw std::runtime_error("no host path for " + winPath);
    return *p;
  }
  // Writes bytes to a Windows path of the root, creating its folders.
  void writeWin(const std::string& winPath, std::string_view bytes) const {
    kittest::writeFile(host(winPath), bytes);
  }
};

struct HeadlessSetup : FreshSystem {
  using FreshSystem::FreshSystem;
  platform::VirtualClock clock;
  platform::ui::HeadlessBackend ui{clock};
  platform::ui::Application app{ui, clock};
};

}  // namespace setup::testing
