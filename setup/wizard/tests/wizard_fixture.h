// A fresh system root with the installer's program in C:\CD, the start-up steps that come before
// the wizard (loading work, default folder, setup types), and the folder dialog and the wizard
// on the headless backend. Every message n of the script reads "m<n>" unless a case sets it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/system/system.h"
#include "platform/ui/application.h"
#include "platform/ui/dump.h"
#include "platform/ui/headless.h"
#include "setup/script/loading_work.h"
#include "setup/wizard/default_folder.h"
#include "setup/wizard/setup_types.h"
#include "setup/wizard/tdlg_folder.h"
#include "setup/wizard/tleader.h"

namespace setup::testing {

class WizardTempDir {
 public:
  WizardTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "setup-wizard-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~WizardTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The lines of a script joined with CR LF, after the message table "l<n>=m<n>" for n = 1 ... 70
// (a case's own [language] lines come first in that section and so win).
inline std::string ScriptText(const std::vector<std::string>& lines,
                              const std::vector<std::string>& language = {}) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  text += "[language]\r\n";
  for (const auto& l : language) text += l + "\r\n";
  for (int n = 1; n <= 70; ++n) text += "l" + std::to_string(n) + "=m" + std::to_string(n) + "\r\n";
  return text;
}

struct WizardFixture : ::testing::Test {
  static constexpr const char* kProgram = "C:\\CD\\SETUP.EXE";

  WizardTempDir temp;
  // The installer is a 32-bit program: on the (64-bit) root it sees the 32-bit view.
  std::unique_ptr<platform::System> system =
      platform::System::create(temp.path() / "root", {}, platform::ProgramBits::Bits32);
  SetupContext context{system->fs(), system->registry()};
  platform::VirtualClock clock;
  platform::ui::HeadlessBackend ui{clock};
  platform::ui::Application app{ui, clock};
  platform::ui::FormPtr<Tdlg_folder> dialog;
  platform::ui::FormPtr<Tleader> wizard;

  // What the wizard asked of the world outside it.
  std::vector<std::string> media;
  std::vector<std::string> started;
  int installationRuns = 0;
  int startScreenDestroyed = 0;
  GroupListRequest groupService;          // none: no program-group service
  std::function<void()> selectMediaNote;  // replaces the plain record of the media choice

  void writeWin(const std::string& winPath, const std::string& bytes) {
    auto host = system->fs().toHost(winPath);
    ASSERT_TRUE(host) << winPath;
    std::filesystem::create_directories(host->parent_path());
    std::ofstream(*host, std::ios::binary) << bytes;
  }

  WizardLinks links() {
    WizardLinks l;
    l.selectMedia = [this] {
      if (selectMediaNote)
        selectMediaNote();
      else
        media.push_back("select");
    };
    l.closeMedia = [this] { media.push_back("close"); };
    l.destroyStartScreen = [this] { ++startScreenDestroyed; };
    l.requestProgramGroups = [this] { return groupService ? groupService() : std::vector<std::string>{}; };
    l.runInstallation = [this](Tleader&) { ++installationRuns; };
    return l;
  }

  // The steps of the program start up to the wizard, with the script written first.
  void startUp(const std::string& script) {
    writeWin("C:\\CD\\setup.inf", script);
    ASSERT_TRUE(RunLoadingWork(context, kProgram, ""));
    DefaultFolderAndPreviousInstallation(context, app,
                                         [this](const std::string& c) { started.push_back(c); });
    LoadSetupTypes(context);
  }
  void makeWindows() {
    dialog = app.createForm<Tdlg_folder>(context);
    wizard = app.createForm<Tleader>(context, *dialog, links());
  }
  void start(const std::string& script) {
    startUp(script);
    makeWindows();
  }

  // The page whose panel shows: 1 ... 8, 9 for the progress panel, 0 for none.
  int visiblePage() const {
    Tleader& w = *wizard;
    platform::ui::Panel* panels[] = {&w.Ebn_welcome,    &w.Ebn_readme,   &w.Ebn_folder, &w.Ebn_configuration,
                                     &w.Ebn_components, &w.Ebn_prggroup, &w.ebn_reg,    &w.Ebn_start};
    int shown = 0;
    for (int i = 0; i < 8; ++i)
      if (panels[i]->visible()) {
        EXPECT_EQ(shown, 0) << "two pages show at once";
        shown = i + 1;
      }
    if (w.P_copy.visible()) shown = 9;
    return shown;
  }
  std::vector<std::string> boxTexts() {
    std::vector<std::string> out;
    for (const auto& m : ui.responder().shown()) out.push_back(m.text);
    return out;
  }
};

}  // namespace setup::testing
