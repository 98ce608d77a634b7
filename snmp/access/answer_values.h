// Values read from an access point's answer, each checked against the type and size its
// variable has. A value that does not fit raises UnexpectedValue, which fails the exchange like
// any other answer that cannot be read: a record is never filled from a value of another kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/snmp/variable.h"

namespace manager {

class UnexpectedValue : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sizes the access points give their values.
inline constexpr std::size_t kMaxDisplayText = 255;  // sysDescr and other display strings
inline constexpr std::size_t kMaxNameText = 32;      // ESSID, access point name, passwords
inline constexpr std::size_t kMacAddressBytes = 6;
inline constexpr std::size_t kMaxDeviceInfoBytes = 255;

// An OCTET STRING of at most `maxBytes`, as text up to its first NUL: the access points pad
// names with NULs to their full width.
std::string TextValue(const platform::snmp::Variable& variable, std::size_t maxBytes);
// An OCTET STRING of `minBytes` to `maxBytes` bytes.
std::vector<std::uint8_t> BytesValue(const platform::snmp::Variable& variable, std::size_t minBytes,
                                     std::size_t maxBytes);
// An INTEGER, its text read as ReadUnsignedText reads it.
std::uint32_t IntegerValue(const platform::snmp::Variable& variable);
// An INTEGER's value text, for callers that look at the text itself.
std::string IntegerText(const platform::snmp::Variable& variable);
// An IpAddress, as dotted text.
std::string IpAddressValue(const platform::snmp::Variable& variable);

}  // namespace manager
