// The variables of the AT76C510 MIB module and the identifiers the access points answer to.
#pragma once

#include <string>
#include <vector>

namespace platform::snmp::testing {

// One MIB name with its dotted numeric identifier; both point at string literals, so a copy of the
// struct owns nothing and never dangles.
struct MibVariable {
  const char* name;
  const char* oid;
};

// Built on the first call as a function-local static, so every caller shares one table and the
// returned reference stays valid for the rest of the program. The peer tests walk it to check that
// each listed name is one the loaded module defines.
inline const std::vector<MibVariable>& at76c510Variables() {
  static const std::vector<MibVariable> table = {
      {"sysDescr", "1.3.6.1.2.1.1.1"},
      {"sysFirmwareDescr", "1.3.6.1.4.1.410.1.1.1.1"},
      {"sysReset", "1.3.6.1.4.1.410.1.1.1.2"},
      {"operEthernetAddress", "1.3.6.1.4.1.410.1.1.1.3"},
      {"sysLoadDefaults", "1.3.6.1.4.1.410.1.1.1.4"},
      {"sysDeviceInfo", "1.3.6.1.4.1.410.1.1.1.5"},
      {"sysUpload", "1.3.6.1.4.1.410.1.1.1.6"},
      {"operIPAddress", "1.3.6.1.4.1.410.1.1.2.1"},
      {"operIPMask", "1.3.6.1.4.1.410.1.1.2.2"},
      {"operGateway", "1.3.6.1.4.1.410.1.1.2.3"},
      {"operFilterNonIP", "1.3.6.1.4.1.410.1.1.2.4"},
      {"operDHCP", "1.3.6.1.4.1.410.1.1.2.5"},
      {"operPrimaryPort", "1.3.6.1.4.1.410.1.1.2.6"},
      {"sysTrapsEnable", "1.3.6.1.4.1.410.1.1.3.1"},
      {"bridgeOperationalMode", "1.3.6.1.4.1.410.1.1.4.1"},
      {"bridgeRemoteBridgeBSSID", "1.3.6.1.4.1.410.1.1.4.2"},
      {"AuthorizedUserPass", "1.3.6.1.4.1.410.1.1.9.1"},
      {"AuthorizedAdminPass", "1.3.6.1.4.1.410.1.1.9.2"},
      {"AuthorizedManufactPass", "1.3.6.1.4.1.410.1.1.9.3"},
      {"operChannelID", "1.3.6.1.4.1.410.1.2.1.1"},
      {"operESSIDLength", "1.3.6.1.4.1.410.1.2.1.2"},
      {"operESSID", "1.3.6.1.4.1.410.1.2.1.3"},
      {"operRTSThreshold", "1.3.6.1.4.1.410.1.2.1.4"},
      {"operFragmentationThreshold", "1.3.6.1.4.1.410.1.2.1.5"},
      {"operPreambleType", "1.3.6.1.4.1.410.1.2.1.6"},
      {"operAuthenticationType", "1.3.6.1.4.1.410.1.2.1.7"},
      {"operBasicRates", "1.3.6.1.4.1.410.1.2.1.8"},
      {"operAutoRateFallBack", "1.3.6.1.4.1.410.1.2.1.9"},
      {"operAccessPointName", "1.3.6.1.4.1.410.1.2.1.10"},
      {"operSSIDBroadcasting", "1.3.6.1.4.1.410.1.2.1.11"},
      {"defaultWEPKey1", "1.3.6.1.4.1.410.1.2.2.1"},
      {"defaultWEPKey2", "1.3.6.1.4.1.410.1.2.2.2"},
      {"defaultWEPKey3", "1.3.6.1.4.1.410.1.2.2.3"},
      {"defaultWEPKey4", "1.3.6.1.4.1.410.1.2.2.4"},
      {"privacyWEPEnable", "1.3.6.1.4.1.410.1.2.2.5"},
      {"privacyDefaultWEPKeyID", "1.3.6.1.4.1.410.1.2.2.6"},
      {"AssociatedSTAsNum", "1.3.6.1.4.1.410.1.2.5.1"},
      {"AuthorizationMacEnable", "1.3.6.1.4.1.410.1.2.6.1"},
      {"AuthorizedMac", "1.3.6.1.4.1.410.1.2.6.2"},
  };
  return table;
}

// KIT_SOURCE_DIR must be defined at compile time. The module sits in the tree's snmp folder, and
// the peer tests pass that same folder to snmptranslate with -M, so both readers parse one file.
inline std::string at76c510MibPath() {
  return std::string(KIT_SOURCE_DIR) + "/snmp/AT76C510.mib";
}

}  // namespace platform::snmp::testing
