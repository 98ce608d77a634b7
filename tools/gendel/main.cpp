// gendel32: the deferred-copy program. Run at a system start (the root's start-once entry), it
// moves the copies that waited for their targets to come free into place.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/fs/system_root.h"
#include "platform/system/system.h"
#include "platform/text/ansi.h"
#include "platform/text/printable.h"
#include "tools/gendel/deferred_copier.h"

namespace {

constexpr const char* kUsage =
    "usage: gendel32 [--root DIR]\n"
    "Moves the copies recorded under HKEY_LOCAL_MACHINE\\Software\\vq\\CopyFiles over their targets.\n"
    "A pair whose target is still in use stays recorded and the program registers itself to run\n"
    "once at the next start. The root (a kit root or a Wine prefix) is DIR, else $APKIT_ROOT, else\n"
    "$WINEPREFIX, else the per-user default root.\n"
    "Exit status: 0 every pair done or kept for the next start, 1 a pair was refused or failed,\n"
    "2 bad arguments, 3 the root or its registry could not be opened or saved.\n";

std::string printable(std::string_view ansi) {
  return platform::EscapeControlCharacters(platform::ansiToUtf8(ansi));
}

}  // namespace

int main(int argc, char** argv) {
  // Skips argv[0], the program's own name.
  std::vector<std::string> args(argv + 1, argv + argc);
  std::filesystem::path rootDir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::cout << kUsage;
      return 0;
    }
    // A trailing "--root" with no folder after it falls through to the unknown-argument branch and
    // exits 2.
    if (args[i] == "--root" && i + 1 < args.size()) {
      rootDir = args[++i];
    } else {
      std::cerr << "gendel32: unknown argument \"" << platform::EscapeControlCharacters(args[i]) << "\"\n"
                << kUsage;
      return 2;
    }
  }
  // An empty path after the loop means no --root was given.
  if (rootDir.empty()) rootDir = platform::System::defaultRootDir();

  std::unique_ptr<platform::System> system;
  try {
    // Opened in the 32-bit program view. Any exception from open, such as a missing root, ends
    // with exit 3.
    system = platform::System::open(rootDir, platform::ProgramBits::Bits32);
  } catch (const std::exception& e) {
    std::cerr << "gendel32: " << platform::EscapeControlCharacters(e.what()) << "\n";
    return 3;
  }

  std::error_code ec;
  // The error_code overload does not throw; on failure self is empty. When toWindows gives no
  // Windows name, the command falls back to gendel32.exe in the root's Windows folder.
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  std::string selfPath =
      system->fs().toWindows(self).value_or(system->root().windowsDir() + "\\gendel32.exe");

  // The quoted command is what gets registered to run at the next start while pairs remain, as the
  // test checks.
  gendel::CopyReport report = gendel::CarryOutDeferredCopies(*system, "\"" + selfPath + "\"");
  bool failed = false;
  for (const gendel::PairOutcome& pair : report.pairs) {
    using S = gendel::PairOutcome::Status;
    // Only Refused and Failed set the exit status to 1. InUse, SourceMissing and Incomplete leave
    // it at 0.
    failed = failed || pair.status == S::Refused || pair.status == S::Failed;
    std::cout << pair.number << ": " << printable(pair.source) << " -> " << printable(pair.target) << ": "
              << gendel::StatusText(pair.status);
    if (!pair.reason.empty()) std::cout << " (" << printable(pair.reason) << ")";
    std::cout << "\n";
  }
  if (report.pairs.empty()) std::cout << "no deferred copies recorded\n";
  if (report.remaining > 0) std::cout << report.remaining << " pair(s) wait for the next start\n";
  // A registry that could not be saved gives exit 3 even when some pair also failed, after every
  // pair has been printed.
  if (!report.registrySaved) {
    std::cerr << "gendel32: the registry could not be saved\n";
    return 3;
  }
  return failed ? 1 : 0;
}
