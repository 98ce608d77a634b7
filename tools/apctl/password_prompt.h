// Asking for the password on the terminal, without echo.
#pragma once

#include <optional>
#include <string>

namespace apctl {

// Writes `prompt` to the controlling terminal and reads one line from it with echo off (at most
// 256 bytes are kept). Nothing when there is no terminal or reading fails.
std::optional<std::string> PromptWithoutEcho(const std::string& prompt);

}  // namespace apctl
