/*
 * Runs the installer without a person, or watches a run that has one. UnattendedBackend wraps
 * another backend: forms the session refuses are kept hidden, and every message box goes through
 * session.answer before the inner backend, then to noteBox. start() posts drive() onto the message
 * loop, and drive() fills each page from the answers and presses Next. runInstallation calls
 * handOver, the run, then afterRun, which record the choices, the outcome, the uninstall log and
 * the deferred copies. exitCode turns the outcome into the process's code.
 */
#include "setup/Setup/unattended.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/text/printable.h"
#include "platform/ui/application.h"
#include "setup/engine/deferred_copy.h"
#include "setup/script/script_message.h"
#include "setup/wizard/tleader.h"

namespace setup {

using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;
using platform::ui::Form;

namespace {

// A walk through eight pages can take at most this many presses of Next; each page's check gets
// two of them.
constexpr int kMaxPresses = 32;
// The part of the uninstall log copied into the step log.
constexpr std::size_t kMaxLogCopyBytes = 4 * 1024 * 1024;
// The deferred copies listed in the step log.
constexpr int kMaxDeferredListed = 10000;

// Names an answer for the step log; a value outside the switch gives "?".
const char* ResultName(MessageResult r) {
  switch (r) {
    case MessageResult::Ok:
      return "OK";
    case MessageResult::Cancel:
      return "Cancel";
    case MessageResult::Abort:
      return "Abort";
    case MessageResult::Retry:
      return "Retry";
    case MessageResult::Ignore:
      return "Ignore";
    case MessageResult::Yes:
      return "Yes";
    case MessageResult::No:
      return "No";
  }
  return "?";
}

}  // namespace

UnattendedSession::UnattendedSession(UnattendedOptions options, std::ostream* errors, std::ostream* log)
    : options_(std::move(options)), errors_(errors), log_(log) {}

// Each line is escaped and flushed at once; with a null log stream nothing is written.
void UnattendedSession::logLine(const std::string& line) {
  if (log_) *log_ << platform::EscapeControlCharacters(line) << '\n' << std::flush;
}

void UnattendedSession::tellError(const std::string& line) {
  if (errors_) *errors_ << "setup: " << platform::EscapeControlCharacters(line) << '\n' << std::flush;
}

// Without a context every script message is the empty string.
std::string UnattendedSession::message(int n) const {
  return context_ ? ScriptMessage(*context_, n) : std::string();
}

// The wizard's own context is used unless setContext supplied one first. The walk is posted rather
// than run, so it starts from the message loop after start returns.
void UnattendedSession::start(Tleader& wizard) {
  wizard_ = &wizard;
  if (!context_) context_ = &wizard.context();
  logLine("wizard ready");
  if (silent()) wizard.app().post([this] { drive(); });
}

// This test comes before the silent check, so it also applies when a person is at the screen.
std::optional<MessageResult> UnattendedSession::answer(const std::string& text, const std::string&,
                                                       MessageButtons buttons, MessageIcon) {
  // Told not to restart: the restart prompt is declined, also in front of a person.
  if (buttons == MessageButtons::OkCancel && text == message(7) &&
      (options_.noRestart || options_.restartExitCode))
    return MessageResult::Cancel;
  if (!silent()) return std::nullopt;
  const Answers& a = options_.answers;
  // The remove-previous question is answered Yes unless the answers say otherwise.
  if (buttons == MessageButtons::YesNo && text == message(11))
    return a.removePrevious.value_or(true) ? MessageResult::Yes : MessageResult::No;
  // The cancel confirmation is always accepted; afterRun reads cancelConfirmed_ to end the run as
  // Cancelled.
  if (buttons == MessageButtons::YesNo && text == message(27)) {
    cancelConfirmed_ = true;
    return MessageResult::Yes;
  }
  if (buttons == MessageButtons::OkCancel && text == message(7))
    return a.restart.value_or(true) ? MessageResult::Ok : MessageResult::Cancel;
  // Disk prompts are matched by prefix: message 20 followed by one space, with the rest of the
  // text varying.
  const std::string diskPrompt = message(20) + " ";
  if (buttons == MessageButtons::OkCancel && text.compare(0, diskPrompt.size(), diskPrompt) == 0) {
    if (a.cancelAtMissingDisk.value_or(false)) {
      end(UnattendedOutcome::Cancelled, "cancelled at the prompt: " + text);
      return MessageResult::Cancel;
    }
    // Looked for once more; a disk still missing the second time ends the run.
    if (++diskPrompts_[text] >= 2) {
      end(UnattendedOutcome::CheckFailed, text);
      return MessageResult::Cancel;
    }
    return MessageResult::Ok;
  }
  // Any other box gets its default button.
  return DefaultButton(buttons);
}

void UnattendedSession::noteBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                                MessageResult answer) {
  // lastBox_ becomes the failure reason in drive and afterRun; a silent run also echoes each box
  // to the error stream.
  lastBox_ = text;
  const std::string line = "message \"" + caption + "\": \"" + text + "\" -> " + ResultName(answer);
  logLine(line);
  if (silent() && errors_) *errors_ << platform::EscapeControlCharacters(line) << '\n' << std::flush;
  // What an answers file would say to the same questions.
  if (buttons == MessageButtons::YesNo && text == message(11))
    recorded_.removePrevious = answer == MessageResult::Yes;
  const std::string diskPrompt = message(20) + " ";
  if (buttons == MessageButtons::OkCancel && text.compare(0, diskPrompt.size(), diskPrompt) == 0)
    recorded_.cancelAtMissingDisk = answer == MessageResult::Cancel;
  if (buttons == MessageButtons::OkCancel && text == message(7))
    recorded_.restart = answer == MessageResult::Ok;
}

// An interactive run shows every form; a very silent run shows none; a silent run shows only the
// wizard once it is on page 9.
bool UnattendedSession::showsForm(const Form& f) const {
  if (!silent()) return true;
  if (options_.verySilent) return false;
  return wizard_ && &f == wizard_ && context_ && context_->state.page == 9;
}

void UnattendedSession::end(UnattendedOutcome outcome, const std::string& why) {
  // The first outcome other than Installed is kept; Installed can still be replaced. For example,
  // CheckFailed followed by Cancelled stays CheckFailed with its first reason.
  if (outcome_ == UnattendedOutcome::NotReached || outcome_ == UnattendedOutcome::Installed) {
    outcome_ = outcome;
    failure_ = why;
  }
}

// Fills the page that is showing with the answers for it. False when the answers ask for
// something this product does not offer.
bool UnattendedSession::applyAnswers(int page) {
  Tleader& w = *wizard_;
  const Answers& a = options_.answers;
  switch (page) {
    case 3:
      if (a.folder) w.edt_verz.setText(*a.folder);
      break;
    case 4:
      if (a.type) {
        // Any type other than Standard or Minimum selects the custom button.
        platform::ui::RadioButton& r = *a.type == AnswerType::Standard  ? w.cf_standard
                                       : *a.type == AnswerType::Minimum ? w.cf_min
                                                                        : w.cf_custom;
        // An invisible button means the product does not offer that type.
        if (!r.visible()) {
          end(UnattendedOutcome::BadAnswers,
              std::string("setup type ") + AnswerTypeName(*a.type) + " is not offered by this product");
          return false;
        }
        if (!r.checked()) r.click();
      }
      break;
    case 5:
      if (a.components) {
        // Options 1 to 9 map to array slots 0 to 8. An invisible option that is not wanted is
        // skipped, and click is used only when the checked state differs, so each click toggles
        // toward the wanted state.
        for (int i = 1; i <= 9; ++i) {
          const bool want = (*a.components)[i - 1];
          if (want && !w.option(i).visible()) {
            end(UnattendedOutcome::BadAnswers,
                "component " + std::to_string(i) + " is not offered by this product");
            return false;
          }
          if (w.option(i).visible() && w.option(i).checked() != want) w.option(i).click();
        }
      }
      break;
    case 6:
      if (a.group) w.Edt_prggroup.setText(*a.group);
      break;
    case 7:
      if (a.user) w.Edit1.setText(*a.user);
      break;
    default:
      break;
  }
  return true;
}

void UnattendedSession::drive() {
  Tleader& w = *wizard_;
  SetupState& s = context_->state;
  std::map<int, int> failures;
  // Maps pages 1 to 8 to their panels, so an advance counts only if that page's panel is really
  // showing.
  auto shownPanel = [&](int page) -> const platform::ui::Control* {
    switch (page) {
      case 1:
        return &w.Ebn_welcome;
      case 2:
        return &w.Ebn_readme;
      case 3:
        return &w.Ebn_folder;
      case 4:
        return &w.Ebn_configuration;
      case 5:
        return &w.Ebn_components;
      case 6:
        return &w.Ebn_prggroup;
      case 7:
        return &w.ebn_reg;
      case 8:
        return &w.Ebn_start;
      default:
        return nullptr;
    }
  };
  // Runs for at most kMaxPresses presses and stops as soon as page 9 is reached.
  for (int press = 0; press < kMaxPresses && s.page < 9; ++press) {
    const int before = s.page;
    logLine("page " + std::to_string(before) + ": " + w.caption());
    if (!applyAnswers(before)) break;
    // Cleared before each press, so only a box raised by this press names the failure.
    lastBox_.clear();
    w.Btn_weiterClick();
    // Reaching page 9, or an application already terminating, returns without the final terminate.
    if (s.page >= 9 || w.app().terminated()) return;
    const platform::ui::Control* panel = shownPanel(s.page);
    // Success needs a higher page number and a visible panel for it; anything else is a check that
    // sent the wizard back.
    if (s.page > before && panel && panel->visible()) continue;
    // The check of the page before `page` sent the wizard back.
    const std::string why = lastBox_.empty() ? "a check failed on page " + std::to_string(s.page) : lastBox_;
    logLine("check failed on page " + std::to_string(s.page) + ": " + why);
    // Failures are counted per page the wizard landed on; the second failure on the same page ends
    // the run.
    if (++failures[s.page] >= 2) {
      end(UnattendedOutcome::CheckFailed, why);
      break;
    }
  }
  // A walk that ran out of presses or broke off without any outcome is marked CheckFailed.
  if (outcome_ == UnattendedOutcome::NotReached)
    end(UnattendedOutcome::CheckFailed, "the wizard did not reach its last page");
  w.app().terminate();
}

void UnattendedSession::fileDecided(const FileDecision& d) {
  std::string line = "file " + std::string(DecisionText(d.kind)) + ": " + d.target;
  // Only deferred files add the name they wait under.
  if (d.kind == FileDecision::Kind::Deferred) line += " (waiting as " + d.waitingAs + " for the next start)";
  logLine(line);
}

void UnattendedSession::handOver(Tleader& w) {
  handedOver_ = true;
  SetupContext& ctx = w.context();
  if (!context_) context_ = &ctx;
  const SetupState& s = ctx.state;
  // The folder is recorded only if it is non-empty, the group only when the group page applies,
  // the components only for a custom type, and the user only when the script's URS name switch is
  // on.
  if (!w.edt_verz.text().empty()) recorded_.folder = w.edt_verz.text();
  if (s.groupPageApplies) recorded_.group = w.Edt_prggroup.text();
  recorded_.type = w.cf_standard.checked() ? AnswerType::Standard
                   : w.cf_min.checked()    ? AnswerType::Minimum
                                           : AnswerType::Custom;
  if (*recorded_.type == AnswerType::Custom) {
    std::array<bool, 9> set{};
    for (int i = 1; i <= 9; ++i) set[i - 1] = w.option(i).checked();
    recorded_.components = set;
  }
  if (ctx.scriptBool("URS", "name", false)) recorded_.user = s.userName;
  logLine("installation starts");
  for (const std::string& line : w.m_start.lines()) logLine("  " + line);
}

void UnattendedSession::afterRun(Tleader& w) {
  SetupContext& ctx = w.context();
  const SetupState& s = ctx.state;
  // A confirmed cancel wins. Otherwise an exit request means success and anything else is an
  // install error, with the last box as the reason. Because end keeps the first failure, an
  // earlier CheckFailed stays.
  if (cancelConfirmed_)
    end(UnattendedOutcome::Cancelled, failure_.empty() ? "cancelled" : failure_);
  else if (s.exitRequested)
    end(UnattendedOutcome::Installed, "");
  else
    end(UnattendedOutcome::InstallError, lastBox_);
  // The run's own record of what it did: the uninstall log, as far as it was written.
  const std::string logFile = s.uninstallDir + "\\uninst.log";
  // Copied only with a log stream, a known uninstall folder and an existing uninst.log.
  if (log_ && !s.uninstallDir.empty() && ctx.fs().isFile(logFile)) {
    logLine("steps recorded in " + logFile + ":");
    if (auto host = ctx.fs().toHost(logFile)) {
      std::ifstream in(*host, std::ios::binary);
      // At most kMaxLogCopyBytes is read; resizing to gcount trims the buffer to what was read,
      // for example 1000 bytes from a 1000-byte log.
      std::string content(kMaxLogCopyBytes, '\0');
      in.read(content.data(), static_cast<std::streamsize>(content.size()));
      content.resize(static_cast<std::size_t>(in.gcount()));
      const std::string* text = &content;
      std::size_t pos = 0;
      // Splits on newlines and drops a trailing carriage return; a last line without a newline is
      // still logged.
      while (pos < text->size()) {
        std::size_t nl = text->find('\n', pos);
        if (nl == std::string::npos) nl = text->size();
        std::string line = text->substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        logLine("  " + line);
        pos = nl + 1;
      }
    }
  }
  // Files in use wait for the next start; their pairs are the run's record of them.
  const auto& reg = ctx.registry();
  // A missing count reads as "0", and text atoi cannot parse gives 0. The clamp keeps the count
  // between 0 and kMaxDeferredListed.
  const std::string count = reg.readString(platform::RootKey::LocalMachine, kCopyFilesKey, "").value_or("0");
  const int pairs = std::clamp(std::atoi(count.c_str()), 0, kMaxDeferredListed);
  for (int n = 1; n <= pairs; ++n) {
    // Pair n is stored as "d<n>" (the destination) and "s<n>" (the waiting name); a missing value
    // logs as "?".
    const auto key = [&](char c) {
      return reg.readString(platform::RootKey::LocalMachine, kCopyFilesKey, c + std::to_string(n))
          .value_or("?");
    };
    logLine("deferred until the next start: " + key('d') + " (waiting as " + key('s') + ")");
  }
  // A restart value of 2 means a log-off; any other non-zero value means a restart.
  if (s.restartNeeded != 0)
    logLine(s.restartNeeded == 2 ? "a log-off is needed to finish" : "a restart is needed to finish");
  // A silent run whose run ended on an error leaves the program itself.
  if (silent() && outcome_ == UnattendedOutcome::InstallError) w.app().terminate();
}

// Only silent runs map the outcome to a code; an interactive run keeps startCode. Silent runs that
// did not install report their reason on the error stream. A needed restart after success switches
// to restartExitCode when one is given, interactive or not.
int UnattendedSession::exitCode(int startCode) {
  const bool restartNeeded = context_ && context_->state.restartNeeded != 0;
  int code = startCode;
  if (silent()) {
    switch (outcome_) {
      case UnattendedOutcome::Installed:
        code = kExitInstalled;
        break;
      case UnattendedOutcome::BadAnswers:
        code = kExitBadArguments;
        break;
      case UnattendedOutcome::InstallError:
        code = kExitInstallError;
        break;
      case UnattendedOutcome::NotReached:
        failure_ = "the installer ended before the installation";
        code = kExitCancelled;
        break;
      default:
        code = kExitCancelled;
        break;
    }
    if (outcome_ != UnattendedOutcome::Installed) tellError(failure_);
  }
  if (outcome_ == UnattendedOutcome::Installed && restartNeeded) {
    if (options_.restartExitCode)
      code = *options_.restartExitCode;
    else if (silent())
      tellError("a restart is needed to finish the installation; none was made");
  }
  logLine("exit code " + std::to_string(code));
  return code;
}

// ---- backend ----

void UnattendedBackend::formShown(Form& f) {
  // Forms the session refuses never enter shown_, so later hide, activate, repaint and destroy
  // calls for them are not passed on.
  if (!session_.showsForm(f)) return;
  shown_[&f] = true;
  inner_.formShown(f);
}

void UnattendedBackend::formHidden(Form& f) {
  if (shown_.count(&f)) inner_.formHidden(f);
}

void UnattendedBackend::formDestroyed(Form& f) {
  // erase returns 1 only for a form that was shown, and only such a form is destroyed in the inner
  // backend.
  if (shown_.erase(&f)) inner_.formDestroyed(f);
}

void UnattendedBackend::formActivated(Form& f) {
  if (shown_.count(&f)) inner_.formActivated(f);
}

void UnattendedBackend::repaint(Form& f) {
  if (shown_.count(&f)) inner_.repaint(f);
}

MessageResult UnattendedBackend::messageBox(const std::string& text, const std::string& caption,
                                            MessageButtons buttons, MessageIcon icon) {
  // The session answers first; only when it gives nothing does the inner backend ask the person,
  // and every box is noted either way.
  const std::optional<MessageResult> given = session_.answer(text, caption, buttons, icon);
  const MessageResult r = given ? *given : inner_.messageBox(text, caption, buttons, icon);
  session_.noteBox(text, caption, buttons, r);
  return r;
}

}  // namespace setup
