// The checks of the folder text (leaving the folder page) and of the program-group name (leaving
// the group page). Each cleans the text, says whether it passes and, when not, which message the
// wizard shows.
#pragma once

#include <optional>
#include <string>

#include "platform/fs/file_system.h"
#include "setup/script/setup_context.h"

namespace setup {

struct FieldCheck {
  std::string text;                    // the cleaned text, written back into the field
  std::optional<std::string> message;  // the message box text when the check fails
};

// Blanks and control characters removed at both ends (every character up to the blank).
std::string TrimBlanksAndControls(const std::string& text);

// Trim, then one trailing backslash removed. Fails with message 2 + the line "? * | \" < >" +
// message 3 for a forbidden character, and with message 4 + message 3 when the text is not empty
// and its first character, taken as a drive letter, names no drive whose free space the system
// can report (this includes every text that does not begin with a letter). Empty passes.
FieldCheck CheckFolderText(const SetupContext& context, const std::string& text);

// Trim; an empty name becomes the product's display name. Fails with message 6 + the line
// "( ) ? : \" < >" + message 3 when the name holds one of those characters.
FieldCheck CheckGroupText(const SetupContext& context, const std::string& text);

}  // namespace setup
