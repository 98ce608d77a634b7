/*
 * Simulates one access point that answers SNMPv1 messages from an ApSettings record. respond drops
 * requests while the point restarts and drops unknown versions or PDU types. It echoes community
 * and request id in a GetResponse, checks the community, and then takes the answer from
 * answerGetNext, from read for each variable, or from applySet. applySet writes into a copy of the
 * settings and keeps it only if every binding is accepted. handle wraps respond and rolls back all
 * state when the encoded answer is too large. write sets the pending restart and defaults flags,
 * and respond acts on them.
 */
#include "tools/apsim/access_point.h"

#include <algorithm>
#include <cstdio>

namespace apsim {
namespace {

// Error-status values placed in answers; 1 to 4 are SNMPv1's tooBig, noSuchName, badValue and
// readOnly.
constexpr std::int32_t kTooBig = 1;
constexpr std::int32_t kNoSuchName = 2;
constexpr std::int32_t kBadValue = 3;
constexpr std::int32_t kReadOnly = 4;
constexpr std::int32_t kAuthorization = 16;

std::vector<std::uint8_t> macBytes(const Mac& mac) {
  return {mac.begin(), mac.end()};
}

// Little-endian: putLe(out, 0, 0x0102, 2) writes 02 01. The caller must have sized out to hold at
// + width bytes.
void putLe(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t getLe(const std::vector<std::uint8_t>& in, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
  return v;
}

// Network order: bytes 10 1 2 3 give 0x0A010203. write checks the four-byte length before calling
// this.
std::uint32_t ipOf(const ber::Value& v) {
  return static_cast<std::uint32_t>(v.bytes[0]) << 24 | static_cast<std::uint32_t>(v.bytes[1]) << 16 |
         static_cast<std::uint32_t>(v.bytes[2]) << 8 | v.bytes[3];
}

std::string textOf(const ber::Value& v) {
  return std::string(v.bytes.begin(), v.bytes.end());
}

ber::Value text(const std::string& s) {
  return ber::Value::octets({s.begin(), s.end()});
}

// `s` in a field of `width` bytes, NUL-padded (and cut, should it be longer).
void putPadded(std::vector<std::uint8_t>& out, std::size_t at, const std::string& s, std::size_t width) {
  for (std::size_t i = 0; i < width && i < s.size(); ++i) out[at + i] = static_cast<std::uint8_t>(s[i]);
}

ber::Value padded(const std::string& s, std::size_t width) {
  std::vector<std::uint8_t> bytes(width, 0);
  putPadded(bytes, 0, s, width);
  return ber::Value::octets(std::move(bytes));
}

// A padded text as written by a manager: up to its first NUL.
std::string unpadded(const ber::Value& v) {
  std::string s(v.bytes.begin(), v.bytes.end());
  return s.substr(0, s.find('\0'));
}

// Whether a message fits into one answer (the codec refuses anything beyond a datagram).
bool fits(const ber::Message& m) {
  try {
    return ber::encodeMessage(m).size() <= kMaxAnswerBytes;
  } catch (const ber::BerError&) {
    return false;
  }
}

// Only these four values are accepted in the basic-rate list.
bool isRate(std::uint8_t r) {
  return r == 2 || r == 4 || r == 11 || r == 22;
}

bool inRange(const ber::Value& v, std::int64_t lo, std::int64_t hi) {
  return v.number >= lo && v.number <= hi;
}

}  // namespace

// Upper-case hex pairs: a ':' separator gives 00:04:25:10:00:01. buf holds two digits and the NUL.
std::string formatMac(const Mac& mac, char separator) {
  std::string out;
  char buf[4];
  for (std::size_t i = 0; i < mac.size(); ++i) {
    if (i) out += separator;
    std::snprintf(buf, sizeof buf, "%02X", mac[i]);
    out += buf;
  }
  return out;
}

SimulatedAccessPoint::SimulatedAccessPoint(const VariableTable& variables, ApSettings factory,
                                           platform::Millis restartMillis)
    : variables_(variables),
      factory_(factory),
      settings_(std::move(factory)),
      restartMillis_(restartMillis) {}

// The admin or manufacturer password opens everything. Any other community gets only a non-empty
// GetRequest whose every variable is the description, the Ethernet address or the name. Any set or
// get-next under such a community is refused.
bool SimulatedAccessPoint::acceptsCommunity(const ber::Message& request) const {
  if (request.community == settings_.password || request.community == settings_.manufacturerPassword)
    return true;
  if (request.pdu.type != ber::PduType::GetRequest || request.pdu.varbinds.empty()) return false;
  for (const ber::VarBind& bind : request.pdu.varbinds) {
    const VariableSpec* var = variables_.find(bind.name);
    if (!var) return false;
    if (var->name != "sysDescr" && var->name != "operEthernetAddress" && var->name != "operAccessPointName")
      return false;
  }
  return true;
}

// Returns nothing for a name it does not handle, and callers turn that into noSuchName.
std::optional<ber::Value> SimulatedAccessPoint::read(const VariableSpec& var, const ApSettings& s) const {
  const std::string& n = var.name;
  if (n == "sysDescr") return text(s.description());
  if (n == "sysReset" || n == "sysUpload" || n == "sysLoadDefaults") return ber::Value::integer(0);
  if (n == "operEthernetAddress") return ber::Value::octets(macBytes(s.mac));
  // Fixed layout: version at 0, MAC at 4 to 9, domain at 11, product type at 12, OEM name at 16
  // (32 bytes), OEM id at 48, product name at 52 (32 bytes), hardware revision at 84. Byte 10
  // stays zero.
  if (n == "sysDeviceInfo") {
    std::vector<std::uint8_t> info(kDeviceInfoBytes, 0);
    putLe(info, 0, s.structureVersion, 4);
    for (std::size_t i = 0; i < 6; ++i) info[4 + i] = s.mac[i];
    info[11] = s.regulatoryDomain;
    putLe(info, 12, s.productType, 4);
    putPadded(info, 16, s.oemName, 32);
    putLe(info, 48, s.oemId, 4);
    putPadded(info, 52, s.productName, 32);
    putLe(info, 84, s.hardwareRevision, 4);
    return ber::Value::octets(std::move(info));
  }
  if (n == "operIPAddress") return ber::Value::ipAddress(s.ipAddress);
  if (n == "operIPMask") return ber::Value::ipAddress(s.ipMask);
  if (n == "operGateway") return ber::Value::ipAddress(s.gateway);
  if (n == "operDHCP") return ber::Value::integer(s.dhcp);
  if (n == "bridgeOperationalMode") return ber::Value::integer(s.bridgeMode);
  if (n == "bridgeRemoteBridgeBSSID") return ber::Value::octets(macBytes(s.remoteBridge));
  if (n == "AuthorizedAdminPass") return text(s.password);
  if (n == "AuthorizedManufactPass") return text(s.manufacturerPassword);
  if (n == "operChannelID") return ber::Value::integer(s.channel);
  if (n == "operESSIDLength") return ber::Value::integer(static_cast<std::int32_t>(s.essid.size()));
  if (n == "operESSID") return text(s.essid);
  if (n == "operRTSThreshold") return ber::Value::integer(s.rtsThreshold);
  if (n == "operPreambleType") return ber::Value::integer(s.preambleType);
  if (n == "operAccessPointName") return padded(s.name, kNameBytes);
  if (n == "sysFirmwareDescr") return text(s.firmwareDescription());
  if (n == "operFilterNonIP") return ber::Value::integer(s.filterNonIp);
  if (n == "operPrimaryPort") return ber::Value::integer(s.primaryPort);
  if (n == "sysTrapsEnable") return ber::Value::integer(s.traps);
  if (n == "AuthorizedUserPass") return text(s.userCommunity);
  if (n == "operFragmentationThreshold") return ber::Value::integer(s.fragmentationThreshold);
  if (n == "operAuthenticationType") return ber::Value::integer(s.authenticationType);
  if (n == "operBasicRates") return ber::Value::octets(s.basicRates);
  if (n == "operAutoRateFallBack") return ber::Value::integer(s.autoRateFallback);
  if (n == "operSSIDBroadcasting") return ber::Value::integer(s.ssidBroadcasting);
  // defaultWEPKey1 to defaultWEPKey4 map to indexes 0 to 3 by their last digit.
  if (n.rfind("defaultWEPKey", 0) == 0) return ber::Value::octets(s.wepKeys[n.back() - '1']);
  if (n == "privacyWEPEnable") return ber::Value::integer(s.wepMode);
  if (n == "privacyDefaultWEPKeyID") return ber::Value::integer(s.defaultKeyId);
  if (n == "AssociatedSTAsNum") return ber::Value::integer(s.associatedStations);
  if (n == "AuthorizationMacEnable") return ber::Value::integer(s.macFilter);
  // Reads back the last MAC block stored by a write, either the block written or the one built for
  // action 2.
  if (n == "AuthorizedMac") return ber::Value::octets(lastMacBlock_);
  return std::nullopt;
}

// Returns 0 or an error status, and changes only the copy s. A rejected field is left as it was.
std::int32_t SimulatedAccessPoint::write(const VariableSpec& var, const ber::Value& v, ApSettings& s) {
  const std::string& n = var.name;
  // The length of the access point's name may be sent ahead of it under the name's own
  // identifier (as operESSIDLength precedes operESSID); the name itself carries its length.
  if (n == "operAccessPointName" && v.tag == ber::Tag::Integer) return inRange(v, 0, 32) ? 0 : kBadValue;
  // Apart from that case, the value's tag must match the MIB's tag for the variable.
  if (v.tag != var.tag) return kBadValue;
  if (var.tag == ber::Tag::IpAddress && v.bytes.size() != 4) return kBadValue;

  auto integer = [&](std::int32_t& field, std::int64_t lo, std::int64_t hi) {
    if (!inRange(v, lo, hi)) return kBadValue;
    field = static_cast<std::int32_t>(v.number);
    return 0;
  };
  auto string = [&](std::string& field, std::size_t minLen, std::size_t maxLen) {
    if (v.bytes.size() < minLen || v.bytes.size() > maxLen) return kBadValue;
    field = textOf(v);
    return 0;
  };
  auto mac = [&](Mac& field) {
    if (v.bytes.size() != 6) return kBadValue;
    for (std::size_t i = 0; i < 6; ++i) field[i] = v.bytes[i];
    return 0;
  };

  if (n == "sysReset" || n == "sysUpload") {
    if (!inRange(v, 0, 1)) return kBadValue;
    // The restart waits in a flag until the whole set has succeeded. Writing 0 is accepted and
    // does nothing.
    if (v.number == 1) pendingRestart_ = true;
    return 0;
  }
  if (n == "sysLoadDefaults") {
    if (!inRange(v, 0, 1)) return kBadValue;
    if (v.number == 1) pendingDefaults_ = true;
    return 0;
  }
  // The comma operator stores the address and then returns status 0.
  if (n == "operIPAddress") return s.ipAddress = ipOf(v), 0;
  if (n == "operIPMask") return s.ipMask = ipOf(v), 0;
  if (n == "operGateway") return s.gateway = ipOf(v), 0;
  if (n == "operDHCP") return integer(s.dhcp, 1, 2);
  if (n == "bridgeOperationalMode") {
    if (v.number != 1 && v.number != 2 && v.number != 4) return kBadValue;
    s.bridgeMode = static_cast<std::int32_t>(v.number);
    return 0;
  }
  if (n == "bridgeRemoteBridgeBSSID") {
    // Managers write an empty address when no remote bridge is meant (access-point operation).
    if (v.bytes.empty()) return s.remoteBridge = Mac{}, 0;
    return mac(s.remoteBridge);
  }
  if (n == "AuthorizedAdminPass") return string(s.password, 1, 32);
  if (n == "AuthorizedManufactPass") return string(s.manufacturerPassword, 1, 32);
  if (n == "operChannelID") return integer(s.channel, 1, 14);
  // The length is only checked; operESSID carries its own length.
  if (n == "operESSIDLength") return inRange(v, 0, 32) ? 0 : kBadValue;
  if (n == "operESSID") return string(s.essid, 0, 32);
  if (n == "operRTSThreshold") return integer(s.rtsThreshold, 0, 2347);
  if (n == "operPreambleType") return integer(s.preambleType, 1, 2);
  if (n == "operAccessPointName") {
    // A name up to kNameBytes long is stored up to its first NUL.
    if (v.bytes.size() > kNameBytes) return kBadValue;
    s.name = unpadded(v);
    return 0;
  }
  if (n == "operFilterNonIP") return integer(s.filterNonIp, 1, 2);
  if (n == "operPrimaryPort") return integer(s.primaryPort, 1, 2);
  if (n == "sysTrapsEnable") return integer(s.traps, 1, 2);
  if (n == "AuthorizedUserPass") return string(s.userCommunity, 0, 32);
  if (n == "operFragmentationThreshold") return integer(s.fragmentationThreshold, 256, 2346);
  if (n == "operAuthenticationType") return integer(s.authenticationType, 1, 3);
  if (n == "operAutoRateFallBack") return integer(s.autoRateFallback, 1, 2);
  if (n == "operBasicRates") {
    // From one to eight bytes, each one an accepted rate.
    if (v.bytes.empty() || v.bytes.size() > 8 || !std::all_of(v.bytes.begin(), v.bytes.end(), isRate))
      return kBadValue;
    s.basicRates = v.bytes;
    return 0;
  }
  if (n == "operSSIDBroadcasting") return integer(s.ssidBroadcasting, 1, 2);
  if (n.rfind("defaultWEPKey", 0) == 0) {
    // An empty key leaves the stored key as it is (managers send empty keys with WEP off).
    if (v.bytes.empty()) return 0;
    // Only 5-byte and 13-byte keys are stored.
    if (v.bytes.size() != 5 && v.bytes.size() != 13) return kBadValue;
    s.wepKeys[n.back() - '1'] = v.bytes;
    return 0;
  }
  if (n == "privacyWEPEnable") return integer(s.wepMode, 1, 3);
  if (n == "privacyDefaultWEPKeyID") return integer(s.defaultKeyId, 0, 4);
  if (n == "AuthorizationMacEnable") return integer(s.macFilter, 1, 2);
  if (n == "AuthorizedMac") {
    // Block layout: action, count and index as 2-byte little-endian values at 0, 2 and 4, then the
    // MAC at 6 to 11.
    if (v.bytes.size() != 12) return kBadValue;
    std::uint32_t action = getLe(v.bytes, 0, 2);
    std::uint32_t count = getLe(v.bytes, 2, 2);
    std::uint32_t index = getLe(v.bytes, 4, 2);
    // Action 1 stores entries. count 0 with index 0 clears the table. Otherwise the table is
    // resized to count, cut short or padded with zero addresses. For example, count 3 with index 2
    // on a one-entry table gives three entries, with the MAC at entry 2 and zeros at entry 3.
    if (action == 1) {
      if (count == 0 && index == 0) {
        s.macTable.clear();
      } else {
        if (index < 1 || index > count || count > kMacTableCapacity) return kBadValue;
        s.macTable.resize(count, Mac{});
        for (std::size_t i = 0; i < 6; ++i) s.macTable[index - 1][i] = v.bytes[6 + i];
      }
      // The block is kept for the echo and for later reads.
      lastMacBlock_ = v.bytes;
      return 0;
    }
    // Action 2 asks for an entry. The stored block holds action 2, the table size, the index and
    // that entry's MAC, or zeros when the index is outside the table.
    if (action == 2) {
      std::vector<std::uint8_t> block(12, 0);
      putLe(block, 0, 2, 2);
      putLe(block, 2, static_cast<std::uint32_t>(s.macTable.size()), 2);
      putLe(block, 4, index, 2);
      if (index >= 1 && index <= s.macTable.size())
        for (std::size_t i = 0; i < 6; ++i) block[6 + i] = s.macTable[index - 1][i];
      lastMacBlock_ = std::move(block);
      return 0;
    }
    return kBadValue;
  }
  // Any writable variable without a case here answers noSuchName.
  return kNoSuchName;
}

// All or nothing: on the first rejected binding, status and 1-based index are returned and
// settings_ is untouched. On success, echo gets one binding per request binding.
SimulatedAccessPoint::Outcome SimulatedAccessPoint::applySet(const std::vector<ber::VarBind>& binds,
                                                             std::vector<ber::VarBind>& echo) {
  ApSettings next = settings_;
  std::vector<std::uint8_t> macBlockBefore = lastMacBlock_;
  // Clears flags left over from an earlier set, so only this request's writes can start a restart.
  pendingRestart_ = pendingDefaults_ = false;
  for (std::size_t i = 0; i < binds.size(); ++i) {
    const VariableSpec* var = variables_.find(binds[i].name);
    std::int32_t status = !var                              ? kNoSuchName
                          : var->access == Access::ReadOnly ? kReadOnly
                                                            : write(*var, binds[i].value, next);
    if (status != 0) {
      // write changes lastMacBlock_ directly, not in the copy, so it has to be put back by hand.
      lastMacBlock_ = std::move(macBlockBefore);
      pendingRestart_ = pendingDefaults_ = false;
      return {status, static_cast<std::int32_t>(i + 1)};
    }
  }
  settings_ = std::move(next);
  echo.clear();
  for (const ber::VarBind& bind : binds) {
    // Every variable was found in the first loop, so var is not null here.
    const VariableSpec* var = variables_.find(bind.name);
    if (var->name == "AuthorizedMac") {
      echo.push_back({bind.name, ber::Value::octets(lastMacBlock_)});
    } else if (bind.value.tag == ber::Tag::Integer && var->tag != ber::Tag::Integer) {
      echo.push_back(bind);  // the name-length form above
    } else if (var->name == "sysReset" || var->name == "sysUpload" || var->name == "sysLoadDefaults") {
      echo.push_back(bind);  // these read back as 0 but answer with the value written
    } else {
      // Reads back from the settings just stored, so a name is echoed padded to kNameBytes.
      echo.push_back({bind.name, *read(*var, settings_)});
    }
  }
  return {};
}

// Returns respond's answer if it encodes within kMaxAnswerBytes. Otherwise all state respond may
// have changed is restored and a tooBig answer takes its place.
std::optional<ber::Message> SimulatedAccessPoint::handle(const ber::Message& request, platform::Millis now) {
  // A set whose answer turns out too large is not carried out: everything it changed goes back.
  const ApSettings settingsBefore = settings_;
  const std::vector<std::uint8_t> macBlockBefore = lastMacBlock_;
  const platform::Millis silentBefore = silentUntil_;
  const int restartsBefore = restarts_;
  const int defaultsBefore = defaultsLoaded_;
  std::optional<ber::Message> reply = respond(request, now);
  // No reply (silence) or a reply that fits is passed on unchanged.
  if (!reply || fits(*reply)) return reply;
  settings_ = settingsBefore;
  lastMacBlock_ = macBlockBefore;
  silentUntil_ = silentBefore;
  restarts_ = restartsBefore;
  defaultsLoaded_ = defaultsBefore;
  // Too large for one answer: tooBig with the request's variables, or with none when even
  // those do not fit.
  reply->pdu.errorStatus = kTooBig;
  reply->pdu.errorIndex = 0;
  reply->pdu.varbinds = request.pdu.varbinds;
  if (fits(*reply)) return reply;
  reply->pdu.varbinds.clear();
  if (fits(*reply)) return reply;
  return std::nullopt;  // a community too long to echo
}

// For each binding, variables_.next gives the following variable and its instance identifier. If
// there is none, or it cannot be read, the whole answer becomes noSuchName with the request's own
// bindings and a 1-based index. The answer already holds a copy of the request's bindings, so
// indexing it is in range.
void SimulatedAccessPoint::answerGetNext(const ber::Message& request, ber::Message& answer) const {
  for (std::size_t i = 0; i < request.pdu.varbinds.size(); ++i) {
    ber::Oid instance;
    const VariableSpec* var = variables_.next(request.pdu.varbinds[i].name, instance);
    std::optional<ber::Value> value;
    if (var) value = read(*var, settings_);
    if (!value) {
      answer.pdu.varbinds = request.pdu.varbinds;
      answer.pdu.errorStatus = kNoSuchName;
      answer.pdu.errorIndex = static_cast<std::int32_t>(i + 1);
      return;
    }
    answer.pdu.varbinds[i] = {instance, std::move(*value)};
  }
}

std::optional<ber::Message> SimulatedAccessPoint::respond(const ber::Message& request, platform::Millis now) {
  // No answer while restarting(now) holds, and only version 0 is answered.
  if (restarting(now) || request.version != 0) return std::nullopt;
  const ber::PduType type = request.pdu.type;
  // Any other PDU type gets no answer at all.
  if (type != ber::PduType::GetRequest && type != ber::PduType::SetRequest &&
      type != ber::PduType::GetNextRequest)
    return std::nullopt;

  ber::Message answer;
  answer.version = 0;
  answer.community = request.community;
  answer.pdu.type = ber::PduType::GetResponse;
  answer.pdu.requestId = request.pdu.requestId;
  answer.pdu.varbinds = request.pdu.varbinds;
  // Counted before the community check, so refused requests count too.
  ++answered_;

  if (!acceptsCommunity(request)) {
    // A refused community gets error status 16 with the request's bindings echoed.
    answer.pdu.errorStatus = kAuthorization;
    return answer;
  }
  if (type == ber::PduType::GetNextRequest) {
    answerGetNext(request, answer);
    return answer;
  }
  if (type == ber::PduType::GetRequest) {
    for (std::size_t i = 0; i < request.pdu.varbinds.size(); ++i) {
      const VariableSpec* var = variables_.find(request.pdu.varbinds[i].name);
      std::optional<ber::Value> value;
      // A write-only variable cannot be read by get and answers noSuchName.
      if (var && var->access != Access::WriteOnly) value = read(*var, settings_);
      if (!value) {
        // Restores the request's bindings, so values filled in before the failure are not sent.
        answer.pdu.varbinds = request.pdu.varbinds;
        answer.pdu.errorStatus = kNoSuchName;
        answer.pdu.errorIndex = static_cast<std::int32_t>(i + 1);
        return answer;
      }
      answer.pdu.varbinds[i].value = std::move(*value);
    }
    return answer;
  }
  std::vector<ber::VarBind> echo;
  Outcome outcome = applySet(request.pdu.varbinds, echo);
  if (outcome.status != 0) {
    answer.pdu.errorStatus = outcome.status;
    answer.pdu.errorIndex = outcome.index;
    return answer;
  }
  answer.pdu.varbinds = std::move(echo);
  // Loading defaults brings back the factory settings, zeroes the MAC block, counts the load and
  // forces a restart.
  if (pendingDefaults_) {
    settings_ = factory_;
    lastMacBlock_.assign(12, 0);
    ++defaultsLoaded_;
    pendingRestart_ = true;
  }
  if (pendingRestart_) {
    // Sets the silence deadline restartMillis after now and counts the restart.
    silentUntil_ = now + restartMillis_;
    ++restarts_;
  }
  // Cleared so the next set starts without pending actions.
  pendingRestart_ = pendingDefaults_ = false;
  return answer;
}

}  // namespace apsim
