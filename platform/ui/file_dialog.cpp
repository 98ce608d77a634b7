/*
 * Parses the file dialog's filter text into description and pattern pairs, and completes typed
 * names with a default extension.
 */
#include "platform/ui/file_dialog.h"

namespace platform::ui {

namespace {

// Empty pieces are kept: "a||b" gives "a", "" and "b", and a trailing separator adds a final "".
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

}  // namespace

std::vector<FileFilter> parseFileFilter(const std::string& text) {
  std::vector<FileFilter> out;
  const auto parts = split(text, '|');
  // A final description with no pattern part is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // "||" ends the list
    FileFilter f{parts[i], {}};
    for (auto& p : split(parts[i + 1], ';'))
      if (!p.empty()) f.patterns.push_back(p);
    out.push_back(std::move(f));
  }
  return out;
}

std::string withDefaultExtension(const std::string& name, const std::string& extension) {
  if (extension.empty() || name.empty()) return name;
  // Only the part after the last slash or backslash is checked for a dot, so "dir.v2/readme" still
  // gets the extension.
  const auto slash = name.find_last_of("/\\");
  const auto base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.find('.') != std::string::npos) return name;
  return name + "." + extension;
}

}  // namespace platform::ui
