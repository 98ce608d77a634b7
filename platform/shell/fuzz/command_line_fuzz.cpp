// Command lines of final programs come from installation scripts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/shell/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The program and the arguments are both taken from the input with quotes and blanks removed, so
  // together they cannot be longer than the input.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::CommandLine cmd = platform::parseCommandLine(text);
  if (cmd.program.size() + cmd.arguments.size() > size) __builtin_trap();
  std::size_t total = 0;
  for (const std::string& a : platform::splitArguments(cmd.arguments)) total += a.size();
  // Splitting only removes quotes, blanks and backslashes and adds none, so the total argument
  // length cannot exceed the text it came from.
  if (total > cmd.arguments.size()) __builtin_trap();
  return 0;
}
