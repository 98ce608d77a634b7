/*
 * Reads the access point's configuration in three get requests and writes it in one set request.
 * GetConfiguration copies the caller's record into stagedConfiguration_, and the three handlers
 * each fill part of that staged copy. Only the final step of a successful transaction copies it
 * back, adding the firmware version taken from the system description that Connect stored. The
 * staged copy is cleared afterwards, whatever the outcome.
 */
#include "snmp/access/access_point.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "snmp/access/access_point_parts.h"
#include "snmp/access/encodings.h"

namespace manager {

using namespace access_point_parts;
using snmp::MessageType;

bool CAccessPoint::GetConfiguration(ApConfiguration& configuration) {
  if (!connectedPrecondition()) return false;
  // Starting from the caller's record keeps any field that the answers do not set, such as the
  // regulatory domain when the device information is short.
  stagedConfiguration_ = configuration;
  // Get bindings carry placeholder values of the right type only. Each handler reads its answer's
  // variables by position (1 to 6), so the order of bindings here must match the item indexes used
  // by the handlers.
  const bool ok = RunTransaction({apAddress_, password_},
                                 {{MessageType::GetRequest,
                                   {{"sysDeviceInfo", Kind::Bytes, ""},
                                    {"operIPAddress", Kind::IpAddress, "0.0.0.0"},
                                    {"operIPMask", Kind::IpAddress, "0.0.0.0"},
                                    {"operEthernetAddress", Kind::Bytes, ""},
                                    {"operChannelID", Kind::Integer, "0"},
                                    {"operGateway", Kind::IpAddress, "0.0.0.0"}},
                                   &CAccessPoint::GetConfiguration1Values},
                                  {MessageType::GetRequest,
                                   {{"operESSID", Kind::Text, ""},
                                    {"privacyWEPEnable", Kind::Integer, "0"},
                                    {"AssociatedSTAsNum", Kind::Integer, "0"},
                                    {"operRTSThreshold", Kind::Integer, "0"},
                                    {"operAccessPointName", Kind::Text, ""},
                                    {"operDHCP", Kind::Integer, "0"}},
                                   &CAccessPoint::GetConfiguration2Values},
                                  {MessageType::GetRequest,
                                   {{"operSSIDBroadcasting", Kind::Integer, "0"}},
                                   &CAccessPoint::GetConfiguration3Values}},
                                 [&] {
                                   // Runs only on success, so a failed attempt never touches the
                                   // caller's record. systemDescription_ is the text that
                                   // ConnectValues read.
                                   stagedConfiguration_.firmwareVersion =
                                       FirmwareVersionFrom(systemDescription_);
                                   configuration = stagedConfiguration_;
                                 });
  // Cleared so that the next operation cannot start from this one's values.
  stagedConfiguration_ = {};
  return ok;
}

void CAccessPoint::GetConfiguration1Values() {
  HandleAnswer("Unexpected Error on GetPrivacySettingsValues", [this](const snmp::Message& m) {
    // An error answer marks the exchange bad before anything is read, so none of the staged fields
    // change in this handler.
    if (m.errorStatus() != 0) {
      errorCode_ = kBadAnswer;
      return;
    }
    const snmp::Variables& v = m.variables();
    // Device information of any length up to kMaxDeviceInfoBytes is accepted. For example, with 16
    // bytes, byte index 11 (the twelfth) becomes the regulatory domain, read as a signed byte, so
    // 0xFF gives -1.
    const std::vector<std::uint8_t> info = BytesValue(v.item(1), 0, kMaxDeviceInfoBytes);
    ApConfiguration& c = stagedConfiguration_;
    // A device information shorter than 12 bytes carries no regulatory domain: the field keeps
    // its value.
    if (info.size() >= 12) c.regulatoryDomain = static_cast<std::int8_t>(info[11]);
    c.ipAddress = IpAddressValue(v.item(2));
    c.subnetMask = IpAddressValue(v.item(3));
    // kMacAddressBytes is passed as both the least and the most length, so only a full MAC address
    // is taken.
    c.macAddress = HexTextFromBytes(BytesValue(v.item(4), kMacAddressBytes, kMacAddressBytes), true);
    c.channel = static_cast<int>(IntegerValue(v.item(5)));
    c.gateway = IpAddressValue(v.item(6));
  });
}

void CAccessPoint::GetConfiguration2Values() {
  HandleAnswer("Unexpected Error on GetConfiguration2Values", [this](const snmp::Message& m) {
    if (m.errorStatus() != 0) {
      errorCode_ = kBadAnswer;
      return;
    }
    const snmp::Variables& v = m.variables();
    ApConfiguration& c = stagedConfiguration_;
    c.essid = TextValue(v.item(1), kMaxNameText);
    c.wepState = static_cast<int>(IntegerValue(v.item(2)));
    c.associatedStations = static_cast<int>(IntegerValue(v.item(3)));
    c.rtsThreshold = static_cast<int>(IntegerValue(v.item(4)));
    c.apName = TextValue(v.item(5), kMaxNameText);
    // DHCP reads as on only for 1; every other value, 2 included, reads as off. This matches the 1
    // or 2 that SetConfiguration sends.
    c.dhcp = IntegerValue(v.item(6)) == 1;
  });
}

void CAccessPoint::GetConfiguration3Values() {
  HandleAnswer("Unexpected Error on GetConfiguration3Values", [this](const snmp::Message& m) {
    if (m.errorStatus() != 0) {
      errorCode_ = kBadAnswer;
      return;
    }
    // Only the value 2 turns acceptAnySsid off; 1 or any other value turns it on.
    stagedConfiguration_.acceptAnySsid = IntegerValue(m.variables().item(1)) != 2;
  });
}

// Only the caller's record is read; nothing is staged. Fields that the getter reads but this set
// does not send, such as the MAC address, WEP state or associated stations, stay unchanged on the
// device. The ESSID goes with its byte length first, for example 3 for "lab".
bool CAccessPoint::SetConfiguration(const ApConfiguration& c) {
  if (!connectedPrecondition()) return false;
  // The access point name goes without a length of its own: a second binding under the name's
  // identifier would give the agent one variable with two values of different types.
  return RunTransaction(
      {apAddress_, password_},
      {{MessageType::SetRequest,
        {{"operChannelID", Kind::Integer, decimal(c.channel)},
         {"operESSIDLength", Kind::Integer, decimal(static_cast<long long>(c.essid.size()))},
         {"operESSID", Kind::Text, c.essid},
         {"operIPAddress", Kind::IpAddress, c.ipAddress},
         {"operIPMask", Kind::IpAddress, c.subnetMask},
         {"operRTSThreshold", Kind::Integer, decimal(c.rtsThreshold)},
         {"operAccessPointName", Kind::Text, c.apName},
         {"operGateway", Kind::IpAddress, c.gateway},
         {"operDHCP", Kind::Integer, c.dhcp ? "1" : "2"}},
        &CAccessPoint::ValidateSetConfigurationValues}});
}

// Only the error status is checked; the values in the answer are not compared with those sent.
void CAccessPoint::ValidateSetConfigurationValues() {
  RejectErrorStatus("Unexpected Error on setting configuration values");
}

}  // namespace manager
