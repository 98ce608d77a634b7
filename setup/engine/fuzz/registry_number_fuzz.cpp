// Any "$" datum of a script either reads as a number that prints back to the same digits or is
// refused with the conversion error; nothing else escapes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "setup/engine/system_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const std::uint32_t value = setup::ParseRegistryInteger(text);
    char printed[16];
    std::snprintf(printed, sizeof printed, "%x", value);
    std::string digits(text.substr(1));
    for (char& c : digits) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits != printed) __builtin_trap();
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
