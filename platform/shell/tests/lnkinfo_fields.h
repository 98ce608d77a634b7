// Reading a ".lnk" file with lnkinfo (liblnk): the "name : value" lines it prints.
#pragma once

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "tools/testing/process.h"

namespace platform::testing {

using LnkFields = std::map<std::string, std::string>;

// The "name : value" lines lnkinfo prints, and its exit code in "status".
inline LnkFields lnkinfo(const std::filesystem::path& file) {
  LnkFields fields;
  const kittest::ProcessResult r = kittest::run({"lnkinfo", file.string()}, {.mergeOutput = true});
  std::istringstream lines(r.out);
  std::string s;
  while (std::getline(lines, s)) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // "\tName\t\t: value"; names hold no colon.
    std::size_t colon = s.find(':');
    if (colon == std::string::npos || s.empty() || s[0] != '\t') continue;
    std::string name = s.substr(1, colon - 1);
    while (!name.empty() && (name.back() == '\t' || name.back() == ' ')) name.pop_back();
    std::string value = colon + 2 <= s.size() ? s.substr(colon + 2) : std::string();
    fields[name] = value;
  }
  fields["status"] = std::to_string(r.exitCode);
  return fields;
}

inline bool haveLnkinfo() {
  return kittest::findTool("lnkinfo").has_value();
}

}  // namespace platform::testing
