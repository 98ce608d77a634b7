// SetupContext: everything an installer step works with. It holds the SetupState and refers to
// the platform services of one system root (files, registry), which it does not own. Tests make
// a fresh context over a fresh root; the program makes one for its whole run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs/file_system.h"
#include "platform/registry/registry.h"
#include "setup/script/macro_source.h"
#include "setup/script/setup_state.h"

namespace platform {
class FontTable;
class ProgramStarter;
class SessionControl;
namespace dde {
class Bus;
}
}  // namespace platform

namespace setup {

class SetupContext final : public MacroSource {
 public:
  SetupContext(platform::FileSystem& fileSystem, platform::Registry& registry)
      : fs_(fileSystem), registry_(registry) {}
  SetupContext(const SetupContext&) = delete;
  SetupContext& operator=(const SetupContext&) = delete;

  SetupState state;

  platform::FileSystem& fs() const { return fs_; }
  platform::Registry& registry() const { return registry_; }
  platform::SystemRoot& root() const { return fs_.root(); }

  // The DDE bus the shell's services are on, and the program starter; the program sets them, a
  // bare context has neither (nullptr).
  platform::dde::Bus* ddeBus() const { return ddeBus_; }
  void setDdeBus(platform::dde::Bus* bus) { ddeBus_ = bus; }
  platform::ProgramStarter* programs() const { return programs_; }
  void setPrograms(platform::ProgramStarter* programs) { programs_ = programs; }
  // The system's font table, which installed fonts join; nullptr in a bare context.
  platform::FontTable* fonts() const { return fonts_; }
  void setFonts(platform::FontTable* fonts) { fonts_ = fonts; }
  // Where restart and log-off requests go; nullptr in a bare context (requests then fail).
  platform::SessionControl* session() const { return session_; }
  void setSession(platform::SessionControl* session) { session_ = session; }

  // The run's fixed waits (before the registry entries, after the program group, before the
  // closing message) are there for the person watching and for a shell that takes its commands
  // late. A silent run that shows no window skips them; the shell here takes the group's commands
  // at once.
  bool skipsFixedWaits() const { return skipsFixedWaits_; }
  void setSkipsFixedWaits(bool skip) { skipsFixedWaits_ = skip; }

  // Reads of the open script; before the script is open every read gives its default.
  std::string scriptString(std::string_view section, std::string_view key, std::string_view def = {}) const;
  std::int32_t scriptInteger(std::string_view section, std::string_view key, std::int32_t def) const;
  bool scriptBool(std::string_view section, std::string_view key, bool def) const;

  // MacroSource: the values of SetupState, and exedirpos from the script.
  std::string installDir() const override { return state.installDir; }
  std::string windowsDir() const override { return state.windowsDir; }
  std::string systemDir() const override { return state.systemDir; }
  std::string iniVar(int index) const override;
  std::string regVar(int index) const override;
  std::string fontsDir() const override { return state.fontsDir; }
  std::string winVerText() const override { return state.winVerText; }
  std::string setupVerText() const override { return state.setupVerText; }
  std::string userName() const override { return state.userName; }
  std::string softwareName() const override { return state.softwareName; }
  std::string sourceDir() const override { return state.sourceDir; }
  std::string programFile() const override { return state.programFile; }
  std::int32_t exeDirPos() const override { return scriptInteger("software", "exedirpos", 0); }

 private:
  platform::FileSystem& fs_;
  platform::Registry& registry_;
  platform::dde::Bus* ddeBus_ = nullptr;
  platform::ProgramStarter* programs_ = nullptr;
  platform::FontTable* fonts_ = nullptr;
  platform::SessionControl* session_ = nullptr;
  bool skipsFixedWaits_ = false;
};

}  // namespace setup
