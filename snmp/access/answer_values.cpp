/*
 * Reads typed values out of an answer's variables. Each reader first checks the variable's SNMP
 * type through requireType and then its size. A mismatch throws UnexpectedValue naming the
 * variable's identifier, the type or size found and the one expected. TextValue and IntegerValue
 * build on BytesValue and IntegerText.
 */
#include "snmp/access/answer_values.h"

#include <algorithm>

#include "snmp/access/encodings.h"

namespace manager {

namespace snmp = platform::snmp;

namespace {

// Names used only in the UnexpectedValue messages; a type outside the switch reads as "unknown
// type".
const char* typeName(snmp::ValueType type) {
  switch (type) {
    case snmp::ValueType::Null:
      return "NULL";
    case snmp::ValueType::Integer:
      return "INTEGER";
    case snmp::ValueType::OctetString:
      return "OCTET STRING";
    case snmp::ValueType::ObjectId:
      return "OBJECT IDENTIFIER";
    case snmp::ValueType::IpAddress:
      return "IpAddress";
    case snmp::ValueType::Counter:
      return "Counter";
    case snmp::ValueType::Gauge:
      return "Gauge";
    case snmp::ValueType::TimeTicks:
      return "TimeTicks";
  }
  return "unknown type";
}

void requireType(const snmp::Variable& variable, snmp::ValueType expected) {
  if (variable.type() != expected) {
    throw UnexpectedValue(variable.identifier() + ": " + typeName(variable.type()) + " where " +
                          typeName(expected) + " belongs");
  }
}

}  // namespace

std::vector<std::uint8_t> BytesValue(const snmp::Variable& variable, std::size_t minBytes,
                                     std::size_t maxBytes) {
  requireType(variable, snmp::ValueType::OctetString);
  const std::size_t size = variable.value().bytes.size();
  // A minimum of 0 lets an empty string through; a key read with bounds 0 and 255 fails only above
  // 255 bytes.
  if (size < minBytes || size > maxBytes) {
    throw UnexpectedValue(variable.identifier() + ": " + std::to_string(size) + " bytes where " +
                          std::to_string(minBytes) + " to " + std::to_string(maxBytes) + " belong");
  }
  return variable.valueBytes();
}

std::string TextValue(const snmp::Variable& variable, std::size_t maxBytes) {
  const std::vector<std::uint8_t> bytes = BytesValue(variable, 0, maxBytes);
  // Text stops at the first NUL: a 32-byte name "ab" padded with 30 NULs gives "ab". With no NUL
  // every byte is kept.
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return std::string(bytes.begin(), end);
}

std::string IntegerText(const snmp::Variable& variable) {
  requireType(variable, snmp::ValueType::Integer);
  return variable.valueText();
}

std::uint32_t IntegerValue(const snmp::Variable& variable) {
  // The INTEGER's text goes through ReadUnsignedText, so "7" reads as 7 and "-1" as 0.
  return ReadUnsignedText(IntegerText(variable));
}

std::string IpAddressValue(const snmp::Variable& variable) {
  requireType(variable, snmp::ValueType::IpAddress);
  // Any length but 4 is rejected before the dotted text is taken.
  if (variable.value().bytes.size() != 4) {
    throw UnexpectedValue(variable.identifier() + ": an IpAddress of " +
                          std::to_string(variable.value().bytes.size()) + " bytes");
  }
  return variable.valueText();
}

}  // namespace manager
