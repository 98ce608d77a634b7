/*
 * Opens and checks the session with one access point. Connect asks the given address, using the
 * given password as community, for the system description and the channel. Its handler keeps the
 * answering host and the description, and only success marks the session connected and keeps the
 * password. VerifyWriteAccess then tries a set with that password to find whether it allows
 * writes. Both show a warning box when the agent rejects the community.
 */
#include "snmp/access/access_point.h"

#include <exception>
#include <utility>

#include "snmp/access/access_point_parts.h"

namespace manager {

using namespace access_point_parts;
using snmp::MessageType;

bool CAccessPoint::Connect(const std::string& address, const std::string& password) {
  if (!basicPrecondition()) return false;
  // The third Target field, setPort, is set only here. The address asked comes from the caller,
  // while apAddress_ is taken later from the answer.
  const bool ok = RunTransaction({address, password, true},
                                 {{MessageType::GetRequest,
                                   {{"sysDescr", Kind::Text, ""}, {"operChannelID", Kind::Integer, "0"}},
                                   &CAccessPoint::ConnectValues}},
                                 [&] {
                                   state_ = kConnected;
                                   password_ = password;
                                 });
  // A rejected password is the one failure that this method reports itself, as a warning box.
  if (!ok && errorCode_ == kPasswordRejected) {
    services_.messages.messageBox(kInvalidPasswordText, kInvalidPasswordCaption, platform::MessageButtons::Ok,
                                  platform::MessageIcon::Warning);
  }
  return ok;
}

void CAccessPoint::ConnectValues() {
  HandleAnswer(nullptr, [this](const snmp::Message& m) {
    if (m.errorStatus() == 0) {
      std::string description = TextValue(m.variables().item(1), kMaxDisplayText);
      IntegerValue(m.variables().item(2));  // read for its type only
      // The manager's remote host after the answer becomes apAddress_, not the address that was
      // asked.
      apAddress_ = snmp_->remoteHost();
      systemDescription_ = std::move(description);
    } else if (m.errorStatus() == kErrorStatusAuthorization) {
      errorCode_ = kPasswordRejected;
    } else {
      // Any other error answer fails the connection: succeeding here would keep the address of
      // the access point connected before and send it the new password.
      errorCode_ = kBadAnswer;
    }
  });
}

bool CAccessPoint::VerifyWriteAccess() {
  if (!basicPrecondition()) return false;
  // Writes operPreambleType with the value 2. A set that the agent accepts changes that setting on
  // the device, so this is not a read-only probe.
  const bool ok = RunTransaction({apAddress_, password_}, {{MessageType::SetRequest,
                                                            {{"operPreambleType", Kind::Integer, "2"}},
                                                            &CAccessPoint::ValidateWriteAccess}});
  if (!ok && errorCode_ == kPasswordRejected) {
    services_.messages.messageBox(kInvalidPasswordText, kInvalidPasswordCaption, platform::MessageButtons::Ok,
                                  platform::MessageIcon::Warning);
  }
  return ok;
}

void CAccessPoint::ValidateWriteAccess() {
  // Only an authorization error fails the check. Any other error status leaves errorCode_
  // untouched, so the transaction can still succeed.
  if (snmp_->message().errorStatus() == kErrorStatusAuthorization) errorCode_ = kPasswordRejected;
}

}  // namespace manager
