#include "setup/engine/installation_run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>

#include "platform/shell/program_starter.h"
#include "platform/ui/message_box.h"
#include "setup/engine/completion.h"
#include "setup/engine/run_scope.h"
#include "setup/engine/shell_links.h"
#include "setup/engine/system_records.h"
#include "setup/engine/uninstall_entry.h"
#include "setup/script/loading_work.h"
#include "setup/script/macros.h"
#include "setup/script/script_message.h"
#include "setup/wizard/tleader.h"

namespace setup {

namespace {

// dirs_N walks i = 0 ... total; a script cannot make it walk further than this.
constexpr std::int32_t kMaxDirectories = 65535;
constexpr int kBackups = 50;

void Fail(const std::string& what) {
  throw std::system_error(std::make_error_code(std::errc::io_error), what);
}

void StartRun(RunScope& run) {
  SetupContext& ctx = run.context;
  SetupState& s = ctx.state;
  Tleader& w = run.wizard;

  // 1. The progress page, and the start-up texts once more (the folder may have changed).
  w.Btn_back.setEnabled(false);
  w.Btn_weiter.setEnabled(false);
  w.pUpdate();
  ExpandStartupTexts(ctx);

  // 2. Music deferred to the run.
  if (run.links.hasMedia && run.links.hasMedia() && ctx.scriptBool("media", "lt", false) &&
      run.links.playMedia) {
    run.links.playMedia();
    run.pump();
  }

  // 3. The run's state.
  std::int64_t required = 1;
  for (int n = 0; n < kOptionCount; ++n)
    if (s.selected[n]) required += s.optionSpace[n];
  s.requiredBytes = static_cast<std::int32_t>(std::clamp<std::int64_t>(required, 1, INT32_MAX));
  s.installDir = w.edt_verz.text();
  s.programGroup = w.Edt_prggroup.text();
  s.phase = 5;
  s.installRunning = true;
  s.uninstallDir = s.installDir + ctx.scriptString("uninst", "dir", "\\setup");
  s.compressTmpPath = s.uninstallDir + "\\compress.tmp";
  s.rollbackOnExit = false;

  // 4. The uninstall folder, which also holds the temporary archive.
  bool anySpace = false;
  for (int n = 1; n <= kOptionCount; ++n)
    anySpace = anySpace || (w.option(n).checked() && s.optionSpace[n - 1] >= 1);
  if ((s.uninstallEnabled || anySpace) && !ctx.fs().forceDirectories(s.uninstallDir))
    Fail("Unable to create directory " + s.uninstallDir);

  // 5. The log and the uninstaller.
  run.log.open([&w](const std::string& text) { w.Lbl_o.setText(text); });

  // 6. Registry settings shipped beside the program.
  const std::string regFile = s.exeDir + "vtu.reg";
  if (ctx.fs().isFile(regFile) && ctx.programs()) ctx.programs()->start("regedit \"" + regFile + "\"");

  // 7. The log's header.
  std::array<std::optional<std::string>, kOptionCount> captions;
  for (int n = 1; n <= kOptionCount; ++n)
    if (w.option(n).checked()) captions[n - 1] = w.option(n).text();
  run.log.writeHeader(captions);
}

void CreateDirectories(RunScope& run) {
  SetupContext& ctx = run.context;
  SetupState& s = ctx.state;
  for (int n = 1; n <= kOptionCount; ++n) {
    if (s.selected[n - 1]) {
      const std::string section = "dirs_" + std::to_string(n);
      const std::int32_t total = ctx.scriptInteger(section, "total", 0);
      for (std::int32_t i = 0; i <= std::min(total, kMaxDirectories); ++i) {
        const std::string value = ctx.scriptString(section, "d" + std::to_string(i), "_err");
        if (value == "_err") continue;
        run.wizard.Lbl_o.setText(run.message(57));
        const std::string dir = ExpandMacros(ctx, value);
        if (!ctx.fs().forceDirectories(dir)) Fail("Unable to create directory " + dir);
        run.log.recordDirectory(n, i, dir);
      }
      run.log.recordDirectoryTotal(n, total);
    }
    run.wizard.Pr_o.setPosition(n * 14);
  }
}

void MakeBackups(RunScope& run) {
  SetupContext& ctx = run.context;
  run.wizard.Pr_u.setPosition(1);
  for (int i = 1; i <= kBackups; ++i) {
    const std::string from = ctx.scriptString("bkp", std::to_string(i));
    if (from.empty()) continue;
    const std::string to = ctx.scriptString("bkp", "d" + std::to_string(i));
    ctx.fs().copyFile(ExpandMacros(ctx, from), ExpandMacros(ctx, to), false);
  }
}

void RecordInTheSystem(RunScope& run) {
  SetupContext& ctx = run.context;
  Tleader& w = run.wizard;
  const StageUi ui = run.stageUi();
  // 13. Associations, then the shell links.
  AssociateExtensions(ctx, run.log);
  MakeShellLinks(ctx, run.log, ui);
  // 14.
  w.Pr_o.setPosition(0);
  w.Pr_u.setPosition(99);
  // 15. The program group.
  if (ctx.state.groupPageApplies) BuildProgramGroup(ctx, run.log, ui);
  // 16. Text-file lines and INI entries.
  AppendTextLines(ctx);
  WriteIniEntries(ctx);
  // 17. Registry entries, the uninstall entry and, when files wait for the next start, the
  // program that moves them.
  WriteRegistryEntries(ctx, run.log, ui);
  WriteUninstallEntry(ctx);
  if (run.deferred.count >= 1) InstallDeferredCopier(ctx);
}

void Finish(RunScope& run) {
  SetupContext& ctx = run.context;
  Tleader& w = run.wizard;
  // 18. The log is saved; the music ends.
  run.log.close();
  if (run.links.stopMedia) run.links.stopMedia();
  // 19. Full bars and the end of the program.
  run.pump();
  w.Pr_o.setPosition(100);
  w.Lbl_o.setVisible(false);
  w.Pr_u.setPosition(100);
  w.Btn_exit.setEnabled(false);
  ShowClosingMessage(ctx, w);
  StartFinalPrograms(ctx, w.app());
}

}  // namespace

std::string RunScope::message(int n) const {
  return ScriptMessage(context, n);
}

StageUi RunScope::stageUi() {
  Tleader& w = wizard;
  return StageUi{w.app(), [&w](const std::string& text) { w.Lbl_o.setText(text); },
                 [&w](int position) { w.Pr_o.setPosition(position); }, [this] { pump(); },
                 [&w] { w.app().setForeground(w); }};
}

void RunScope::advancePictureShow() {
  if (links.advancePictureShow) links.advancePictureShow(wizard.Pr_u.position());
}

void RunScope::pump() {
  advancePictureShow();
  wizard.app().processMessages();
  if (context.state.exitRequested) throw RunCancelled{};
}

void RunScope::showOverallProgress() {
  const SetupState& s = context.state;
  wizard.Pr_u.setPosition(
      static_cast<int>(std::nearbyint(static_cast<double>(s.bytesDone) / s.requiredBytes * 97)) + 1);
}

std::string RunScope::targetDirectory(int option, std::int32_t index) const {
  return ExpandMacros(
      context, context.scriptString("dirs_" + std::to_string(option), "d" + std::to_string(index), "[]"));
}

void RunInstallation(Tleader& wizard, SetupContext& context, const RunLinks& links) {
  UninstallLog log(context);
  RunScope run{context, wizard, log, links, {}};
  try {
    StartRun(run);
    CreateDirectories(run);
    MakeBackups(run);
    wizard.Lbl_o.setText(run.message(14));
    context.state.bytesDone = 0;
    run.deferred.count = 0;
    CopyComponentFiles(run);
    wizard.Pr_o.setPosition(100);
    RecordInTheSystem(run);
    Finish(run);
  } catch (const RunCancelled&) {
    // The user confirmed leaving; the wizard's close-down decides about rolling back.
  } catch (const std::exception& e) {
    // The platform's error report; the run ends here and nothing is rolled back.
    wizard.app().messageBox(e.what(), wizard.app().title(), platform::MessageButtons::Ok,
                            platform::MessageIcon::Error);
  }
}

}  // namespace setup
