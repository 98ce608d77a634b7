// The file-open dialog: what a program asks for and how its filter text reads.
#pragma once

#include <string>
#include <vector>

namespace platform::ui {

// One choice of the dialog's type list: "Text Files (*.txt)" with the patterns "*.txt".
struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;
};

// A filter text as the system's file dialogs take it: description and patterns alternate,
// separated by "|", patterns within one entry by ";" (empty patterns are dropped); "||" ends it.
// "Text Files (*.txt)|*.txt;|All Files (*.*)|*.*||" gives two filters.
std::vector<FileFilter> parseFileFilter(const std::string& text);

struct FileOpenRequest {
  std::string title;             // empty: the system's "Open"
  std::string filter;            // as parseFileFilter reads it
  std::string defaultExtension;  // added to a typed name without one ("txt", no dot)
  std::string initialFolder;
  bool pathMustExist = true;
  bool fileMustExist = true;
};

// A typed name as the dialog completes it: the default extension is added when the name has none.
std::string withDefaultExtension(const std::string& name, const std::string& extension);

}  // namespace platform::ui
