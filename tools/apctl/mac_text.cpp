/*
 * Converts station addresses between text and six bytes, and reads MAC list files for the filter.
 * ReadMacListFile loads a regular file into memory and passes it to ReadMacList, which splits it
 * on white space and parses each token with ParseMac. Reading stops at the first bad token.
 * MergeMacList then adds a parsed list to a table, within a capacity, and keeps the table sorted.
 */
#include "tools/apctl/mac_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/text/printable.h"

#include "snmp/access/encodings.h"

namespace apctl {

std::optional<Mac> ParseMac(std::string_view text) {
  std::string digits;
  // In the 17-character form, positions 2, 5, 8, 11 and 14 must all equal the separator found at
  // position 2, so "00:0A-1B:2C:3D:4E" is refused; the other 12 characters become the digits.
  if (text.size() == 17) {
    const char sep = text[2];
    if (sep != '-' && sep != ':') return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i % 3 == 2) {
        if (text[i] != sep) return std::nullopt;
      } else {
        digits += text[i];
      }
    }
  } else if (text.size() == 12) {
    digits = std::string(text);
  } else {
    return std::nullopt;
  }
  if (!manager::IsHexText(digits)) return std::nullopt;
  const auto bytes = manager::BytesFromHexText(digits);
  Mac mac{};
  std::copy(bytes.begin(), bytes.end(), mac.begin());
  return mac;
}

std::string FormatMac(const Mac& mac) {
  std::string s;
  char buf[4];
  for (std::size_t i = 0; i < mac.size(); ++i) {
    // Four bytes hold two digits, a dash and the terminator; the last group has no dash.
    std::snprintf(buf, sizeof buf, i + 1 < mac.size() ? "%02X-" : "%02X", static_cast<unsigned>(mac[i]));
    s += buf;
  }
  return s;
}

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A token as an error message shows it: at most 20 bytes, control characters escaped.
std::string shownToken(const std::string& kept, bool cut) {
  return "\"" + platform::EscapeControlCharacters(kept) + (cut ? "...\"" : "\"");
}

}  // namespace

MacListResult ReadMacList(std::istream& in) {
  constexpr std::size_t kShown = 20;
  MacListResult result;
  std::string token;  // the first kShown bytes of the token being read
  std::size_t length = 0;
  std::size_t n = 0;
  std::size_t total = 0;
  // Clearing the addresses makes sure a failed result carries no partial list.
  auto fail = [&](std::string error) {
    result.error = std::move(error);
    result.addresses.clear();
    return result;
  };
  // Returns false when the token just ended is bad.
  auto endToken = [&]() {
    if (length == 0) return true;
    ++n;
    // The text to show is built before the token is cleared; more than kShown bytes means it was
    // cut.
    const std::string shown = shownToken(token, length > kShown);
    // The length is checked first, so a token that reaches ParseMac has the 12-character form and
    // only its hex digits are in question.
    if (length != 12) {
      result.error = "token " + std::to_string(n) + " (" + shown + ") is not 12 characters long";
    } else if (auto mac = ParseMac(token)) {
      result.addresses.push_back(*mac);
    } else {
      result.error = "token " + std::to_string(n) + " (" + shown + ") is not 12 hexadecimal digits";
    }
    token.clear();
    length = 0;
    return result.error.empty();
  };
  char buffer[4096];
  while (in) {
    in.read(buffer, sizeof buffer);
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    total += got;
    // All bytes count toward the limit, white space included, so a huge file of blanks fails too.
    if (total > kMaxMacListBytes)
      return fail("the list is larger than " + std::to_string(kMaxMacListBytes / 1024) + " KiB");
    for (std::size_t k = 0; k < got; ++k) {
      const char c = buffer[k];
      if (isSpace(c)) {
        if (!endToken()) return fail(result.error);
      } else {
        if (token.size() < kShown) token += c;
        // A token longer than what is shown is bad whatever follows: no need to read it whole.
        if (++length > kShown) {
          endToken();
          return fail(result.error);
        }
      }
    }
  }
  // The last token may end with the input rather than with white space.
  if (!endToken()) return fail(result.error);
  return result;
}

MacListResult ReadMacListFile(const std::string& path) {
  MacListResult result;
  const std::string shownPath = platform::EscapeControlCharacters(path);
  // Non-blocking, so that opening a pipe does not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    result.error = "cannot open " + shownPath + ": " + std::strerror(errno);
    return result;
  }
  struct stat st {};
  // If fstat fails, st stays zeroed, so S_ISDIR is false and the message says "not a regular
  // file".
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result.error = shownPath + (S_ISDIR(st.st_mode) ? " is a folder" : " is not a regular file");
    ::close(fd);
    return result;
  }
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.error = "cannot read " + shownPath + ": " + std::strerror(errno);
      ::close(fd);
      return result;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
    // Stopping just past the limit is enough for ReadMacList to see the list is too large, without
    // reading the rest.
    if (content.size() > kMaxMacListBytes) break;  // ReadMacList reports it
  }
  ::close(fd);
  std::istringstream in(content);
  return ReadMacList(in);
}

void MergeMacList(std::vector<Mac>& table, const std::vector<Mac>& incoming, std::size_t capacity) {
  // Example: capacity 64, table of 60 and 10 incoming: only the first 4 incoming are looked at,
  // and any of them already present still uses up one of the 4.
  const std::size_t room = table.size() < capacity ? capacity - table.size() : 0;
  const std::size_t n = std::min(room, incoming.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (std::find(table.begin(), table.end(), incoming[i]) == table.end()) table.push_back(incoming[i]);
  }
  // Fixed-width upper-case hex compares like the bytes themselves, so this is byte order.
  std::sort(table.begin(), table.end(),
            [](const Mac& a, const Mac& b) { return FormatMac(a) < FormatMac(b); });
}

}  // namespace apctl
