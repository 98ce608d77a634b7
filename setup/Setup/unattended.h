// Unattended installs: the same program start and the same wizard, its Next chain pressed from
// the message loop with the choices of an answers file, every message box answered (from the
// answers file, else with its default button) and written to standard error and the log.
//
//   UnattendedSession session(options, &std::cerr, logStream);
//   UnattendedBackend backend(innerBackend, session);    // answers boxes, hides the pages
//   ... RunProgramStart with the observer calling session.start(wizard) once it exists ...
//   return session.exitCode(codeOfTheProgramStart);
//
// An interactive run uses the same session to note the choices for --save-answers and the
// outcome for --log; its boxes go to the person.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "platform/ui/backend.h"
#include "platform/ui/form.h"
#include "platform/ui/media.h"
#include "setup/Setup/answers.h"
#include "setup/engine/copy_observer.h"
#include "setup/script/setup_context.h"

namespace setup {

class Tleader;

struct UnattendedOptions {
  bool silent = false;      // no pages; the progress panel when there is a display
  bool verySilent = false;  // no window at all
  bool noRestart = false;
  std::optional<int> restartExitCode;
  Answers answers;
};

enum class UnattendedOutcome { NotReached, Installed, Cancelled, CheckFailed, InstallError, BadAnswers };

// Exit codes of the installer's unattended conventions.
inline constexpr int kExitInstalled = 0;
inline constexpr int kExitCancelled = 1;
inline constexpr int kExitBadArguments = 2;
inline constexpr int kExitInstallError = 3;

class UnattendedSession final : public CopyObserver {
 public:
  // `errors` receives the lines a silent run writes to standard error, `log` the step log; each
  // may be null.
  UnattendedSession(UnattendedOptions options, std::ostream* errors, std::ostream* log);

  bool silent() const { return options_.silent || options_.verySilent; }
  void setContext(SetupContext& context) { context_ = &context; }

  // The wizard exists: a silent run queues the walk through its pages.
  void start(Tleader& wizard);
  // The installation run around `run`: notes the choices handed over and the outcome.
  template <class Run>
  void runInstallation(Tleader& wizard, Run&& run) {
    handOver(wizard);
    run();
    afterRun(wizard);
  }

  // A message box: in a silent run the answer it gets; nothing lets the person answer.
  std::optional<platform::MessageResult> answer(const std::string& text, const std::string& caption,
                                                platform::MessageButtons buttons, platform::MessageIcon icon);
  // Every box with its answer, whoever gave it.
  void noteBox(const std::string& text, const std::string& caption, platform::MessageButtons buttons,
               platform::MessageResult answer);
  // Whether a window may appear: in silent runs only the wizard's progress layout.
  bool showsForm(const platform::ui::Form& f) const;

  UnattendedOutcome outcome() const { return outcome_; }
  const std::string& failure() const { return failure_; }
  // The process's exit code; `startCode` is what the program start returned.
  int exitCode(int startCode);
  // The choices of this run as an answers file records them.
  const Answers& recorded() const { return recorded_; }
  bool handedOver() const { return handedOver_; }
  void logLine(const std::string& line);
  // Each file of the copy stage with what was decided: copied, kept by version, kept (read-only),
  // kept (never replaced), deferred until the next start, not written.
  void fileDecided(const FileDecision& decision) override;

 private:
  void drive();
  bool applyAnswers(int page);
  void handOver(Tleader& wizard);
  void afterRun(Tleader& wizard);
  void end(UnattendedOutcome outcome, const std::string& why);
  void tellError(const std::string& line);
  std::string message(int n) const;

  UnattendedOptions options_;
  std::ostream* errors_;
  std::ostream* log_;
  SetupContext* context_ = nullptr;
  Tleader* wizard_ = nullptr;
  UnattendedOutcome outcome_ = UnattendedOutcome::NotReached;
  std::string failure_;
  std::string lastBox_;
  std::map<std::string, int> diskPrompts_;
  bool cancelConfirmed_ = false;
  bool handedOver_ = false;
  Answers recorded_;
};

// A backend around another that lets the session answer message boxes and keep windows hidden.
class UnattendedBackend final : public platform::ui::Backend {
 public:
  UnattendedBackend(platform::ui::Backend& inner, UnattendedSession& session)
      : inner_(inner), session_(session) {}

  void attach(platform::ui::Application& app) override { inner_.attach(app); }
  void formShown(platform::ui::Form& f) override;
  void formHidden(platform::ui::Form& f) override;
  void formDestroyed(platform::ui::Form& f) override;
  void formActivated(platform::ui::Form& f) override;
  void repaint(platform::ui::Form& f) override;
  platform::ui::Size frameExtra(const platform::ui::Form& f) const override { return inner_.frameExtra(f); }
  void runLoop(const std::function<bool()>& done) override { inner_.runLoop(done); }
  void processMessages() override { inner_.processMessages(); }
  void wake() override { inner_.wake(); }
  void modalStarting(platform::ui::Form& f) override { inner_.modalStarting(f); }
  void startTimer(platform::ui::Form& f, int id, platform::Millis interval) override {
    inner_.startTimer(f, id, interval);
  }
  void stopTimer(platform::ui::Form& f, int id) override { inner_.stopTimer(f, id); }
  platform::MessageResult messageBox(const std::string& text, const std::string& caption,
                                     platform::MessageButtons buttons, platform::MessageIcon icon) override;
  void beep() override { inner_.beep(); }
  platform::ui::ScreenMetrics screen() const override { return inner_.screen(); }
  void setCursor(platform::ui::Cursor c) override { inner_.setCursor(c); }
  platform::ui::Size textExtent(const platform::ui::Font& font, const std::string& text) const override {
    return inner_.textExtent(font, text);
  }
  void flash(platform::ui::Form& f) override { inner_.flash(f); }
  std::unique_ptr<platform::ui::MediaDevice> createMediaDevice() override {
    return inner_.createMediaDevice();
  }
  std::optional<std::string> openFileDialog(platform::ui::Form* owner,
                                            const platform::ui::FileOpenRequest& request) override {
    return inner_.openFileDialog(owner, request);
  }
  void showHelp(int context, const std::filesystem::path& topic) override { inner_.showHelp(context, topic); }

 private:
  platform::ui::Backend& inner_;
  UnattendedSession& session_;
  std::map<const platform::ui::Form*, bool> shown_;
};

}  // namespace setup
