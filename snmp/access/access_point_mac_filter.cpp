/*
 * Reads and writes the MAC filter through the public fields MacFilterState and MacEntryRequest.
 * GetMacFilterState is an ordinary transaction. SetMacFilterState and TransferMacEntry go through
 * RunMacExchange, whose handlers set macResult_ to 1 when the answer confirms the request and to 0
 * otherwise. A write is confirmed when the agent echoes the sent block; a read replaces
 * MacEntryRequest with the block received.
 */
#include "snmp/access/access_point.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <vector>

#include "snmp/access/access_point_parts.h"
#include "snmp/access/encodings.h"

namespace manager {

using namespace access_point_parts;
using snmp::MessageType;

bool CAccessPoint::GetMacFilterState() {
  if (!connectedPrecondition()) return false;
  return RunTransaction({apAddress_, password_}, {{MessageType::GetRequest,
                                                   {{"AuthorizationMacEnable", Kind::Integer, "0"}},
                                                   &CAccessPoint::GetMacFilterStateValues}});
}

void CAccessPoint::GetMacFilterStateValues() {
  HandleAnswer("Unexpected Error on GetConfiguration2Values", [this](const snmp::Message& m) {
    if (m.errorStatus() != 0) {
      errorCode_ = kBadAnswer;
      return;
    }
    const std::uint32_t value = IntegerValue(m.variables().item(1));
    MacFilterState = static_cast<int>(value);
  });
}

bool CAccessPoint::TransferMacEntry(int action) {
  if (!connectedPrecondition()) return false;
  // Any action other than kWrite or kRead fails before anything is sent.
  if (action != MacEntryBlock::kWrite && action != MacEntryBlock::kRead) return false;
  const auto bytes = MacEntryRequest.toBytes();
  // The same binding serves both directions. For a read, the current block is sent as the value
  // and the answer's block replaces it.
  const Binding binding{"AuthorizedMac", Kind::Bytes,
                        HexTextFromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), false)};
  return RunMacExchange(500, true, binding,
                        action == MacEntryBlock::kWrite ? &CAccessPoint::ValidateAuthorizedMacBlockSetValues
                                                        : &CAccessPoint::ReadAuthorizedMacBlockValues);
}

bool CAccessPoint::SetMacFilterState() {
  if (!connectedPrecondition()) return false;
  return RunMacExchange(1000, false, {"AuthorizationMacEnable", Kind::Integer, decimal(MacFilterState)},
                        &CAccessPoint::ValidateAuthorizedTableEnableValues);
}

void CAccessPoint::ValidateAuthorizedMacBlockSetValues() {
  ConfirmMacAnswer([this](const snmp::Message& m) {
    const std::vector<std::uint8_t> got = BytesValue(m.variables().item(1), 0, kMaxDisplayText);
    const auto sent = MacEntryRequest.toBytes();
    // Sizes are compared first, so std::equal never reads past the end of the shorter range.
    const bool same = got.size() == sent.size() && std::equal(got.begin(), got.end(), sent.begin());
    return same && m.errorStatus() == 0;
  });
}

// A read is confirmed only by a good answer of exactly twelve bytes; anything else leaves
// MacEntryRequest as it was.
void CAccessPoint::ReadAuthorizedMacBlockValues() {
  ConfirmMacAnswer([this](const snmp::Message& m) {
    if (m.errorStatus() != 0) return false;
    // Passing 12 as both bounds is what makes the copy fit the 12-byte array.
    const std::vector<std::uint8_t> got = BytesValue(m.variables().item(1), 12, 12);
    std::array<std::uint8_t, 12> block{};
    std::copy(got.begin(), got.end(), block.begin());
    MacEntryRequest = MacEntryBlock::fromBytes(block);
    return true;
  });
}

void CAccessPoint::ValidateAuthorizedTableEnableValues() {
  ConfirmMacAnswer([this](const snmp::Message& m) {
    // The echoed value is compared as decimal text. For example, MacFilterState 1 matches an
    // answer of "1", while an empty text or a signed text such as "-1" fails IsDecimalText.
    const std::string text = IntegerText(m.variables().item(1));
    const bool same =
        IsDecimalText(text) && ReadUnsignedText(text) == static_cast<std::uint32_t>(MacFilterState);
    return same && m.errorStatus() == 0;
  });
}

}  // namespace manager
