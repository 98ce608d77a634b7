// What the files of CAccessPoint's implementation share; not part of its interface.
#pragma once

#include <algorithm>
#include <string>

#include "platform/snmp/message.h"

namespace manager::access_point_parts {

namespace snmp = platform::snmp;

inline constexpr const char* kInvalidPasswordText = "Input password is not valid.";
inline constexpr const char* kInvalidPasswordCaption = "Invalid Password";
inline constexpr int kErrorStatusAuthorization = 16;  // the agent's answer to a wrong community
inline constexpr int kMaxAttempts = 4;

inline std::string decimal(long long v) {
  return std::to_string(v);
}

inline bool IsDecimalText(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace manager::access_point_parts
