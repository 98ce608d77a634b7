/*
 * Splits a Windows command line in two stages: parseCommandLine separates the program from the raw
 * argument text, and splitArguments then breaks that text into single arguments. Both treat only
 * spaces and tabs as blanks.
 */
#include "platform/shell/command_line.h"

namespace platform {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view skipBlanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  return s.substr(i);
}

}  // namespace

CommandLine parseCommandLine(std::string_view line) {
  CommandLine cmd;
  std::string_view s = skipBlanks(line);
  std::size_t end = 0;
  // A leading quote makes the program run to the next quote, blanks included: `"C:\a b\x.exe" -v`
  // gives program `C:\a b\x.exe` and arguments `-v`.
  if (!s.empty() && s.front() == '"') {
    cmd.quoted = true;
    std::size_t close = s.find('"', 1);
    // With no closing quote, the rest of the line becomes the program and the arguments stay
    // empty.
    if (close == std::string_view::npos) {
      cmd.program = std::string(s.substr(1));
      return cmd;
    }
    cmd.program = std::string(s.substr(1, close - 1));
    end = close + 1;
  } else {
    while (end < s.size() && !isBlank(s[end])) ++end;
    cmd.program = std::string(s.substr(0, end));
  }
  cmd.arguments = std::string(skipBlanks(s.substr(end)));
  return cmd;
}

std::vector<std::string> splitArguments(std::string_view s) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (true) {
    while (i < s.size() && isBlank(s[i])) ++i;
    if (i >= s.size()) break;
    std::string arg;
    bool inQuotes = false;
    while (i < s.size() && (inQuotes || !isBlank(s[i]))) {
      // A run of backslashes is counted first, because its meaning depends on whether a quote
      // follows. For example, `\\\"` (n=3) gives one backslash and a literal quote, and `\\"`
      // (n=2) gives one backslash while the quote toggles grouping.
      if (s[i] == '\\') {
        std::size_t n = 0;
        while (i < s.size() && s[i] == '\\') ++n, ++i;
        if (i < s.size() && s[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2 == 1) {
            arg.push_back('"');
            ++i;
          }
        } else {
          arg.append(n, '\\');
        }
        continue;
      }
      if (s[i] == '"') {
        // Inside quotes, `""` gives one literal quote and quoting stays on.
        if (inQuotes && i + 1 < s.size() && s[i + 1] == '"') {
          arg.push_back('"');
          i += 2;
          continue;
        }
        inQuotes = !inQuotes;
        ++i;
        continue;
      }
      arg.push_back(s[i++]);
    }
    // A quoted empty argument such as `""` is still pushed, as an empty string.
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace platform
