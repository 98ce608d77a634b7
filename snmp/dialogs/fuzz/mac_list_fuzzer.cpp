// MAC list files: whatever the file holds, the reader either takes 12-digit tokens only or
// reports an error (of a kind that matches, short, with control characters escaped) and takes
// nothing; it never keeps more than asked; merging never grows the table past its capacity.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/text/printable.h"
#include "snmp/dialogs/mac_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const manager::MacListResult r = manager::ReadMacList(in);
  if (!r.error.empty() && !r.addresses.empty()) std::abort();
  if (r.error.empty() != (r.kind == manager::MacListError::None)) std::abort();
  for (char c : r.error)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
  // Already escaped: nothing in it a terminal would take as a control (C1 and broken UTF-8
  // included), and it quotes no more than a few bytes of the input.
  if (platform::EscapeControlCharacters(r.error) != r.error) std::abort();
  if (r.error.size() > 160) std::abort();
  std::istringstream again(std::string(reinterpret_cast<const char*>(data), size));
  const manager::MacListResult kept = manager::ReadMacList(again, 3);
  if (kept.addresses.size() > 3 || kept.kind != r.kind) std::abort();
  std::vector<manager::Mac> table;
  for (std::size_t i = 0; i < size % 70; ++i) table.push_back({0, 0, 0, 0, 0, static_cast<std::uint8_t>(i)});
  const std::size_t before = table.size();
  manager::MergeMacList(table, r.addresses, 64);
  if (table.size() > std::max<std::size_t>(before, 64)) std::abort();
  for (const auto& mac : r.addresses) {
    if (manager::ParseMac(manager::FormatMac(mac)) != mac) std::abort();
  }
  return 0;
}
