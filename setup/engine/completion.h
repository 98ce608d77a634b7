// How an installation ends: the closing messages, the programs the script starts afterwards,
// and the wizard's close-down, which removes the temporary archive and, after a cancelled run
// that kept a log, starts the uninstaller to take back what was done.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "setup/script/setup_context.h"

namespace setup {

class Tleader;

// Waits 3 seconds, brings the program forward, shows software / msg2 (caption msg2t) when the
// script has one, gives the focus back to the wizard and shows message 21.
void ShowClosingMessage(SetupContext& context, Tleader& wizard);

// Starts start / run<i> (in its short form) with start / p<i> for i = 1 ... 9, without waiting;
// a line of one character or less is not started and start failures are not reported. Then
// settles restartNeeded (software / reboot unless a deferred copy asked for a restart) and ends
// the program.
void StartFinalPrograms(SetupContext& context, platform::ui::Application& app);

// The wizard's close-down, whenever it is destroyed: deletes "compress.tmp" and the files the
// wizard unpacked into the temp folder (`temporaryFiles`), removes an empty uninstall folder and,
// when the run was cancelled with logging on, saves the log with files / total =
// logFileCount + 1 and starts the uninstaller with "/silent".
void CloseDownWizard(SetupContext& context, const std::vector<std::string>& temporaryFiles = {});

// The restart prompt when the start screen is destroyed: with restartNeeded set, message 7 asks;
// OK asks the session to restart (1; message 8 when that is refused) or to log off (2), Cancel
// shows message 8.
void OfferRestart(SetupContext& context, platform::MessageBoxService& boxes);

// Makes CloseDownWizard the wizard's destruction handler.
void AttachWizardCloseDown(Tleader& wizard, SetupContext& context);

}  // namespace setup
