#include "snmp/dialogs/mac_text.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "snmp/access/encodings.h"

namespace manager {

std::optional<Mac> ParseMac(std::string_view text) {
  std::string digits;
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
    std::snprintf(buf, sizeof buf, i + 1 < mac.size() ? "%02X-" : "%02X", static_cast<unsigned>(mac[i]));
    s += buf;
  }
  return s;
}

namespace {

MacListResult Failure(MacListError kind, std::string error) {
  MacListResult r;
  r.kind = kind;
  r.error = std::move(error);
  return r;
}

// A token as a message may quote it: at most 24 characters, control bytes and bytes above 0x7E
// written as \xNN.
std::string Printable(const std::string& token) {
  std::string out;
  for (std::size_t i = 0; i < token.size() && i < 24; ++i) {
    const unsigned char c = static_cast<unsigned char>(token[i]);
    if (c < 0x20 || c > 0x7E) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (token.size() > 24) out += "...";
  return out;
}

}  // namespace

MacListResult ReadMacList(std::istream& in, std::size_t keep) {
  MacListResult result;
  std::string token;
  std::size_t n = 0;
  while (in >> token) {
    ++n;
    if (token.size() != 12)
      return Failure(MacListError::Length, "token " + std::to_string(n) + " (\"" + Printable(token) +
                                               "\") is not 12 characters long");
    auto mac = ParseMac(token);
    if (!mac)
      return Failure(MacListError::NotHex, "token " + std::to_string(n) + " (\"" + Printable(token) +
                                               "\") is not 12 hexadecimal digits");
    if (result.addresses.size() < keep) result.addresses.push_back(*mac);
  }
  return result;
}

MacListResult ReadMacListFile(const std::filesystem::path& path, std::size_t keep) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status))
    return Failure(MacListError::Unreadable, "cannot open the file");
  if (!std::filesystem::is_regular_file(status)) return Failure(MacListError::NotAFile, "not a plain file");
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Failure(MacListError::Unreadable, "cannot read the file's size");
  if (size > kMaxMacListBytes) return Failure(MacListError::TooLarge, "the file is larger than 1 MiB");
  std::ifstream file(path);
  if (!file) return Failure(MacListError::Unreadable, "cannot open the file");
  // Read no more than the limit, even when the file grew after the size was taken.
  std::string bytes(static_cast<std::size_t>(kMaxMacListBytes) + 1, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (file.bad()) return Failure(MacListError::Unreadable, "cannot read the file");
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  if (bytes.size() > kMaxMacListBytes)
    return Failure(MacListError::TooLarge, "the file is larger than 1 MiB");
  std::istringstream in(bytes);
  return ReadMacList(in, keep);
}

void MergeMacList(std::vector<Mac>& table, const std::vector<Mac>& incoming, std::size_t capacity) {
  const std::size_t room = table.size() < capacity ? capacity - table.size() : 0;
  const std::size_t n = std::min(room, incoming.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (std::find(table.begin(), table.end(), incoming[i]) == table.end()) table.push_back(incoming[i]);
  }
  std::sort(table.begin(), table.end(),
            [](const Mac& a, const Mac& b) { return FormatMac(a) < FormatMac(b); });
}

}  // namespace manager
