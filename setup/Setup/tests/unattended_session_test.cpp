// The unattended session over the real windows on the headless backend: the choices of an
// interactive walk recorded for --save-answers and replayed by a silent run, which windows a
// silent run lets appear, and the exit codes of a needed restart and of an installation error.
#include "setup/Setup/unattended.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/clock/clock.h"
#include "platform/shell/session_control.h"
#include "platform/ui/headless.h"
#include "setup/Setup/installer_windows.h"
#include "setup/engine/deferred_copy.h"
#include "setup/script/tests/fresh_system.h"
#include "setup/script/tests/script_text.h"

using namespace platform;
using namespace platform::ui;
using namespace setup;
using namespace setup::testing;

namespace {

// This product offers all three setup types and three options. Opt1 is in every type, Opt2 in
// standard and custom, and Opt3 only in custom. The language lines supply the box texts the tests
// search for: the name check, the old-version question, leaving setup, and Ready.
const std::string kScript = crlf({"[software]",
                                  "name_display=Demo",
                                  "name=DemoProduct",
                                  "dir=C:\\Demo",
                                  "prggrp=Demo",
                                  "o_standard=1",
                                  "o_min=1",
                                  "o_custom=1",
                                  "Opt1_name=Program",
                                  "Opt1_space=1000",
                                  "Opt1_standard=1",
                                  "Opt1_min=1",
                                  "Opt1_custom=1",
                                  "Opt2_name=Tables",
                                  "Opt2_space=1000",
                                  "Opt2_standard=1",
                                  "Opt2_custom=1",
                                  "Opt3_name=Examples",
                                  "Opt3_space=1000",
                                  "Opt3_custom=1",
                                  "[URS]",
                                  "name=1",
                                  "[language]",
                                  "l5=Please enter your name.",
                                  "l11=Remove the old version first?",
                                  "l27=Leave setup?",
                                  "l35=Ready"});

// A backend in front of the headless one that notes which forms were asked to appear.
class ShowRecorder final : public Backend {
 public:
  // Every call is passed on to inner unchanged, except beep, which is dropped, and formShown,
  // which is recorded by form name first.
  explicit ShowRecorder(Backend& inner) : inner_(inner) {}
  // Form names in the order formShown was called. A form shown twice appears twice.
  std::vector<std::string> shown;

  void attach(Application& app) override { inner_.attach(app); }
  void formShown(Form& f) override {
    shown.push_back(f.name());
    inner_.formShown(f);
  }
  void formHidden(Form& f) override { inner_.formHidden(f); }
  void formDestroyed(Form& f) override { inner_.formDestroyed(f); }
  void formActivated(Form& f) override { inner_.formActivated(f); }
  void repaint(Form& f) override { inner_.repaint(f); }
  void runLoop(const std::function<bool()>& done) override { inner_.runLoop(done); }
  void processMessages() override { inner_.processMessages(); }
  void wake() override { inner_.wake(); }
  void modalStarting(Form& f) override { inner_.modalStarting(f); }
  void startTimer(Form& f, int id, Millis interval) override { inner_.startTimer(f, id, interval); }
  void stopTimer(Form& f, int id) override { inner_.stopTimer(f, id); }
  MessageResult messageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                           MessageIcon icon) override {
    return inner_.messageBox(text, caption, buttons, icon);
  }
  void beep() override {}
  ScreenMetrics screen() const override { return inner_.screen(); }
  void setCursor(Cursor c) override { inner_.setCursor(c); }
  std::optional<std::string> openFileDialog(Form* owner, const FileOpenRequest& request) override {
    return inner_.openFileDialog(owner, request);
  }
  void showHelp(int context, const std::filesystem::path& topic) override { inner_.showHelp(context, topic); }

 private:
  Backend& inner_;
};

// What the wizard hands over to the installation run.
struct HandedOver {
  std::string folder, group, user;
  bool custom = false;
  // options[i-1] tells whether option i was checked. kScript defines options 1 to 3 only, so
  // expected values list three entries and leave the rest false.
  std::array<bool, 9> options{};
  bool operator==(const HandedOver&) const = default;
};

// One program start with its own session; `fakeRun` stands for the installation run.
struct Program : FreshSystem {
  SessionControl sessionControl;
  VirtualClock clock;
  HeadlessBackend ui{clock};
  // Members are constructed in declaration order, and each one here uses members declared above
  // it: recorder wraps ui, backend wraps recorder and session, and app uses backend. Reordering
  // them would hand a constructor a member that is not yet built.
  ShowRecorder recorder{ui};
  std::ostringstream errors, log;
  UnattendedSession session;
  UnattendedBackend backend{recorder, session};
  Application app{backend, clock};
  InstallerWindows made;
  InstallerServices services;
  HandedOver handedOver;
  // The default installation run copies nothing. It asks the program to exit and terminates the
  // application.
  std::function<void(Tleader&)> fakeRun = [](Tleader& w) {
    w.context().state.exitRequested = true;
    w.app().terminate();
  };

  // The script is placed at C:\\CD\\setup.inf for the start. The session gets the context, and the
  // context gets the session control, whose requests the restart tests read.
  explicit Program(UnattendedOptions options) : session(std::move(options), &errors, &log) {
    writeWin("C:\\CD\\setup.inf", kScript);
    session.setContext(context);
    context.setSession(&sessionControl);
    // Inside session.runInstallation the wizard's fields are copied into handedOver before fakeRun
    // is called. fakeRun is read at call time, so a test can replace it after construction.
    services.runInstallation = [this](Tleader& w, SetupContext&) {
      session.runInstallation(w, [&] {
        handedOver.folder = w.edt_verz.text();
        handedOver.group = w.Edt_prggroup.text();
        handedOver.user = w.Edit1.text();
        handedOver.custom = w.cf_custom.checked();
        for (int i = 1; i <= 9; ++i) handedOver.options[i - 1] = w.option(i).checked();
        fakeRun(w);
      });
    };
  }
  int run() {
    const int code = RunProgramStart(app, context, kProgram, "", MakeInstallerWindows(made, services),
                                     [this](StartStep s, Ttrailer&) {
                                       // WizardCreated is the first step at which made.wizard
                                       // exists, so the session starts on it.
                                       if (s == StartStep::WizardCreated) session.start(*made.wizard);
                                     });
    // session.exitCode maps the start's own result, for example to 3 after an error box or to a
    // requested restart exit code.
    return session.exitCode(code);
  }
};

// very=true gives very silent mode and false gives silent mode. A parse failure fails the calling
// test and leaves the answers empty.
UnattendedOptions Silent(const std::string& answers = "", bool very = true) {
  UnattendedOptions o;
  o.verySilent = very;
  o.silent = !very;
  std::string error;
  auto a = ParseAnswers(answers, error);
  EXPECT_TRUE(a) << error;
  if (a) o.answers = *a;
  return o;
}

TEST(UnattendedSession, InteractiveChoicesAreSavedAndASilentRunReplaysThem) {
  Program by_hand{UnattendedOptions{}};
  by_hand.app.post([&] {
    Tleader& w = *by_hand.made.wizard;
    SetupState& s = by_hand.context.state;
    // Without silent options, this lambda plays the person. It presses Next until page 9, setting
    // the folder on page 3, choosing custom on page 4, unticking option 2 on page 5, setting the
    // group on page 6 and the name on page 7. The bound of 12 presses ends the loop even if a page
    // refuses to advance.
    for (int press = 0; press < 12 && s.page < 9; ++press) {
      if (s.page == 3) w.edt_verz.setText("C:\\Other place");
      if (s.page == 4) w.cf_custom.click();
      if (s.page == 5 && w.Opt_2.checked()) w.Opt_2.click();
      if (s.page == 6) w.Edt_prggroup.setText("My tools");
      if (s.page == 7) w.Edit1.setText("Jane Doe");
      w.Btn_weiter.click();
    }
  });
  ASSERT_EQ(by_hand.run(), 0);
  ASSERT_TRUE(by_hand.session.handedOver());
  // After option 2 is unticked, options 1 and 3 stay ticked, which gives {true, false, true}.
  const HandedOver expected{"C:\\Other place", "My tools", "Jane Doe", true, {true, false, true}};
  EXPECT_EQ(by_hand.handedOver, expected);
  // The recorded choices are formatted with CRLF line ends and passed unchanged as the replay's
  // answers.
  const std::string saved = FormatAnswers(by_hand.session.recorded());
  EXPECT_NE(saved.find("components=1,3\r\n"), std::string::npos) << saved;

  Program replay{Silent(saved)};
  EXPECT_EQ(replay.run(), kExitInstalled) << replay.errors.str();
  EXPECT_EQ(replay.handedOver, expected) << replay.log.str();
  // In the replay every box is answered by the session, so the headless responder saw none.
  EXPECT_TRUE(replay.ui.responder().shown().empty()) << "no box reached the window system";
}

TEST(UnattendedSession, OnlyTheProgressLayoutAppearsInASilentRunAndNothingInAVerySilentOne) {
  Program silent{Silent("user=x\n", false)};
  ASSERT_EQ(silent.run(), kExitInstalled) << silent.errors.str();
  // Silent mode shows exactly one form, the wizard named Tleader, and the walk ends on page 9.
  // Very silent mode shows none.
  EXPECT_EQ(silent.recorder.shown, (std::vector<std::string>{"Tleader"}));
  EXPECT_EQ(silent.context.state.page, 9);
  Program verySilent{Silent("user=x\n")};
  ASSERT_EQ(verySilent.run(), kExitInstalled) << verySilent.errors.str();
  EXPECT_TRUE(verySilent.recorder.shown.empty());
}

// The restart prompt comes when the start screen goes: answered from the file (or OK), declined
// when told not to restart, and the exit code reports the need when asked to.
TEST(UnattendedSession, ANeededRestartIsMadeDeclinedOrReportedByTheExitCode) {
  using Request = SessionControl::Request;
  struct Case {
    std::string answers;
    std::optional<int> restartExitCode;
    bool noRestart;
    int restartNeeded;
    int exitCode;
    std::vector<Request> requests;
  };
  // With restartExitCode set and a restart needed, that code is returned and no request is made.
  // noRestart alone suppresses the request. Otherwise restartNeeded 1 asks for Restart and 2 for
  // LogOff. restart=no declines the restart. restartNeeded 0 leaves the code at 0 even when
  // restartExitCode is set.
  const std::vector<Case> cases = {
      {"", 7, false, 1, 7, {}},
      {"", 7, true, 2, 7, {}},
      {"", std::nullopt, true, 1, 0, {}},
      {"", std::nullopt, false, 1, 0, {Request::Restart}},
      {"", std::nullopt, false, 2, 0, {Request::LogOff}},
      {"restart=no\n", std::nullopt, false, 1, 0, {}},
      {"", 7, false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers + std::to_string(c.restartNeeded) + (c.noRestart ? " no-restart" : ""));
    UnattendedOptions o = Silent(c.answers + "user=x\n");
    o.restartExitCode = c.restartExitCode;
    o.noRestart = c.noRestart;
    Program p{o};
    // c is captured by reference. This works because p and its run end within the same iteration.
    p.fakeRun = [&](Tleader& w) {
      w.context().state.restartNeeded = c.restartNeeded;
      w.context().state.exitRequested = true;
      w.app().terminate();
    };
    EXPECT_EQ(p.run(), c.exitCode) << p.errors.str();
    EXPECT_EQ(p.sessionControl.requests(), c.requests) << p.errors.str();
  }
}

TEST(UnattendedSession, ToldNotToRestartTheInteractivePromptIsDeclinedToo) {
  UnattendedOptions o;
  o.noRestart = true;
  Program p{o};
  // This run is interactive, with no silent options. The posted presses walk to page 9 with a name
  // on page 7. The restart prompt is answered Cancel on the person's behalf, and that answer is
  // logged.
  p.fakeRun = [](Tleader& w) {
    w.context().state.restartNeeded = 1;
    w.context().state.exitRequested = true;
    w.app().terminate();
  };
  p.app.post([&] {
    for (int press = 0; press < 12 && p.context.state.page < 9; ++press) {
      if (p.context.state.page == 7) p.made.wizard->Edit1.setText("Jane");
      p.made.wizard->Btn_weiter.click();
    }
  });
  // The person sees the box after the restart prompt was declined for them.
  p.ui.responder().alwaysAnswer({.text = "", .answer = MessageResult::Ok});
  EXPECT_EQ(p.run(), 0);
  EXPECT_TRUE(p.sessionControl.requests().empty());
  EXPECT_NE(p.log.str().find("-> Cancel"), std::string::npos) << p.log.str();
}

TEST(UnattendedSession, DeferredCopiesOfTheRunAreInTheStepLog) {
  Program p{Silent("user=x\n")};
  // Two deferred copies recorded through the context must each appear as a log line, followed by
  // the note that a restart is needed, while the exit code stays installed.
  p.fakeRun = [](Tleader& w) {
    DeferredCopies deferred;
    RecordDeferredCopy(w.context(), deferred, "C:\\Demo\\a.dll", "C:\\temp\\~a.dll");
    RecordDeferredCopy(w.context(), deferred, "C:\\Demo\\b.dll", "C:\\temp\\~b.dll");
    w.context().state.exitRequested = true;
    w.app().terminate();
  };
  EXPECT_EQ(p.run(), kExitInstalled);
  const std::string log = p.log.str();
  EXPECT_NE(log.find("deferred until the next start: C:\\Demo\\a.dll (waiting as C:\\temp\\~a.dll)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("deferred until the next start: C:\\Demo\\b.dll (waiting as C:\\temp\\~b.dll)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("a restart is needed to finish"), std::string::npos) << log;
}

TEST(UnattendedSession, AnInstallationErrorEndsTheProgramWithThree) {
  Program p{Silent("user=x\n")};
  // The error box is only shown; this run neither requests an exit nor terminates. The session
  // answers the box OK, echoes it to errors with a setup: line, and the program ends with
  // kExitInstallError, logged as exit code 3.
  p.fakeRun = [](Tleader& w) {
    w.app().messageBox("Unable to create directory C:\\Demo", "Setup", MessageButtons::Ok,
                       MessageIcon::Error);
  };
  EXPECT_EQ(p.run(), kExitInstallError);
  EXPECT_NE(p.errors.str().find("\"Unable to create directory C:\\Demo\" -> OK"), std::string::npos)
      << p.errors.str();
  EXPECT_NE(p.errors.str().find("setup: Unable to create directory"), std::string::npos) << p.errors.str();
  EXPECT_NE(p.log.str().find("exit code 3"), std::string::npos);
}

TEST(UnattendedSession, BoxesAreAnsweredFromTheAnswersFileElseWithTheDefaultButton) {
  // When the answers file has no answer, the first button of each pair is taken.
  EXPECT_EQ(DefaultButton(MessageButtons::YesNo), MessageResult::Yes);
  EXPECT_EQ(DefaultButton(MessageButtons::OkCancel), MessageResult::Ok);
  EXPECT_EQ(DefaultButton(MessageButtons::RetryCancel), MessageResult::Retry);
  // A product that asks for the name without the name in the answers: the check fails twice.
  Program p{Silent("type=standard\n")};
  EXPECT_EQ(p.run(), kExitCancelled);
  EXPECT_FALSE(p.session.handedOver());
  std::size_t asked = 0;
  // Each search resumes one character past the previous hit, so every occurrence of the name text
  // in errors is counted.
  for (std::size_t at = p.errors.str().find("Please enter your name."); at != std::string::npos;
       at = p.errors.str().find("Please enter your name.", at + 1))
    ++asked;
  EXPECT_EQ(asked, 3u) << "two boxes and the final message\n" << p.errors.str();
  EXPECT_NE(p.log.str().find("check failed on page 7"), std::string::npos) << p.log.str();
}

// An older version is installed and the product offers to remove it first: the answer decides
// whether its uninstaller starts (and the installer ends without installing) or the run goes on.
TEST(UnattendedSession, ThePreviousInstallationQuestionIsAnsweredFromTheFile) {
  struct Case {
    std::string answers;
    int exitCode;
    bool uninstallerStarted;
  };
  // Without a previous= line, the default button Yes is taken, just as with previous=yes: the
  // uninstaller starts and the installer ends as cancelled.
  for (const Case& c : std::vector<Case>{{"previous=no\nuser=x\n", kExitInstalled, false},
                                         {"previous=yes\nuser=x\n", kExitCancelled, true},
                                         {"user=x\n", kExitCancelled, true}}) {
    SCOPED_TRACE(c.answers);
    Program p{Silent(c.answers)};
    // A [vercheck] section, a registry uninstall entry and an uninst.log with version=3 under
    // C:\\Old together make an older installation visible to the run.
    p.writeWin("C:\\CD\\setup.inf", kScript + crlf({"[vercheck]", "v=5", "m=1"}));
    ASSERT_TRUE(p.system->registry().writeString(
        RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoProduct",
        "UninstallString", "C:\\Old\\setup\\uninst.exe"));
    p.writeWin("C:\\Old\\setup\\uninst.log", crlf({"[info]", "version=3", "dir=C:\\Old"}));
    std::vector<std::string> started;
    // Started commands are collected instead of launched, so the test can tell whether the
    // uninstaller was started.
    p.services.startProgram = [&](const std::string& command) { started.push_back(command); };
    EXPECT_EQ(p.run(), c.exitCode) << p.errors.str();
    EXPECT_EQ(!started.empty(), c.uninstallerStarted);
    EXPECT_NE(p.errors.str().find("\"Remove the old version first?\" -> " +
                                  std::string(c.uninstallerStarted ? "Yes" : "No")),
              std::string::npos)
        << p.errors.str();
  }
}

}  // namespace
