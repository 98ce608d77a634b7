// What the steps of one installation run share: the context, the wizard whose progress panel
// shows the run, the uninstall log, the start-screen links and the run's counters.
#pragma once

#include <string>

#include "setup/engine/deferred_copy.h"
#include "setup/engine/installation_run.h"
#include "setup/engine/stage_ui.h"
#include "setup/engine/uninstall_log.h"
#include "setup/wizard/tleader.h"

namespace setup {

// Thrown when the user confirmed leaving the installation during the run; the run returns at
// once. It is no std::exception, so the handlers that swallow the errors of one file let it pass.
struct RunCancelled {};

struct RunScope {
  SetupContext& context;
  Tleader& wizard;
  UninstallLog& log;
  const RunLinks& links;
  DeferredCopies deferred;

  SetupState& state() { return context.state; }
  std::string message(int n) const;
  // Advances the picture show for the lower bar, pumps the queue and leaves the run (throws
  // RunCancelled) when the user confirmed leaving.
  void pump();
  void advancePictureShow();
  // What the recording stages show and ask through.
  StageUi stageUi();
  // Pr_u from the bytes handled so far: nearest(bytesDone / requiredBytes * 97) + 1.
  void showOverallProgress();
  // The expanded folder of dirs_N / d<index> (default "[]"), which a file name follows directly.
  std::string targetDirectory(int option, std::int32_t index) const;
};

// The copy stage: the selected components' files from the compressed disk set, or from a plain
// medium when software / medium is 3.
void CopyComponentFiles(RunScope& run);

}  // namespace setup
