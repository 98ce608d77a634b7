// Script text as the installer's scripts are written: lines joined with CR LF.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace setup::testing {

inline std::string crlf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace setup::testing
