// What the files of CAccessPoint's implementation share; not part of its interface.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/snmp/message.h"
#include "snmp/access/answer_values.h"

namespace manager::access_point_parts {

namespace snmp = platform::snmp;

inline constexpr const char* kInvalidPasswordText = "Input password is not valid.";
inline constexpr const char* kInvalidPasswordCaption = "Invalid Password";
inline constexpr int kErrorStatusAuthorization = 16;  // the agent's answer to a wrong community
inline constexpr int kMaxAttempts = 4;

// Request ids run from a random start and wrap to 0 after the largest 32-bit value.
inline std::int32_t NextRequestId(std::int32_t id) {
  return id == std::numeric_limits<std::int32_t>::max() ? 0 : id + 1;
}

inline std::string decimal(long long v) {
  return std::to_string(v);
}

inline bool IsDecimalText(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace manager::access_point_parts
