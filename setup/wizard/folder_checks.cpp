/*
 * Cleans the folder and group texts typed into the wizard and reports the message to show when a
 * text is unusable. The folder check stops at the first failing test.
 */
#include "setup/wizard/folder_checks.h"

#include <cctype>

#include "setup/script/backslash.h"
#include "setup/script/script_message.h"

namespace setup {

std::string TrimBlanksAndControls(const std::string& text) {
  // The unsigned comparison trims every byte up to 32, while bytes above 127 count as ordinary
  // characters.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

FieldCheck CheckFolderText(const SetupContext& context, const std::string& text) {
  FieldCheck r{StripTrailingBackslash(TrimBlanksAndControls(text)), std::nullopt};
  if (r.text.find_first_of("?*|\"<>") != std::string::npos) {
    r.message = ScriptMessage(context, 2) + "\r? * | \" < >\r" + ScriptMessage(context, 3);
    return r;
  }
  if (!r.text.empty()) {
    const unsigned char first = static_cast<unsigned char>(r.text[0]);
    // Only the first character is tested, as a drive letter whose root must answer a free-space
    // query: "d:\apps" asks about "D:\", and a path starting with a backslash fails at once.
    const bool usable =
        std::isalpha(first) &&
        context.fs().freeSpace(std::string(1, static_cast<char>(std::toupper(first))) + ":\\");
    if (!usable) r.message = ScriptMessage(context, 4) + "\r" + ScriptMessage(context, 3);
  }
  return r;
}

FieldCheck CheckGroupText(const SetupContext& context, const std::string& text) {
  FieldCheck r{TrimBlanksAndControls(text), std::nullopt};
  // The product name replaces an empty name before the character test, so it must pass that test
  // too.
  if (r.text.empty()) r.text = context.state.softwareName;
  if (r.text.find_first_of("?():\"<>") != std::string::npos)
    r.message = ScriptMessage(context, 6) + "\r( ) ? : \" < >\r" + ScriptMessage(context, 3);
  return r;
}

}  // namespace setup
