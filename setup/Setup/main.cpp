// The installer's program entry on this host: the system root and the program's own folder,
// then the window system (Qt, or headless), then the program start.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <system_error>

#include "platform/clock/clock.h"
#include "platform/registry/wine_server.h"
#include "platform/shell/session_control.h"
#include "platform/shell/shell_services.h"
#include "platform/system/system.h"
#include "platform/text/ansi.h"
#include "platform/text/printable.h"
#include "platform/ui/application.h"
#include "platform/ui/dump.h"
#include "platform/ui/headless.h"
#include "setup/Setup/answers.h"
#include "setup/Setup/command_line.h"
#include "setup/Setup/installer_windows.h"
#include "setup/Setup/program_start.h"
#include "setup/Setup/unattended.h"
#include "setup/engine/installation_run.h"
#include "setup/script/backslash.h"
#include "setup/script/loading_work.h"
#ifdef KIT_HAVE_QT
#include "platform/ui/qt/qt_backend.h"
#endif

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {

fs::path executablePath(const char* argv0) {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) p = fs::absolute(argv0, ec);
  return p;
}

// The script is looked for beside the program file only, with the name matched without regard
// to case as the file system of the installer matches it.
bool scriptBeside(const fs::path& dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (platform::equalsIgnoreCase(e.path().filename().string(), "setup.inf") && e.is_regular_file(ec))
      return true;
  }
  return false;
}

struct Ui {
  platform::RealClock clock;
  std::unique_ptr<Backend> backend;
  HeadlessBackend* headless = nullptr;
#ifdef KIT_HAVE_QT
  QtBackend* qt = nullptr;
#endif
};

std::unique_ptr<Ui> makeUi(bool headless, int& argc, char** argv) {
  auto ui = std::make_unique<Ui>();
#ifdef KIT_HAVE_QT
  if (!headless) {
    auto qt = std::make_unique<QtBackend>(argc, argv);
    ui->qt = qt.get();
    ui->backend = std::move(qt);
    return ui;
  }
#else
  (void)argc;
  (void)argv;
  if (!headless) std::cerr << "setup: built without windows; running headless\n";
#endif
  auto h = std::make_unique<HeadlessBackend>(ui->clock);
  h->responder().setStrict(false);
  h->responder().setLog(&std::cout);
  ui->headless = h.get();
  ui->backend = std::move(h);
  return ui;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto cl = setup::ParseCommandLine(args, error);
  if (!cl) {
    std::cerr << "setup: " << error << '\n' << setup::kUsage;
    return 2;
  }
  if (cl->help) {
    std::cout << setup::kUsage;
    return 0;
  }
  const bool silent = cl->silent || cl->verySilent;
  setup::UnattendedOptions options;
  options.silent = cl->silent;
  options.verySilent = cl->verySilent;
  options.noRestart = cl->noRestart;
  options.restartExitCode = cl->restartExitCode;
  if (cl->answers) {
    auto answers = setup::ReadAnswersFile(*cl->answers, error);
    if (!answers) {
      std::cerr << "setup: bad answers file: " << platform::EscapeControlCharacters(error) << '\n';
      return setup::kExitBadArguments;
    }
    options.answers = *answers;
  }
  std::ofstream logFile;
  if (cl->log) {
    logFile.open(*cl->log, std::ios::binary | std::ios::trunc);
    if (!logFile) {
      std::cerr << "setup: cannot write the log " << platform::EscapeControlCharacters(*cl->log) << '\n';
      return setup::kExitBadArguments;
    }
  }
  setup::UnattendedSession unattended(options, &std::cerr, cl->log ? &logFile : nullptr);
  try {
    const fs::path exe = executablePath(argv[0]);
    const fs::path programDir = fs::absolute(cl->programDir ? fs::path(*cl->programDir) : exe.parent_path());
    // A silent run without a display shows its progress nowhere rather than failing to start.
    const bool display =
        std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
    auto ui = makeUi(cl->headless || cl->verySilent || (cl->silent && !display), argc, argv);
    // Every box passes the unattended session: it answers them in silent runs and notes them.
    setup::UnattendedBackend backend(*ui->backend, unattended);
    Application app(backend, ui->clock);

    // Without a script nothing else happens: no root is opened or made, no window is shown.
    if (!scriptBeside(programDir)) {
      setup::ShowMissingScriptMessage(app);
      return unattended.exitCode(0);
    }

    const fs::path rootDir = cl->root ? fs::path(*cl->root) : platform::System::defaultRootDir();
    auto system = platform::System::openOrCreate(rootDir, {}, platform::ProgramBits::Bits32);
    // A Wine prefix whose wineserver runs would lose the run's registry entries when the server
    // ends: refused before anything is installed, not after the files are in place.
    try {
      platform::requireNoWineServer(system->root().hostDir());
    } catch (const std::system_error& e) {
      app.messageBox("Setup cannot install now: " + std::string(e.what()), "Setup",
                     platform::MessageButtons::Ok, platform::MessageIcon::Error);
      return silent ? setup::kExitInstallError : 1;
    }
    const std::string programWin = system->fs().mapMedium(programDir);
    if (programWin.empty()) {
      std::cerr << "setup: cannot reach " << programDir << " as a drive of the system root\n";
      return 1;
    }
    const std::string programFile =
        setup::EnsureTrailingBackslash(programWin) + platform::utf8ToAnsi(exe.filename().string());
    // A source folder that exists on this host becomes a drive of its own, like a second medium.
    std::string source = cl->source;
    std::error_code ec;
    if (!source.empty() && fs::is_directory(source, ec))
      source = system->fs().mapMedium(fs::absolute(source));

    setup::SetupContext context(system->fs(), system->registry());
    // The pauses are for someone watching the progress panel: a silent run that shows no window
    // skips them.
    context.setSkipsFixedWaits(cl->verySilent || (cl->silent && !display));
    unattended.setContext(context);
    setup::InstallerWindows made;
    setup::StartObserver observer = [&](setup::StartStep step, setup::Ttrailer& trailer) {
      if (step == setup::StartStep::WizardCreated && made.wizard && !cl->dump && !cl->screenshot)
        unattended.start(*made.wizard);
      // A picture run ends once the windows are built: nobody is there to walk the wizard.
      if (step == setup::StartStep::WizardCreated && (cl->dump || cl->screenshot)) throw setup::SetupExit{0};
      if (step != setup::StartStep::GaugeFull) return;
      if (cl->dump) std::ofstream(*cl->dump) << dumpForm(trailer);
#ifdef KIT_HAVE_QT
      if (cl->screenshot && ui->qt && !ui->qt->saveScreenshot(trailer, *cl->screenshot))
        std::cerr << "setup: cannot write " << *cl->screenshot << '\n';
#endif
    };
    // The shell of the system root: its program-group service on the DDE bus, programs, fonts,
    // and the session, whose restart and log-off requests are written to a file in the root.
    platform::ShellServices shell(system->fs(), system->registry(), ui->clock);
    platform::SessionControl session(system->root().hostDir() / "session-requests.txt");
    context.setDdeBus(&shell.bus());
    context.setPrograms(&shell.programs());
    context.setFonts(&shell.fonts());
    context.setSession(&session);
    setup::InstallerServices services;
    services.aroundInstallation = [&unattended](setup::Tleader& wizard, const std::function<void()>& run) {
      unattended.runInstallation(wizard, run);
    };
    services.copyObserver = &unattended;
    const int code = unattended.exitCode(setup::RunProgramStart(
        app, context, programFile, source, setup::MakeInstallerWindows(made, services), observer));
    // What the run wrote reaches the hives here, or the reason it cannot (a wineserver serving the
    // prefix, for one) is told, instead of being swallowed when the registry is closed.
    try {
      system->registry().save();
    } catch (const std::system_error& e) {
      std::cerr << "setup: " << platform::EscapeControlCharacters(e.what()) << '\n';
      system->registry().discardChanges();  // reported as not written: it stays so
      return silent ? setup::kExitInstallError : 1;
    }
    if (cl->saveAnswers) {
      if (!unattended.handedOver()) {
        std::cerr << "setup: no answers saved: the installation was not started\n";
      } else {
        const std::string text = setup::FormatAnswers(unattended.recorded());
        std::string check;
        std::ofstream out(*cl->saveAnswers, std::ios::binary | std::ios::trunc);
        if (!setup::ParseAnswers(text, check) || !(out << text))
          std::cerr << "setup: cannot save the answers: " << platform::EscapeControlCharacters(check) << '\n';
      }
    }
    return code;
  } catch (const std::exception& e) {
    // Input/output errors outside the archive reader end the program with the platform's report.
    std::cerr << "setup: " << platform::EscapeControlCharacters(e.what()) << '\n';
    return silent ? setup::kExitInstallError : 1;
  }
}
