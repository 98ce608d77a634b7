// Windows command lines: the program part as CreateProcess takes it and the arguments as the C
// runtime splits them (CommandLineToArgv rules).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct CommandLine {
  // The program as written, without its quotes ("C:\Program Files\x\a.exe").
  std::string program;
  // Everything after the program, leading blanks removed, as the program receives it.
  std::string arguments;
  // True when the program was in double quotes; an unquoted program ends at the first blank.
  bool quoted = false;
};

// Splits off the program: a leading double-quoted part (up to the next quote, or to the end when
// none follows), else the text up to the first space or tab. Leading blanks are skipped.
CommandLine parseCommandLine(std::string_view line);

// Splits arguments as the C runtime does: blanks separate; double quotes group and are removed;
// 2n backslashes before a quote give n backslashes and the quote groups, 2n+1 give n and a literal
// quote; other backslashes are literal; "" inside quotes is a literal quote.
std::vector<std::string> splitArguments(std::string_view arguments);

}  // namespace platform
