// The command strings of the program-group service: "[Name(param,param,...)]", several in one
// string, separated by nothing or by blanks and line breaks. A parameter is the text between
// unquoted commas; double quotes protect commas, parentheses and brackets and stay in the text
// (unquote removes them), so a parameter like "C:\a b\p.exe" -x keeps its shape.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProgmanCommand {
  std::string name;                 // "CreateGroup"
  std::vector<std::string> params;  // raw, blanks around them removed
};

inline constexpr std::size_t kMaxProgmanCommands = 4096;
inline constexpr std::size_t kMaxProgmanParams = 16;

// Nothing when the string is not a sequence of well-formed commands (or exceeds the bounds above).
std::optional<std::vector<ProgmanCommand>> parseProgmanCommands(std::string_view text);

// The parameter without its double quotes ("\"Tools\"" is "Tools", "a\"b c\"" is "ab c").
std::string unquote(std::string_view param);

}  // namespace platform
