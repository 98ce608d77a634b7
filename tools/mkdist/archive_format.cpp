#include "tools/mkdist/archive_format.h"

#include "platform/fs/windows_path.h"
#include "setup/Compress/entry_name.h"

namespace mkdist {

std::string_view MethodId(std::uint8_t index) {
  return index < setup::kMethodCount ? setup::kMethodIds[index] : "?";
}

std::optional<Method> MethodFromId(std::string_view id) {
  for (std::uint8_t i = 0; i < setup::kMethodCount; ++i)
    if (id == setup::kMethodIds[i] && i != setup::kMethodCustom) return static_cast<Method>(i);
  return std::nullopt;
}

std::optional<std::string> EntryNameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  // The length field is a signed 16-bit number; Windows allows 255 characters per name.
  if (name.size() > 255) return "the name is longer than 255 characters";
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20) return "the name contains a control character";
    if (c == '\\' || c == '/') return "the name contains a folder separator; entries carry bare file names";
    if (c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      return std::string("the name contains the character '") + c + "', which Windows file names cannot hold";
  }
  if (name.back() == ' ' || name.back() == '.')
    return "the name ends with a blank or a dot, which Windows drops";
  if (name == "." || name == "..") return "the name is a folder reference";
  // Device names stay devices on Windows whatever extension follows them.
  if (platform::winpath::isDeviceName(name)) return "the name is a Windows device name";
  // Whatever the packer writes, the reader must take as a bare file name.
  if (!setup::IsPlainFileName(name)) return "the name is not a bare Windows file name";
  return std::nullopt;
}

}  // namespace mkdist
