// Reading a ".lnk" file with lnkinfo (liblnk): the "name : value" lines it prints.
#pragma once

#include <stdio.h>

#include <filesystem>
#include <map>
#include <string>

namespace platform::testing {

using LnkFields = std::map<std::string, std::string>;

// The "name : value" lines lnkinfo prints, and its exit status in "status".
inline LnkFields lnkinfo(const std::filesystem::path& file) {
  LnkFields fields;
  std::string command = "lnkinfo '" + file.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return fields;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // "\tName\t\t: value"; names hold no colon.
    std::size_t colon = s.find(':');
    if (colon == std::string::npos || s.empty() || s[0] != '\t') continue;
    std::string name = s.substr(1, colon - 1);
    while (!name.empty() && (name.back() == '\t' || name.back() == ' ')) name.pop_back();
    std::string value = colon + 2 <= s.size() ? s.substr(colon + 2) : std::string();
    fields[name] = value;
  }
  fields["status"] = std::to_string(::pclose(pipe));
  return fields;
}

inline bool haveLnkinfo() {
  return std::system("command -v lnkinfo >/dev/null 2>&1") == 0;
}

}  // namespace platform::testing
