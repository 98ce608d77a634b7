/*
 * Builds the factories RunProgramStart calls to make the start screen, the folder dialog and the
 * wizard. Each new window is recorded in InstallerWindows so the links of the others can reach it.
 * The links are lambdas that read made when they are called, so they see windows created after the
 * links themselves. The services fill in or replace how programs are started, where the group list
 * comes from and how the installation is run.
 */
#include "setup/Setup/installer_windows.h"

#include "platform/shell/program_starter.h"
#include "setup/engine/completion.h"
#include "setup/engine/dde_int.h"
#include "setup/engine/installation_run.h"
#include "setup/wizard/setup_types.h"

namespace setup {

using namespace platform::ui;

namespace {

// The run the program makes: RunInstallation with the start screen's picture show and media, or
// the services' own run.
void RunTheInstallation(Tleader& wizard, SetupContext& context, const InstallerServices& services,
                        InstallerWindows& made) {
  // A run supplied by the services replaces the whole default below, including the start-screen
  // links and the copy observer.
  if (services.runInstallation) return services.runInstallation(wizard, context);
  RunLinks run;
  // Each link reads the start-screen pointer when it is called and does nothing when none was
  // recorded.
  run.advancePictureShow = [&made](int lowerProgress) {
    if (made.startScreen) made.startScreen->AdvancePictureShow(lowerProgress);
  };
  run.hasMedia = [&made] { return made.startScreen && !made.startScreen->mediaFile().empty(); };
  run.playMedia = [&made] {
    if (made.startScreen) made.startScreen->PlayMedia();
  };
  run.stopMedia = [&made] {
    if (made.startScreen) made.startScreen->mm.close();
  };
  run.copyObserver = services.copyObserver;
  RunInstallation(wizard, context, run);
}

}  // namespace

StartWindows MakeInstallerWindows(InstallerWindows& made, const InstallerServices& services) {
  StartWindows w;
  w.startScreen = [&made, &services](Application& app, SetupContext& context) -> FormPtr<Form> {
    StartScreenSteps steps;
    steps.defaultFolderAndPreviousInstallation = [&app, &context, &services] {
      CommandStarter start = services.startProgram;
      // Without a service, the command goes to the context's program starter, and it is dropped
      // when the context has none.
      if (!start)
        start = [&context](const std::string& commandLine) {
          if (context.programs()) context.programs()->start(commandLine);
        };
      DefaultFolderAndPreviousInstallation(context, app, start);
    };
    steps.loadSetupTypes = [&context] { LoadSetupTypes(context); };
    steps.offerRestart = [&app, &context] { OfferRestart(context, app); };
    auto form = app.createForm<Tmain>(context, std::move(steps));
    made.startScreen = form.get();
    return form;
  };
  w.folderDialog = [&made](Application& app, SetupContext& context) -> FormPtr<Form> {
    auto form = app.createForm<Tdlg_folder>(context);
    made.folderDialog = form.get();
    return form;
  };
  w.wizard = [&made, &services](Application& app, SetupContext& context) -> FormPtr<Form> {
    WizardLinks links;
    links.selectMedia = [&made] {
      if (made.startScreen) made.startScreen->SelectMedia();
    };
    links.closeMedia = [&made] {
      if (made.startScreen) made.startScreen->mm.close();
    };
    // The start screen is the main form: closing it ends the program.
    links.destroyStartScreen = [&made] {
      if (made.startScreen) made.startScreen->close();
    };
    links.requestProgramGroups = services.requestProgramGroups;
    if (!links.requestProgramGroups)
      links.requestProgramGroups = [&context] { return RequestProgramGroups(context.ddeBus()); };
    // run is wrapped in a std::function so that a surrounding service can be handed it by
    // reference.
    links.runInstallation = [&services, &context, &made](Tleader& wizard) {
      const std::function<void()> run = [&services, &context, &made, &wizard] {
        RunTheInstallation(wizard, context, services, made);
      };
      if (services.aroundInstallation)
        services.aroundInstallation(wizard, run);
      else
        run();
    };
    // Dereferences the folder dialog that its own factory recorded, so that factory must have run
    // before this one.
    auto form = app.createForm<Tleader>(context, *made.folderDialog, std::move(links));
    AttachWizardCloseDown(*form, context);
    made.wizard = form.get();
    return form;
  };
  return w;
}

}  // namespace setup
