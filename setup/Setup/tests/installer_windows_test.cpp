// The whole program start with its real windows on the headless backend: start screen, folder
// dialog and wizard in that order, a walk through the wizard from the message loop, Exit with its
// question, the hand-over on page 9, and the previous installation whose uninstaller ends it all.
#include "setup/Setup/installer_windows.h"

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/ui/dump.h"
#include "platform/ui/headless.h"
#include "setup/Setup/tests/temp_root.h"

using namespace platform;
using namespace platform::ui;
using namespace setup;
using namespace setup::testing;

namespace {

constexpr const char* kProgram = "C:\\CD\\SETUP.EXE";

struct Start : ::testing::Test {
  TempDir temp;
  std::unique_ptr<System> system = System::create(temp.path() / "root");
  SetupContext context{system->fs(), system->registry()};
  VirtualClock clock;
  HeadlessBackend ui{clock};
  Application app{ui, clock};
  InstallerWindows made;
  InstallerServices services;
  std::vector<std::string> started;
  std::vector<StartStep> steps;

  Start() {
    services.startProgram = [this](const std::string& c) { started.push_back(c); };
  }
  void write(const std::string& winPath, const std::string& text) {
    writeFile(*system->fs().toHost(winPath), text);
  }
  int run() {
    return RunProgramStart(app, context, kProgram, "", MakeInstallerWindows(made, services),
                           [this](StartStep s, Ttrailer&) { steps.push_back(s); });
  }
};

const std::string kScript = crlf({"[software]",
                                  "name_display=Demo",
                                  "name=DemoProduct",
                                  "dir=C:\\Demo",
                                  "prggrp=Demo",
                                  "o_standard=1",
                                  "o_custom=1",
                                  "Opt1_name=Program",
                                  "Opt1_space=1000",
                                  "Opt1_standard=1",
                                  "Opt1_custom=1",
                                  "[vercheck]",
                                  "v=5",
                                  "m=1",
                                  "[language]",
                                  "l27=Leave setup?",
                                  "l29=Demo setup",
                                  "l11=Remove the old version first?",
                                  "l30=Welcome",
                                  "l35=Ready"});

TEST_F(Start, WindowsComeInOrderAndExitFromTheLoopEndsWithZero) {
  write("C:\\CD\\setup.inf", kScript);
  write("C:\\CD\\vtu.wav", "RIFF");
  std::vector<std::string> captions;
  app.post([&] {
    ASSERT_NE(made.wizard, nullptr);
    Tleader& w = *made.wizard;
    captions.push_back(w.caption());
    for (int i = 0; i < 10 && context.state.page != 8; ++i) w.Btn_weiter.click();
    captions.push_back(w.caption());
    w.Btn_exit.click();
  });
  ui.responder().expectMessage({.text = "Leave setup?", .caption = "Setup", .answer = MessageResult::Yes});
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(ui.responder().unmet().empty());
  EXPECT_EQ(captions, (std::vector<std::string>{"Welcome", "Ready"}));
  EXPECT_EQ(steps, (std::vector<StartStep>{StartStep::LoadingScreenShown, StartStep::StartScreenCreated,
                                           StartStep::FolderDialogCreated, StartStep::GaugeFull,
                                           StartStep::WizardCreated}));
  EXPECT_EQ(app.title(), "Setup");
  EXPECT_TRUE(context.state.exitRequested);
  EXPECT_EQ(context.state.installDir, "C:\\Demo") << "set by the start screen's creation";
  EXPECT_EQ(context.state.totalStandard, 1000);
  // The wizard chose the wave file and the start screen's player played it, then Exit closed it.
  const auto& calls = ui.media().calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].what, "open");
  EXPECT_NE(calls[0].path.find("vtu.wav"), std::string::npos);
  EXPECT_EQ(calls[1].what, "play");
  EXPECT_EQ(calls.back().what, "close");
  EXPECT_TRUE(app.forms().empty()) << "every window is gone";
}

TEST_F(Start, HandOverOnPageNineEndsTheProgramCleanly) {
  write("C:\\CD\\setup.inf", kScript);
  app.post([&] {
    for (int i = 0; i < 10 && context.state.page != 8; ++i) made.wizard->Btn_weiter.click();
    made.wizard->Btn_weiter.click();
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(context.state.page, 9);
  EXPECT_FALSE(context.state.exitRequested);
  EXPECT_TRUE(ui.responder().shown().empty());
}

TEST_F(Start, OldUninstallerAnsweredYesEndsBeforeTheWizard) {
  write("C:\\CD\\setup.inf", kScript);
  ASSERT_TRUE(system->registry().writeString(
      RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoProduct",
      "UninstallString", "C:\\Old\\setup\\uninst.exe"));
  write("C:\\Old\\setup\\uninst.log", crlf({"[info]", "version=3", "dir=C:\\Old"}));
  ui.responder().expectMessage({.text = "Remove the old version first?", .answer = MessageResult::Yes});
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(ui.responder().unmet().empty());
  EXPECT_EQ(started, (std::vector<std::string>{"C:\\Old\\setup\\uninst.exe"}));
  EXPECT_EQ(made.wizard, nullptr);
  EXPECT_EQ(steps, (std::vector<StartStep>{StartStep::LoadingScreenShown}));
  EXPECT_TRUE(app.forms().empty());
}

}  // namespace
