// Any reply of the group service splits without reading past its end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "setup/engine/dde_int.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view reply(reinterpret_cast<const char*>(data), size);
  std::size_t total = 0;
  for (const std::string& name : setup::SplitGroupReply(reply)) total += name.size();
  if (total > size) __builtin_trap();
  return 0;
}
