// Station addresses as administrators type them, as the MAC filter shows them, and as MAC list
// files hold them. Shared by the MAC filter dialog and apctl.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace manager {

using Mac = std::array<std::uint8_t, 6>;

// 12 hexadecimal digits, or six two-digit groups joined by "-" or ":" (one kind throughout).
std::optional<Mac> ParseMac(std::string_view text);
// "00-0A-1B-2C-3D-4E".
std::string FormatMac(const Mac& mac);

// A MAC list file: tokens separated by white space, each exactly 12 hexadecimal digits.
enum class MacListError {
  None,
  Length,     // a token is not 12 characters long
  NotHex,     // a 12-character token holds a character that is not a hexadecimal digit
  NotAFile,   // the path is a folder, a device or something else that is not a plain file
  TooLarge,   // the list is larger than kMaxMacListBytes
  Unreadable  // the file cannot be opened or read
};
// Largest MAC list read: far more than the 64 addresses of a table, with room for comments.
inline constexpr std::uintmax_t kMaxMacListBytes = 1 << 20;

struct MacListResult {
  std::vector<Mac> addresses;
  MacListError kind = MacListError::None;
  std::string error;  // empty when the whole list was good; then nothing of it is to be used
};
// Checks every token and keeps the addresses of the first `keep`. Reads at most kMaxMacListBytes
// (a longer list is an error) and stops at the first bad token, so an endless source ends too;
// the error quotes at most 20 bytes of the token, with control characters escaped.
MacListResult ReadMacList(std::istream& in, std::size_t keep = std::numeric_limits<std::size_t>::max());
// The same from a file, which must be a plain file (no folder, device or pipe); opening it never
// waits for a writer. Errors about the file name it, escaped.
MacListResult ReadMacListFile(const std::filesystem::path& path,
                              std::size_t keep = std::numeric_limits<std::size_t>::max());

// Adds `incoming` behind `table` as the MAC filter does for a file: at most `capacity` minus
// the current size are considered, addresses already present are skipped (and still count),
// and the table is then sorted by address.
void MergeMacList(std::vector<Mac>& table, const std::vector<Mac>& incoming, std::size_t capacity);

}  // namespace manager
