/*
 * Holds the fixed list of access point variables and resolves each one, through a loaded MIB, to
 * the identifier of its single ".0" instance. The constructor builds two maps from the one static
 * list. One maps instance identifier to spec, ordered so exact lookups and GetNext follow
 * identifier order. The other maps name to identifier, for callers that start from a name. Both
 * maps point into the static list, which lives until the program ends, so a table stays usable for
 * as long as it exists.
 */
#include "tools/apsim/variables.h"

#include <stdexcept>

#include "platform/snmp/error.h"

namespace apsim {

const std::vector<VariableSpec>& variableSpecs() {
  using ber::Tag;
  // A function-local static is built once, on the first call, and kept, so the pointers
  // VariableTable stores stay valid. The entries here are not in identifier order.
  static const std::vector<VariableSpec> table = {
      {"sysDescr", Tag::OctetString, Access::ReadOnly},
      {"sysFirmwareDescr", Tag::OctetString, Access::ReadOnly},
      {"sysReset", Tag::Integer, Access::ReadWrite},
      {"operEthernetAddress", Tag::OctetString, Access::ReadOnly},
      {"sysLoadDefaults", Tag::Integer, Access::ReadWrite},
      {"sysDeviceInfo", Tag::OctetString, Access::ReadOnly},
      {"sysUpload", Tag::Integer, Access::ReadWrite},
      {"operIPAddress", Tag::IpAddress, Access::ReadWrite},
      {"operIPMask", Tag::IpAddress, Access::ReadWrite},
      {"operGateway", Tag::IpAddress, Access::ReadWrite},
      {"operFilterNonIP", Tag::Integer, Access::ReadWrite},
      {"operDHCP", Tag::Integer, Access::ReadWrite},
      {"operPrimaryPort", Tag::Integer, Access::ReadWrite},
      {"bridgeOperationalMode", Tag::Integer, Access::ReadWrite},
      {"bridgeRemoteBridgeBSSID", Tag::OctetString, Access::ReadWrite},
      {"sysTrapsEnable", Tag::Integer, Access::ReadWrite},
      {"AuthorizedUserPass", Tag::OctetString, Access::ReadWrite},
      {"AuthorizedAdminPass", Tag::OctetString, Access::WriteOnly},
      {"AuthorizedManufactPass", Tag::OctetString, Access::WriteOnly},
      {"operChannelID", Tag::Integer, Access::ReadWrite},
      {"operESSIDLength", Tag::Integer, Access::ReadWrite},
      {"operESSID", Tag::OctetString, Access::ReadWrite},
      {"operRTSThreshold", Tag::Integer, Access::ReadWrite},
      {"operFragmentationThreshold", Tag::Integer, Access::ReadWrite},
      {"operPreambleType", Tag::Integer, Access::ReadWrite},
      {"operAuthenticationType", Tag::Integer, Access::ReadWrite},
      {"operBasicRates", Tag::OctetString, Access::ReadWrite},
      {"operAutoRateFallBack", Tag::Integer, Access::ReadWrite},
      {"operAccessPointName", Tag::OctetString, Access::ReadWrite},
      {"operSSIDBroadcasting", Tag::Integer, Access::ReadWrite},
      {"defaultWEPKey1", Tag::OctetString, Access::ReadWrite},
      {"defaultWEPKey2", Tag::OctetString, Access::ReadWrite},
      {"defaultWEPKey3", Tag::OctetString, Access::ReadWrite},
      {"defaultWEPKey4", Tag::OctetString, Access::ReadWrite},
      {"privacyWEPEnable", Tag::Integer, Access::ReadWrite},
      {"privacyDefaultWEPKeyID", Tag::Integer, Access::ReadWrite},
      {"AssociatedSTAsNum", Tag::Integer, Access::ReadOnly},
      {"AuthorizationMacEnable", Tag::Integer, Access::ReadWrite},
      {"AuthorizedMac", Tag::OctetString, Access::ReadWrite},
  };
  return table;
}

VariableTable::VariableTable(const platform::snmp::Mib& mib) {
  for (const VariableSpec& var : variableSpecs()) {
    // A name whose translation does not parse as an identifier ends construction with
    // platform::snmp::Error.
    auto oid = ber::parseOid(mib.translate(var.name) + ".0");
    if (!oid) throw platform::snmp::Error("apsim: ", "bad identifier for " + var.name);
    // Should two names share an identifier, the later entry in the list takes it in byOid_.
    byOid_[*oid] = &var;
    byName_[var.name] = *oid;
  }
}

const VariableSpec* VariableTable::next(const ber::Oid& after, ber::Oid& instance) const {
  // upper_bound skips an identifier equal to after, so GetNext on an instance moves on to the next
  // one. Write-only variables are passed over, and past the last readable one the result is
  // nullptr with instance left unchanged.
  for (auto it = byOid_.upper_bound(after); it != byOid_.end(); ++it) {
    if (it->second->access == Access::WriteOnly) continue;
    instance = it->first;
    return it->second;
  }
  return nullptr;
}

const VariableSpec* VariableTable::find(const ber::Oid& instance) const {
  // Only exact matches are found, and write-only variables are found too. Whether an operation may
  // use the variable is left to the caller.
  auto it = byOid_.find(instance);
  return it == byOid_.end() ? nullptr : it->second;
}

const ber::Oid& VariableTable::instanceOf(const std::string& name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) throw std::out_of_range("apsim: unknown variable " + name);
  return it->second;
}

}  // namespace apsim
