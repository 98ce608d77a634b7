// Entry names are bare file names. A name with anything more (a folder part, a drive, a "\\?\"
// prefix, "." or "..", a device) must never lead outside the folder the entry is expanded into;
// these two helpers let the reader and the packer agree on what a bare file name is.
#pragma once

#include <string_view>

namespace setup {

// True when the ANSI name is one file name in a folder: not empty, no "\", "/" or ":", no
// wildcard, quote, pipe or control characters, not "." or "..", no device name (CON, NUL,
// COM1, ...), and still a name once the trailing dots and blanks Windows drops are gone.
bool IsPlainFileName(std::string_view name);

// The part after the last "\", "/" or ":" ("x" for "..\x", "\\?\D:\x" and "C:x").
std::string_view FileNamePart(std::string_view name);

}  // namespace setup
