// uninst.exe: undoes the installation described by "uninst.log" in its own folder.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/ini/ini_file.h"
#include "platform/registry/wine_server.h"
#include "platform/system/system.h"
#include "platform/text/ansi.h"
#include "platform/text/printable.h"
#include "tools/uninstall/uninstall_plan.h"
#include "tools/uninstall/uninstaller.h"
#ifdef KIT_HAVE_QT
#include "platform/clock/clock.h"
#include "platform/ui/qt/qt_backend.h"
#include "tools/uninstall/uninstall_window.h"
#endif

namespace {

// Printed to standard output for --help or /?, and to standard error after an unknown argument.
// The exit statuses it lists are the values main returns below.
constexpr const char* kUsage =
    "usage: uninst.exe [/silent] [--root DIR]\n"
    "Without /silent it asks first and shows its progress in a window (in the installation's own\n"
    "language, from the log); /silent asks nothing.\n"
    "Undoes the installation described by uninst.log in the uninstaller's own folder: the program\n"
    "group's items, the files and links, shared libraries no longer used, file associations,\n"
    "registry values, the uninstall entry, the folders the installation made, the log and the\n"
    "uninstaller itself. Nothing outside the root's own drives, and no system or shell folder, is\n"
    "ever removed. The root (a kit root or a Wine prefix) is DIR, else $APKIT_ROOT, else $WINEPREFIX,\n"
    "else the per-user default root.\n"
    "Exit status: 0 removed (or nothing was left), 1 something could not be removed or the log\n"
    "named what may not be touched (the log then stays for another run), 2 bad arguments,\n"
    "3 the log cannot be read (nothing is removed), 4 the user said no.\n";

// Log text is ANSI. It is converted to UTF-8 and its control characters are escaped before it
// reaches the terminal.
std::string printable(std::string_view ansi) {
  return platform::EscapeControlCharacters(platform::ansiToUtf8(ansi));
}

// The match ignores case, so "/SILENT", "-Silent" and "--silent" all switch off the questions.
bool isSilentSwitch(std::string_view a) {
  return platform::equalsIgnoreCase(a, "/silent") || platform::equalsIgnoreCase(a, "-silent") ||
         platform::equalsIgnoreCase(a, "--silent");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool silent = false;
  std::filesystem::path rootDir;
  // Arguments are handled in order. "/? bogus" prints the usage and returns 0, while "bogus /?"
  // stops at "bogus" with status 2.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "/?") {
      std::cout << kUsage;
      return 0;
    }
    if (isSilentSwitch(args[i])) {
      silent = true;
    } else if (args[i] == "--root" && i + 1 < args.size()) {
      rootDir = args[++i];
    } else {
      std::cerr << "uninst.exe: unknown argument \"" << platform::EscapeControlCharacters(args[i]) << "\"\n"
                << kUsage;
      return 2;
    }
  }
#ifndef KIT_HAVE_QT
  if (!silent) {
    std::cerr << "uninst.exe: built without windows, so there is no one to ask; run it with /silent\n";
    return 2;
  }
#else
  // A window needs one of these variables. Without any of them there is no way to ask, so the run
  // stops with status 2 before Qt is started.
  if (!silent && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
      !std::getenv("QT_QPA_PLATFORM")) {
    std::cerr << "uninst.exe: no display to ask on; run it with /silent\n";
    return 2;
  }
#endif
  // The default root is used only when no --root was given.
  if (rootDir.empty()) rootDir = platform::System::defaultRootDir();

  std::unique_ptr<platform::System> system;
  // A root that cannot be opened counts like an unreadable log: status 3, and nothing is touched.
  try {
    system = platform::System::open(rootDir, platform::ProgramBits::Bits32);
  } catch (const std::exception& e) {
    std::cerr << "uninst.exe: " << platform::EscapeControlCharacters(e.what()) << "\n";
    return 3;
  }
  // While a wineserver serves the prefix, nothing is removed: the registry could not be saved.
  try {
    // This check comes before the log is read, so a running server ends the run with status 1 and
    // no step is taken.
    platform::requireNoWineServer(system->root().hostDir());
  } catch (const std::system_error& e) {
    std::cerr << "uninst.exe: nothing is removed: " << e.what() << "\n";
    return 1;
  }
  std::error_code ec;
  // The running binary's real host path is mapped into a Windows path of the root. If there is no
  // such path, the uninstaller lies outside the root and the run exits with status 3.
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  std::optional<std::string> selfPath = system->fs().toWindows(self);
  if (!selfPath) {
    std::cerr << "uninst.exe: the uninstaller does not run from a folder of the root "
              << platform::EscapeControlCharacters(rootDir.string()) << "\n";
    return 3;
  }
  const std::string folder = selfPath->substr(0, selfPath->rfind('\\'));
  const std::string logPath = folder + "\\" + std::string(uninstall::kLogName);

  std::unique_ptr<platform::IniFile> log;
  std::optional<uninstall::UninstallPlan> plan;
  // This reason stands when the log file is absent. A failed read or a thrown exception replaces
  // it with its own reason.
  std::string why = "no " + std::string(uninstall::kLogName) + " in " + folder;
  try {
    if (system->fs().isFile(logPath)) {
      log = std::make_unique<platform::IniFile>(system->fs(), logPath);
      // Automatic saving is off, so changes made to the loaded log are not written as each one
      // happens.
      log->setAutoSave(false);
      plan = uninstall::ReadUninstallLog(*log, &why);
    }
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (!plan) {
    std::cerr << "uninst.exe: the log cannot be read, nothing is removed: " << printable(why) << "\n";
    return 3;
  }

  // The caption comes from the log's text 61, with "Uninstall " plus the product name handed over
  // as the default.
  const std::string caption = printable(plan->text(61, "Uninstall " + plan->productName));
  uninstall::UninstallOptions options;
  options.logPath = logPath;
  options.selfPath = *selfPath;
  uninstall::UninstallReport report;
#ifdef KIT_HAVE_QT
  if (!silent) {
    platform::RealClock clock;
    platform::ui::QtBackend backend(argc, argv);
    platform::ui::Application app(backend, clock);
    // The uninstall runs only inside this callback, after the window's progress callback has been
    // stored in the options. An empty result means the user declined, giving status 4.
    std::optional<uninstall::UninstallReport> asked = uninstall::ConfirmAndUninstall(
        app, *plan, [&](std::function<void(int, const std::string&)> progress) {
          options.progress = std::move(progress);
          return uninstall::Uninstall(*system, *log, *plan, options);
        });
    if (!asked) {
      std::cout << caption << ": cancelled, nothing removed\n";
      return 4;
    }
    report = std::move(*asked);
  } else
#endif
  {
    report = uninstall::Uninstall(*system, *log, *plan, options);
  }
  // Failed and refused steps both count against success and decide whether the exit status is 0 or
  // 1.
  int failed = report.count(uninstall::Step::Kind::Failed) + report.count(uninstall::Step::Kind::Refused);
  for (const uninstall::Step& s : report.steps) {
    // Items that were already gone are not listed, so a second run prints only what it actually
    // did.
    if (s.kind == uninstall::Step::Kind::AlreadyGone) continue;
    std::cout << caption << ": " << uninstall::KindText(s.kind) << ": " << printable(s.what);
    if (!s.reason.empty()) std::cout << " (" << printable(s.reason) << ")";
    std::cout << "\n";
  }
  // When nothing changed, the run says the installation was already removed. The exit status still
  // depends only on the failed count.
  if (!report.changedAnything())
    std::cout << caption << ": nothing left to remove; the installation was removed already\n";
  else if (failed == 0)
    std::cout << caption << ": done\n";
  else
    std::cout << caption << ": " << failed << " item(s) not removed; the log stays for another run\n";
  return failed == 0 ? 0 : 1;
}
