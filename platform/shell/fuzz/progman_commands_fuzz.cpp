// Command strings of the program-group service come from installation scripts: any bytes parse or
// are refused, within the bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/shell/progman_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto commands = platform::parseProgmanCommands(text)) {
    if (commands->size() > platform::kMaxProgmanCommands) __builtin_trap();
    for (const platform::ProgmanCommand& c : *commands) {
      if (c.params.size() > platform::kMaxProgmanParams || c.name.empty()) __builtin_trap();
      for (const std::string& p : c.params) (void)platform::unquote(p);
    }
  }
  return 0;
}
