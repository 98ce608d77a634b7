/*
 * Turns the program's argument list into a CommandLine record, and holds kUsage, the text main
 * prints for --help and after a parse error. ParseCommandLine walks the arguments once, storing
 * each option in its field. Only after that walk does it check how silent, very-silent, answers
 * and save-answers combine, so their order on the command line does not matter.
 */
#include "setup/Setup/command_line.h"

namespace setup {

// The limits quoted here repeat kMaxAnswersFileBytes and kMaxAnswersLineBytes as literals, so a
// change to those constants must be made in this text too.
const char* const kUsage =
    "usage: setup [--root DIR] [--program-dir DIR] [--headless] [--dump FILE] [--screenshot FILE]\n"
    "             [--silent | --very-silent] [--answers FILE] [--save-answers FILE] [--log FILE]\n"
    "             [--no-restart] [--restart-exit-code N] [SOURCE]\n"
    "\n"
    "  SOURCE                 the installation medium's folder (default: the program's own folder)\n"
    "  --root DIR             the system root to install into, a kit root or a Wine prefix (default:\n"
    "                         $APKIT_ROOT, else $WINEPREFIX, else ~/.local/share/apkit/root)\n"
    "  --program-dir DIR      the folder holding setup.inf and the distribution files\n"
    "  --headless             no windows; message boxes are printed and answered with their first button\n"
    "\n"
    "Unattended installs:\n"
    "  --silent               walk the wizard without showing its pages; only the progress panel shows\n"
    "                         (when there is a display, with the run's usual pauses)\n"
    "  --very-silent          the same with no window at all and without the pauses\n"
    "  --answers FILE         the choices and answers for a silent run (needs --silent or --very-silent);\n"
    "                         one key=value a line, ';' starts a comment:\n"
    "                           folder=C:\\Programs\\Demo   installation folder (drive letter, ':\\', no "
    "'..')\n"
    "                           group=Demo                program group (at most 40 characters)\n"
    "                           type=standard             standard, minimum or custom\n"
    "                           components=1,3            options of the custom type, numbers 1 to 9\n"
    "                           user=Jane Doe             the user name, when the product asks for it\n"
    "                           previous=no               remove an older installed version first (yes/no)\n"
    "                           disk=cancel               a missing disk: ok (look again once) or cancel\n"
    "                           restart=no                restart when the installation needs it (yes/no)\n"
    "                         the file is at most 16384 bytes, a line at most 512\n"
    "  --save-answers FILE    write the choices of this (interactive) run as an answers file\n"
    "  --log FILE             record every step: pages, message boxes and their answers, the summary,\n"
    "                         each file (copied, kept by version, kept read-only, kept as never\n"
    "                         replaced, deferred until the next start, not written), the records of\n"
    "                         the uninstall log, the outcome\n"
    "  --no-restart           never restart or log off\n"
    "  --restart-exit-code N  end with N (4 to 255) when a restart is needed, instead of restarting\n"
    "\n"
    "In a silent run every message box is answered (from the answers file, else with its default\n"
    "button) and written to standard error; a check that fails twice on the same page ends the run,\n"
    "and so does a disk still missing when it is asked for the second time.\n"
    "\n"
    "Exit codes: 0 installed, 1 cancelled or a check failed, 2 bad arguments or answers file,\n"
    "            3 installation error, N restart needed (with --restart-exit-code N).\n";

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine cl;
  bool sourceSeen = false;
  // value also advances i, so the consumed option value is skipped on the next round.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, so "--log --silent" makes "--silent" the log
    // file. An option given twice keeps its last value.
    auto value = [&](std::optional<std::string>& into) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    if (a == "--root") {
      if (!value(cl.root)) return std::nullopt;
    } else if (a == "--program-dir") {
      if (!value(cl.programDir)) return std::nullopt;
    } else if (a == "--dump") {
      if (!value(cl.dump)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(cl.screenshot)) return std::nullopt;
    } else if (a == "--answers") {
      if (!value(cl.answers)) return std::nullopt;
    } else if (a == "--save-answers") {
      if (!value(cl.saveAnswers)) return std::nullopt;
    } else if (a == "--log") {
      if (!value(cl.log)) return std::nullopt;
    } else if (a == "--silent") {
      cl.silent = true;
    } else if (a == "--very-silent") {
      cl.verySilent = true;
    } else if (a == "--no-restart") {
      cl.noRestart = true;
    } else if (a == "--restart-exit-code") {
      std::optional<std::string> text;
      if (!value(text)) return std::nullopt;
      int n = 0;
      // At most three digits keeps std::stoi from overflowing or throwing, and signs, spaces and
      // hex are refused. Example: "300" passes the digit test but fails the range, and "042" gives
      // 42.
      const bool digits =
          !text->empty() && text->size() <= 3 && text->find_first_not_of("0123456789") == std::string::npos;
      if (digits) n = std::stoi(*text);
      if (!digits || n < 4 || n > 255) {
        error = "--restart-exit-code needs a number from 4 to 255";
        return std::nullopt;
      }
      cl.restartExitCode = n;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--help" || a == "-h") {
      // --help does not stop the walk, so an unknown option after it still makes the parse fail.
      cl.help = true;
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      error = "unknown option " + a;
      return std::nullopt;
    } else if (!sourceSeen) {
      // Only the first argument is the installer's; later ones are ignored, as they always were.
      cl.source = a;
      sourceSeen = true;
    }
  }
  // These checks run after all arguments are read, so --answers may come before --silent.
  if (cl.silent && cl.verySilent) {
    error = "--silent and --very-silent exclude each other";
    return std::nullopt;
  }
  if (cl.answers && !cl.silent && !cl.verySilent) {
    error = "--answers needs --silent or --very-silent";
    return std::nullopt;
  }
  if (cl.saveAnswers && (cl.silent || cl.verySilent)) {
    error = "--save-answers records an interactive run; it does not go with --silent or --very-silent";
    return std::nullopt;
  }
  return cl;
}

}  // namespace setup
