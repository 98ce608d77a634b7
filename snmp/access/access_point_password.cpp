/*
 * Restarts the access point, restores its defaults and changes its password, each as one set
 * request. A restart or a defaults load is confirmed by the agent echoing 1. A password change is
 * confirmed by the echo of the new password, and only then replaces password_, so later requests
 * use the new community.
 */
#include "snmp/access/access_point.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "snmp/access/access_point_parts.h"
#include "snmp/access/encodings.h"

namespace manager {

using namespace access_point_parts;
using snmp::MessageType;

bool CAccessPoint::RestartAccessPoint() {
  if (!connectedPrecondition()) return false;
  return RunTransaction({apAddress_, password_},
                        {{MessageType::SetRequest,
                          {{resetVariant_ ? "sysReset" : "sysUpload", Kind::Integer, "1"}},
                          &CAccessPoint::ValidateResetValue}},
                        [this] {
                          // Give the access point time to go down: until the calendar clock's
                          // whole seconds have advanced by 3, without handling messages. The
                          // monotonic bound ends the wait should the calendar clock jump back.
                          platform::Clock& clock = services_.network.clock();
                          showCursor();
                          const std::int64_t startSecond = clock.wallSeconds();
                          const platform::Millis started = clock.now();
                          // For example, starting at wall time 100.9 s, the loop ends when the
                          // wall clock reads 103, about 2.1 s later. The 4000 ms monotonic bound
                          // caps the wait if the wall clock stalls or goes back.
                          while (clock.wallSeconds() - startSecond < 3 && clock.now() - started < 4000) {
                            // Sleeping 10 ms per turn keeps the wait from spinning the processor.
                            clock.sleepFor(10);
                          }
                          hideCursor();
                        });
}

bool CAccessPoint::LoadDefaults() {
  if (!connectedPrecondition()) return false;
  // Shares ValidateResetValue with the restart, since both expect the value 1 to be echoed.
  return RunTransaction({apAddress_, password_}, {{MessageType::SetRequest,
                                                   {{"sysLoadDefaults", Kind::Integer, "1"}},
                                                   &CAccessPoint::ValidateResetValue}});
}

void CAccessPoint::ValidateResetValue() {
  HandleAnswer("Unexpected Error on validate Reset AP value", [this](const snmp::Message& m) {
    // A value other than 1 fails the operation without a message box; only an error answer also
    // shows one.
    if (IntegerValue(m.variables().item(1)) != 1) errorCode_ = kBadAnswer;
    // An error answer echoes the request, value 1 included: it is reported and, unlike a good
    // answer, fails the operation.
    if (m.errorStatus() != 0) {
      message("Unexpected Error on validate Reset AP value");
      errorCode_ = kBadAnswer;
    }
  });
}

bool CAccessPoint::SetPassword(const std::string& newPassword) {
  if (!basicPrecondition()) return false;
  // Kept in a member because the handler compares the echo with it and the final step copies it
  // into password_. The request itself still goes with the old password as community.
  pendingPassword_ = newPassword;
  return RunTransaction({apAddress_, password_},
                        {{MessageType::SetRequest,
                          {{"AuthorizedAdminPass", Kind::Text, newPassword},
                           {"AuthorizedManufactPass", Kind::Text, newPassword}},
                          &CAccessPoint::ValidateAuthorizedSetValue}},
                        [this] { password_ = pendingPassword_; });
}

void CAccessPoint::ValidateAuthorizedSetValue() {
  HandleAnswer("Unexpected Error on ValidateAuthorizedSetValue", [this](const snmp::Message& m) {
    if (m.errorStatus() != 0) {
      errorCode_ = kBadAnswer;
      return;
    }
    const std::vector<std::uint8_t> echo = BytesValue(m.variables().item(1), 0, kMaxNameText);
    // Only the first echoed variable, the admin password, is compared byte for byte. A mismatch
    // fails the change, so password_ keeps its old value.
    if (std::string(echo.begin(), echo.end()) != pendingPassword_) errorCode_ = kBadAnswer;
  });
}

}  // namespace manager
