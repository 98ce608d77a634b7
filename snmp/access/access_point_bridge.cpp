/*
 * Reads and writes the access point's bridge settings through the public fields BridgeMode and
 * RemoteBridgeBssid. GetBridgeSettings sends one get of the operational mode and the remote BSSID,
 * and its handler fills both fields. SetBridgeSettings sends both fields back in one set, and its
 * handler checks only the error status.
 */
#include "snmp/access/access_point.h"

#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "snmp/access/access_point_parts.h"
#include "snmp/access/encodings.h"

namespace manager {

using namespace access_point_parts;
using snmp::MessageType;

bool CAccessPoint::GetBridgeSettings() {
  if (!connectedPrecondition()) return false;
  return RunTransaction(
      {apAddress_, password_},
      {{MessageType::GetRequest,
        {{"bridgeOperationalMode", Kind::Integer, "0"}, {"bridgeRemoteBridgeBSSID", Kind::Bytes, ""}},
        &CAccessPoint::GetBridgeSettingsValues}});
}

void CAccessPoint::GetBridgeSettingsValues() {
  HandleAnswer("Unexpected Error on GetConfiguration2Values", [this](const snmp::Message& m) {
    if (m.errorStatus() != 0) {
      errorCode_ = kBadAnswer;
      return;
    }
    const std::uint32_t mode = IntegerValue(m.variables().item(1));
    // No remote bridge reads as an empty address; any other length is no MAC address.
    const std::vector<std::uint8_t> bssid = BytesValue(m.variables().item(2), 0, kMacAddressBytes);
    if (!bssid.empty() && bssid.size() != kMacAddressBytes)
      throw UnexpectedValue("remote bridge BSSID of odd length");
    std::string remote = HexTextFromBytes(bssid, true);
    // Both public fields are assigned only after the mode and the BSSID have been read and
    // checked, so a throw from either read leaves both as they were.
    BridgeMode = static_cast<int>(mode);
    RemoteBridgeBssid = std::move(remote);
  });
}

// Sends the dialog-filled fields as they stand. The BSSID text goes as Kind::Bytes, so it must be
// hexadecimal digits.
bool CAccessPoint::SetBridgeSettings() {
  if (!basicPrecondition()) return false;
  return RunTransaction({apAddress_, password_},
                        {{MessageType::SetRequest,
                          {{"bridgeOperationalMode", Kind::Integer, decimal(BridgeMode)},
                           {"bridgeRemoteBridgeBSSID", Kind::Bytes, RemoteBridgeBssid}},
                          &CAccessPoint::ValidateSetBridgeValues}});
}

void CAccessPoint::ValidateSetBridgeValues() {
  RejectErrorStatus("Unexpected Error on setting configuration values");
}

}  // namespace manager
