#include "platform/registry/hive_arch.h"

#include <fstream>
#include <string>

namespace platform {

std::string_view hiveArchLine(HiveArch arch) {
  return arch == HiveArch::Win64 ? "#arch=win64" : "#arch=win32";
}

std::optional<HiveArch> hiveArchOfLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line == hiveArchLine(HiveArch::Win64)) return HiveArch::Win64;
  if (line == hiveArchLine(HiveArch::Win32)) return HiveArch::Win32;
  return std::nullopt;
}

HiveArch hiveArchOfText(std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.starts_with('[')) break;  // the first key: the head is over
    if (auto arch = hiveArchOfLine(line)) return *arch;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return HiveArch::Win32;
}

std::optional<HiveArch> readHiveArch(const std::filesystem::path& hive) {
  // Wine writes the line among the first few; a head of this size holds it in any hive.
  constexpr std::size_t kHead = 4096;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(hive, ec)) return std::nullopt;
  std::ifstream in(hive, std::ios::binary);
  if (!in) return std::nullopt;
  std::string head(kHead, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  if (in.bad()) return std::nullopt;
  head.resize(static_cast<std::size_t>(in.gcount()));
  // A last line cut by the head's end is no line to judge.
  if (head.size() == kHead) {
    std::size_t lastNewline = head.rfind('\n');
    head.resize(lastNewline == std::string::npos ? 0 : lastNewline + 1);
  }
  return hiveArchOfText(head);
}

}  // namespace platform
