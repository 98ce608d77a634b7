/*
 * Runs CAccessPoint's request and answer exchanges over its SNMP session: RunTransaction for
 * ordinary groups with retries, RunMacExchange for the MAC filter block, and FindAccessPoints for
 * the broadcast discovery. Each exchange prepares a message, advances requestCounter_, stores in
 * handler_ the member function that reads the answer, and sends. OnAnswer runs that handler only
 * for an answer to the latest send, and OnError records the session's error code. busy_ and
 * handler_ are set around each send and reset afterwards, and the callers read errorCode_ and the
 * handler's results once send returns.
 */
#include "snmp/access/access_point.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "snmp/access/access_point_parts.h"
#include "snmp/access/encodings.h"

namespace manager {

using namespace access_point_parts;
using snmp::MessageType;

void CAccessPoint::OnAnswer() {
  if (!snmp_) return;
  // A request carries the counter's value from before the advance (the tests see ids firstId,
  // firstId + 1, ...). A request sent as 41 leaves the counter at 42, so NextRequestId(41)
  // matches; a late answer to 41 after a retry has moved the counter to 43 does not.
  if (NextRequestId(snmp_->message().requestId()) == requestCounter_ && handler_ != nullptr)
    (this->*handler_)();
}

void CAccessPoint::OnError(int code) {
  errorCode_ = code;
}

// ---------------------------------------------------------------------------------------------
// The transaction

bool CAccessPoint::RunTransaction(const Target& target, const std::vector<Request>& requests,
                                  const std::function<void()>& finalStep) {
  // retryCount_ sets each attempt's time-out as (retryCount_ + 1) * 1000 ms, so attempts wait
  // 1000, 2000, 3000 ms and so on.
  retryCount_ = 0;
  for (;;) {
    bool comError = false;
    // Each attempt starts with no error, so a code left by an earlier attempt or operation cannot
    // fail this one.
    errorCode_ = kNoError;
    try {
      for (const Request& r : requests) {
        showCursor();
        snmp_->setRemoteHost(target.host);
        if (target.setPort) snmp_->setRemotePort(161);
        snmp_->setTimeout((retryCount_ + 1) * 1000);
        prepareMessage(r.type, target.community, r.bindings);
        requestCounter_ = NextRequestId(requestCounter_);
        handler_ = r.handler;
        busy_ = true;
        snmp_->send();
        hideCursor();
      }
    } catch (const std::exception& e) {
      comError = true;
      hideCursor();
      // A time-out already has its code and shows no message; any other failure of the send is
      // reported.
      if (errorCode_ != kNoAnswer) showComError(e);
    }
    busy_ = false;
    handler_ = nullptr;
    // A send that failed before any answer or time-out is a failure, not a success.
    if (errorCode_ == kNoError && !comError) {
      if (finalStep) finalStep();
      return true;
    }
    // Only a missing answer is retried; a rejected password, a bad answer or a communication error
    // ends the call at once. A retry resends every request from the first.
    if (errorCode_ == kNoAnswer && retryCount_ < kMaxAttempts - 1) {
      ++retryCount_;
      continue;
    }
    return false;
  }
}

bool CAccessPoint::RunMacExchange(int timeoutMs, bool withCursor, const Binding& binding, Handler handler) {
  busy_ = true;
  macResult_ = 0;
  for (int attempt = 1;; ++attempt) {
    try {
      if (withCursor) showCursor();
      macResult_ = 0;
      // Both exchanges go to the connected access point, whatever host answered last.
      snmp_->setRemoteHost(apAddress_);
      snmp_->setTimeout(timeoutMs);
      prepareMessage(MessageType::SetRequest, password_, {binding});
      requestCounter_ = NextRequestId(requestCounter_);
      handler_ = handler;
      snmp_->send();
      if (withCursor) hideCursor();
    } catch (const std::exception&) {
      if (withCursor) hideCursor();
    }
    handler_ = nullptr;
    if (services_.pump) {
      // The pump runs a fixed 65535 times after the send, so that pending events are processed
      // before macResult_ is read.
      for (int i = 0; i < 65535; ++i) services_.pump->processMessages();
    }
    busy_ = false;
    // 1 is the only success value; anything else gets one more attempt while the object stays
    // connected, and then false.
    if (macResult_ == 1) return true;
    if (attempt == 1 && state_ == kConnected) {
      busy_ = true;
      continue;
    }
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Discovery

bool CAccessPoint::FindAccessPoints(int& count, std::span<ApListEntry> list) {
  // A second discovery while one runs is refused; a reentry from the pump sees kDiscovering here.
  if (!basicPrecondition() || state_ == kDiscovering) return false;
  bool comError = false;
  try {
    showCursor();
    // The broadcast reaches every access point on the network: it carries the well-known
    // read community, never the password of the access point connected last.
    prepareMessage(MessageType::GetRequest, "public",
                   {{"sysDescr", Kind::Text, ""},
                    {"operEthernetAddress", Kind::Bytes, ""},
                    {"operAccessPointName", Kind::Text, ""}});
    requestCounter_ = NextRequestId(requestCounter_);
    snmp_->setTimeout(1000);
    snmp_->setRemoteHost("255.255.255.255");
    snmp_->setRemotePort(161);
    discoveryCount_ = &count;
    // The list is cut to kMaxListed entries, so the handler never writes past either the caller's
    // span or that limit.
    discoveryList_ = list.subspan(0, std::min<std::size_t>(list.size(), kMaxListed));
    handler_ = &CAccessPoint::DiscoveryValues;
    errorCode_ = kNoError;
    state_ = kDiscovering;
    busy_ = true;
    snmp_->send();
    hideCursor();
  } catch (const std::exception& e) {
    comError = true;
    hideCursor();
    if (errorCode_ != kNoAnswer) showComError(e);
  }
  busy_ = false;
  handler_ = nullptr;
  discoveryCount_ = nullptr;
  discoveryList_ = {};
  // Discovery always leaves the object idle, so an earlier connection ends and must be made again
  // with Connect.
  state_ = kIdle;
  if (comError && errorCode_ == kNoError) return false;
  // For a broadcast a time-out is the normal end, so kNoAnswer counts as success. A failed send
  // with no other code is a failure.
  return errorCode_ == kNoError || errorCode_ == kNoAnswer;
}

void CAccessPoint::DiscoveryValues() {
  try {
    const snmp::Message& m = snmp_->message();
    if (m.errorStatus() != 0 || !discoveryCount_) return;
    int& count = *discoveryCount_;
    // Only the first count entries are compared, clamped to the list, so a negative or oversized
    // count from the caller cannot index outside it.
    const int known = std::clamp(count, 0, static_cast<int>(discoveryList_.size()));
    const std::string address = snmp_->remoteHost();
    for (int i = 0; i < known; ++i) {
      if (discoveryList_[i].ipAddress == address) return;
    }
    if (count < 0 || count >= static_cast<int>(discoveryList_.size())) return;  // list full
    // The existing entry is copied, so fields that discovery does not set, such as stateText, keep
    // their values.
    ApListEntry entry = discoveryList_[count];
    entry.ipAddress = address;
    TextValue(m.variables().item(1), kMaxDisplayText);
    // The MAC address must be exactly 6 bytes and is shown as 17 characters, such as
    // 00:04:25:1C:A0:01.
    entry.bssid =
        HexTextFromBytes(BytesValue(m.variables().item(2), kMacAddressBytes, kMacAddressBytes), true);
    entry.name = TextValue(m.variables().item(3), kMaxNameText);
    discoveryList_[count] = std::move(entry);
    // count grows only after the entry is stored, so an exception above leaves both unchanged.
    ++count;
  } catch (const std::exception&) {
    // An answer without the three values, or with values of another kind, is not an access
    // point of ours.
  }
}

}  // namespace manager
