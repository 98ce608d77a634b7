// The whole program start with its real windows on the headless backend: start screen, folder
// dialog and wizard in that order, a walk through the wizard from the message loop, Exit with its
// question, the hand-over on page 9, and the previous installation whose uninstaller ends it all.
#include "setup/Setup/installer_windows.h"

#include <gtest/gtest.h>

#include "platform/dde/bus.h"
#include "platform/shell/progman_service.h"
#include "platform/shell/program_starter.h"
#include "platform/ui/dump.h"
#include "setup/script/tests/fresh_system.h"
#include "setup/script/tests/script_text.h"

using namespace platform;
using namespace platform::ui;
using namespace setup;
using namespace setup::testing;

namespace {

// The fixture runs the real program start. MakeInstallerWindows fills made with the windows it
// creates. services.startProgram catches program launches, and steps records each StartStep the
// observer reports.
struct Start : ::testing::Test, HeadlessSetup {
  InstallerWindows made;
  InstallerServices services;
  std::vector<std::string> started;
  std::vector<StartStep> steps;

  Start() {
    // Programs the installer would start are recorded here instead of run, so a test can check the
    // exact command line.
    services.startProgram = [this](const std::string& c) { started.push_back(c); };
  }
  // Each call runs a whole program start, including the message loop. A test that calls it twice
  // must reset context.state, made and steps between the calls.
  int run() {
    return RunProgramStart(app, context, kProgram, "", MakeInstallerWindows(made, services),
                           [this](StartStep s, Ttrailer&) { steps.push_back(s); });
  }
};

// A minimal script with one component of 1000 in both the standard and custom setups. Its language
// lines supply the texts the tests expect in captions and message boxes.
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
                                  "l21=Setup is complete",
                                  "l27=Leave setup?",
                                  "l29=Demo setup",
                                  "l11=Remove the old version first?",
                                  "l30=Welcome",
                                  "l35=Ready"});

// The posted task runs only once the message loop has started, when the wizard exists. The click
// loop stops at page 8 and gives up after ten clicks, so a wizard that stalls cannot hang the
// test.
TEST_F(Start, WindowsComeInOrderAndExitFromTheLoopEndsWithZero) {
  writeWin("C:\\CD\\setup.inf", kScript);
  writeWin("C:\\CD\\vtu.wav", "RIFF");
  std::vector<std::string> captions;
  app.post([&] {
    ASSERT_NE(made.wizard, nullptr);
    Tleader& w = *made.wizard;
    captions.push_back(w.caption());
    for (int i = 0; i < 10 && context.state.page != 8; ++i) w.Btn_weiter.click();
    captions.push_back(w.caption());
    w.Btn_exit.click();
  });
  // Exit asks this question and the answer Yes confirms it. unmet() being empty afterwards proves
  // the box was really shown.
  ui.responder().expectMessage({.text = "Leave setup?", .caption = "Setup", .answer = MessageResult::Yes});
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(ui.responder().unmet().empty());
  // The wizard's caption follows its page: l30 on the first page, l35 on page 8.
  EXPECT_EQ(captions, (std::vector<std::string>{"Welcome", "Ready"}));
  EXPECT_EQ(steps, (std::vector<StartStep>{StartStep::LoadingScreenShown, StartStep::StartScreenCreated,
                                           StartStep::FolderDialogCreated, StartStep::GaugeFull,
                                           StartStep::WizardCreated}));
  EXPECT_EQ(app.title(), "Setup");
  EXPECT_TRUE(context.state.exitRequested);
  // installDir and totalStandard are set while the start screen is created, before the wizard
  // exists. 1000 is the only component's Opt1_space.
  EXPECT_EQ(context.state.installDir, "C:\\Demo") << "set by the start screen's creation";
  EXPECT_EQ(context.state.totalStandard, 1000);
  // The wizard chose the wave file and the start screen's player played it, then Exit closed it.
  const auto& calls = ui.media().calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].what, "open");
  EXPECT_NE(calls[0].path.find("vtu.wav"), std::string::npos);
  EXPECT_EQ(calls[1].what, "play");
  EXPECT_EQ(calls.back().what, "close");
  // Exit closed the start screen, which ended the loop; every FormPtr was then released.
  EXPECT_TRUE(app.forms().empty()) << "every window is gone";
}

// From page 8 one more click hands over to the installation. The run shows the l21 completion box,
// page becomes 9, and the program ends with 0.
TEST_F(Start, HandOverOnPageNineRunsTheInstallationToItsEnd) {
  writeWin("C:\\CD\\setup.inf", kScript);
  app.post([&] {
    for (int i = 0; i < 10 && context.state.page != 8; ++i) made.wizard->Btn_weiter.click();
    made.wizard->Btn_weiter.click();
  });
  ui.responder().expectMessage(
      {.text = "Setup is complete", .caption = "Setup", .icon = MessageIcon::Information, .exactText = true});
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(ui.responder().unmet().empty());
  EXPECT_EQ(context.state.page, 9);
  EXPECT_TRUE(context.state.exitRequested);
  // With nothing to copy the run still records the installation and registers its uninstaller.
  EXPECT_TRUE(system->fs().isFile("C:\\Demo\\setup\\uninst.log"));
  EXPECT_EQ(system->registry().readString(
                RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoProduct",
                "UninstallString"),
            "\"C:\\Demo\\setup\\uninst.exe\"");
}

// An UninstallString for the same product name, together with the uninst.log it points to, marks a
// previous installation. Answering Yes to l11 starts that uninstaller and ends the run before the
// wizard is made.
TEST_F(Start, OldUninstallerAnsweredYesEndsBeforeTheWizard) {
  writeWin("C:\\CD\\setup.inf", kScript);
  ASSERT_TRUE(system->registry().writeString(
      RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoProduct",
      "UninstallString", "C:\\Old\\setup\\uninst.exe"));
  writeWin("C:\\Old\\setup\\uninst.log", crlf({"[info]", "version=3", "dir=C:\\Old"}));
  ui.responder().expectMessage({.text = "Remove the old version first?", .answer = MessageResult::Yes});
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(ui.responder().unmet().empty());
  // The command line is the registered UninstallString exactly as stored, without added quotes.
  EXPECT_EQ(started, (std::vector<std::string>{"C:\\Old\\setup\\uninst.exe"}));
  EXPECT_EQ(made.wizard, nullptr);
  // Without a starter of its own the program start uses the context's.
  platform::ProgramStarter programs(system->fs(), system->registry());
  context.setPrograms(&programs);
  services.startProgram = {};
  // state and steps are reset so the second run starts like the first. The responder takes a fresh
  // expectation for the same question.
  context.state = SetupState{};
  steps.clear();
  ui.responder().expectMessage({.text = "Remove the old version first?", .answer = MessageResult::Yes});
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(programs.history().size(), 1u);
  EXPECT_EQ(programs.history()[0].commandLine, "C:\\Old\\setup\\uninst.exe");
  // Only the first step is reported. The run ends while the start screen is being created, before
  // StartScreenCreated is notified.
  EXPECT_EQ(steps, (std::vector<StartStep>{StartStep::LoadingScreenShown}));
  EXPECT_EQ(steps, (std::vector<StartStep>{StartStep::LoadingScreenShown}));
  EXPECT_TRUE(app.forms().empty());
}

// The programs folder the wizard looks at first names a folder that does not exist, so the list
// comes from the shell's program-group service over DDE (which keeps its groups in the user's
// Programs folder), or stays empty when no service runs.
TEST_F(Start, GroupListFromTheProgramGroupServiceOrEmptyWithoutOne) {
  const char* shellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  // Common Programs points at a folder that does not exist, so the wizard cannot take its list
  // from there.
  ASSERT_TRUE(
      system->registry().writeString(RootKey::LocalMachine, shellFolders, "Common Programs", "C:\\missing"));
  // The user's Programs folder as registered. The two group folders made in it must come back
  // through the service. The expected list also holds "Administrative Tools" and "StartUp", which
  // are not created here, and is in alphabetical order.
  const std::string user = *system->registry().readString(RootKey::CurrentUser, shellFolders, "Programs");
  for (const char* group : {"Zeta", "Accessories"})
    std::filesystem::create_directories(*system->fs().toHost(user + "\\" + group));
  writeWin("C:\\CD\\setup.inf", kScript);
  // Both cases run in one test, each pass with a new Bus. At the end of a pass the bus pointer,
  // state and made are reset so the next run starts clean.
  for (const bool service : {true, false}) {
    SCOPED_TRACE(service ? "service" : "no service");
    platform::dde::Bus bus(clock);
    if (service) {
      ASSERT_TRUE(platform::ProgmanService::registerOn(bus, system->fs(), system->registry()));
    }
    context.setDdeBus(&bus);
    std::vector<std::string> items;
    app.post([&] {
      items = made.wizard->lstprggrp.items();
      made.wizard->Btn_exit.click();
    });
    // alwaysAnswer is used instead of expectMessage because the Exit question comes once in each
    // pass.
    ui.responder().alwaysAnswer({.text = "Leave setup?", .answer = MessageResult::Yes});
    EXPECT_EQ(run(), 0);
    const std::vector<std::string> expected =
        service ? std::vector<std::string>{"Accessories", "Administrative Tools", "StartUp", "Zeta"}
                : std::vector<std::string>{};
    EXPECT_EQ(items, expected);
    // The bus is local to this pass, so the context must drop its pointer before the bus is
    // destroyed.
    context.setDdeBus(nullptr);
    context.state = SetupState{};
    made = InstallerWindows{};
  }
}

}  // namespace
