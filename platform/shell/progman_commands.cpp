/*
 * parseProgmanCommands walks the text with one index and builds one ProgmanCommand per bracketed
 * command. It refuses the whole string on the first malformed command or on any exceeded bound, so
 * a result is all or nothing. Parameters keep their quotes, and unquote strips them later when a
 * caller needs the bare value.
 */
#include "platform/shell/progman_commands.h"

#include <cctype>

namespace platform {
namespace {

constexpr std::size_t kMaxNameLength = 64;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Trims only spaces and tabs, unlike isBlank, which also accepts CR and LF between commands.
std::string trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

std::optional<std::vector<ProgmanCommand>> parseProgmanCommands(std::string_view text) {
  std::vector<ProgmanCommand> commands;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (true) {
    while (i < n && isBlank(text[i])) ++i;
    if (i == n) break;
    // The count is checked before a command is added, so at most kMaxProgmanCommands commands are
    // returned.
    if (text[i] != '[' || commands.size() >= kMaxProgmanCommands) return std::nullopt;
    ++i;
    ProgmanCommand cmd;
    std::size_t start = i;
    while (i < n && text[i] != '(' && text[i] != ']') ++i;
    // Reaching the end here means the name was followed by neither "(" nor "]".
    if (i == n) return std::nullopt;
    cmd.name = trimmed(text.substr(start, i - start));
    if (cmd.name.empty() || cmd.name.size() > kMaxNameLength) return std::nullopt;
    for (char c : cmd.name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return std::nullopt;
    if (text[i] == '(') {
      ++i;
      // Parameters up to the closing parenthesis; quotes protect everything, and balanced
      // parentheses inside a parameter stay in it.
      std::string current;
      bool inQuotes = false, closed = false;
      int depth = 0;
      for (; i < n; ++i) {
        char c = text[i];
        if (c == '"') {
          // The quote itself falls through to push_back, so it stays in the parameter for unquote
          // to remove.
          inQuotes = !inQuotes;
        } else if (!inQuotes && c == '(') {
          ++depth;
        } else if (!inQuotes && c == ')') {
          // Only a ")" at depth zero ends the list; for example, `a(b)` stays one parameter.
          if (depth == 0) {
            closed = true;
            ++i;
            break;
          }
          --depth;
        } else if (!inQuotes && c == ',') {
          cmd.params.push_back(trimmed(current));
          current.clear();
          // The size is checked after the push, so the sixteenth comma is refused: at most fifteen
          // comma-ended parameters plus the last one, 16 in all.
          if (cmd.params.size() >= kMaxProgmanParams) return std::nullopt;
          continue;
        }
        current.push_back(c);
      }
      if (!closed) return std::nullopt;
      std::string last = trimmed(current);
      // `[A()]` gives no parameters, while `[A(,)]` gives two empty ones because the comma already
      // pushed one.
      if (!cmd.params.empty() || !last.empty()) cmd.params.push_back(std::move(last));
      while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
      if (i == n || text[i] != ']') return std::nullopt;
    }
    // Consumes the "]" that the name scan stopped at or that the check above confirmed.
    ++i;  // the closing bracket
    commands.push_back(std::move(cmd));
  }
  return commands;
}

std::string unquote(std::string_view param) {
  std::string out;
  for (char c : param)
    if (c != '"') out.push_back(c);
  return out;
}

}  // namespace platform
