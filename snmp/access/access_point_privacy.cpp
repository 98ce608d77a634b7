/*
 * Reads and writes the connected access point's four WEP keys, its default key number and its WEP
 * mode through RunTransaction. A read stages its result in stagedPrivacy_, which the answer
 * handler GetPrivacySettingsValues fills. The stage reaches the caller's record only in the final
 * step, which RunTransaction runs after an error-free exchange, and it is cleared afterwards
 * either way. A write sends two SetRequests of three variables each, and ValidateSetPrivacyValues
 * checks both.
 */
#include "snmp/access/access_point.h"

#include <cstdint>
#include <exception>

#include "snmp/access/access_point_parts.h"
#include "snmp/access/encodings.h"

namespace manager {

using namespace access_point_parts;
using snmp::MessageType;

bool CAccessPoint::GetPrivacySettings(ApPrivacySettings& settings) {
  if (!connectedPrecondition()) return false;
  stagedPrivacy_ = settings;
  const bool ok = RunTransaction({apAddress_, password_},
                                 {{MessageType::GetRequest,
                                   {{"defaultWEPKey1", Kind::Bytes, ""},
                                    {"defaultWEPKey2", Kind::Bytes, ""},
                                    {"defaultWEPKey3", Kind::Bytes, ""},
                                    {"defaultWEPKey4", Kind::Bytes, ""},
                                    {"privacyDefaultWEPKeyID", Kind::Integer, "0"},
                                    {"privacyWEPEnable", Kind::Integer, "0"}},
                                   &CAccessPoint::GetPrivacySettingsValues}},
                                 [&] { settings = stagedPrivacy_; });
  // Cleared so that no key text stays in the object after the call, whether it succeeded or not.
  stagedPrivacy_ = {};
  return ok;
}

void CAccessPoint::GetPrivacySettingsValues() {
  static constexpr const char* kBadKey[4] = {"Not expected DeafultWepKeys1", "Not expected DeafultWepKeys2",
                                             "Not expected DeafultWepKeys3", "Not expected DeafultWepKeys4"};
  HandleAnswer("Unexpected Error on GetPrivacySettingsValues", [this](const snmp::Message& m) {
    const snmp::Variables& v = m.variables();
    ApPrivacySettings& p = stagedPrivacy_;
    for (int k = 0; k < 4; ++k) {
      // Items 1 to 4 are the keys, in the order of the request. Each is shown as uppercase hex
      // digits with no separators, so 5 bytes give 10 digits and 13 bytes give 26.
      p.keys[k] = HexTextFromBytes(BytesValue(v.item(k + 1), 0, kMaxDisplayText), false);
      // Key 1 alone says which key width the access point uses: 26 digits mean 128-bit WEP,
      // and then only key 1 is in use, so keys 2 to 4 may hold anything (the devices leave them
      // as they were). With 64-bit WEP every key must have 10 digits. Hence the test of key 1's
      // length, not key k's, for the later keys.
      const bool good = k == 0 ? (p.keys[0].size() == 10 || p.keys[0].size() == 26)
                               : (p.keys[k].size() == 10 || p.keys[0].size() == 26);
      if (!good) {
        // The first key that fails stops the handler with kBadAnswer. RunTransaction then skips
        // its final step, so the caller's record stays as it was.
        message(kBadKey[k]);
        errorCode_ = kBadAnswer;
        return;
      }
    }
    const std::uint32_t keyId = IntegerValue(v.item(5));
    // Only key numbers 0 to 4 are accepted.
    if (keyId > 4) {
      message("Not expected DefaultWepKeyID");
      errorCode_ = kBadAnswer;
      return;
    }
    p.defaultKeyId = static_cast<int>(keyId);
    p.wepMode = static_cast<int>(IntegerValue(v.item(6)));
    // The error status is looked at only after the values are read. An answer with an error status
    // still fills the stage, but kBadAnswer keeps the stage from reaching the caller.
    if (m.errorStatus() != 0) {
      message("Unexpected Error on GetPrivacySettingsValues");
      errorCode_ = kBadAnswer;
    }
  });
}

bool CAccessPoint::SetPrivacySettings(const ApPrivacySettings& s) {
  if (!connectedPrecondition()) return false;
  // The six variables are split over two SetRequests, sent in order. No final step is given, so
  // true only means that neither exchange left an error code, and a retry resends both.
  return RunTransaction({apAddress_, password_},
                        {{MessageType::SetRequest,
                          {{"defaultWEPKey1", Kind::Bytes, s.keys[0]},
                           {"defaultWEPKey2", Kind::Bytes, s.keys[1]},
                           {"defaultWEPKey3", Kind::Bytes, s.keys[2]}},
                          &CAccessPoint::ValidateSetPrivacyValues},
                         {MessageType::SetRequest,
                          {{"defaultWEPKey4", Kind::Bytes, s.keys[3]},
                           {"privacyDefaultWEPKeyID", Kind::Integer, decimal(s.defaultKeyId)},
                           {"privacyWEPEnable", Kind::Integer, decimal(s.wepMode)}},
                          &CAccessPoint::ValidateSetPrivacyValues}});
}

void CAccessPoint::ValidateSetPrivacyValues() {
  // RejectErrorStatus with this message is the whole check for both SetRequests.
  RejectErrorStatus("Unexpected Error on setting privacy values");
}

}  // namespace manager
