#include "snmp/access/access_point.h"

#include <cstdint>
#include <exception>
#include <random>
#include <utility>

#include "platform/snmp/error.h"
#include "snmp/access/access_point_parts.h"
#include "snmp/access/encodings.h"

namespace manager {

using namespace access_point_parts;
using snmp::MessageType;

namespace {

// Each manager object starts its request ids somewhere else, so that a host that sees one
// session cannot guess the ids of another. Well below the largest id, so that wrapping to 0
// never happens in practice.
std::int32_t RandomRequestCounterStart() {
  std::random_device source;
  return std::uniform_int_distribution<std::int32_t>(1, 0x3FFFFFFF)(source);
}

}  // namespace

// Forwards the manager's events to the entry points.
class CAccessPoint::Events final : public snmp::ManagerEvents {
 public:
  explicit Events(CAccessPoint& owner) : owner_(owner) {}
  void managerEvent(int event, int code) override {
    if (event == snmp::kEventAnswer)
      owner_.OnAnswer();
    else if (event == snmp::kEventError)
      owner_.OnError(code);
  }

 private:
  CAccessPoint& owner_;
};

CAccessPoint::CAccessPoint(AccessPointServices services, AccessPointOptions options)
    : services_(services),
      options_(std::move(options)),
      events_(std::make_unique<Events>(*this)),
      requestCounter_(RandomRequestCounterStart()) {
  try {
    snmp_ = std::make_unique<snmp::Manager>(services_.network, options_.settings, services_.pump);
    snmp_->setEvents(events_.get());
  } catch (const std::exception&) {
    snmp_.reset();
    message("Cannot create Manager");
    return;
  }
  try {
    mib_ = std::make_unique<snmp::Mib>();
  } catch (const std::exception&) {
    mib_.reset();
    message("Cannot create Mib");
    return;
  }
  state_ = kIdle;
  try {
    mib_->load(options_.mibPath);
    snmp_->setTimeout(1000);
    snmp_->open(0, "");
  } catch (const std::exception& e) {
    showComError(e);
    state_ = kUnusable;
  }
}

CAccessPoint::~CAccessPoint() {
  if (snmp_) snmp_->setEvents(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Helpers

void CAccessPoint::message(const std::string& text) {
  services_.messages.messageBox(text, options_.applicationTitle, platform::MessageButtons::Ok);
}

void CAccessPoint::showComError(const std::exception& e) {
  if (const auto* se = dynamic_cast<const snmp::Error*>(&e)) {
    message(se->source() + se->description());
  } else {
    message(e.what());
  }
}

void CAccessPoint::showCursor() {
  if (services_.cursor) services_.cursor->show();
}

void CAccessPoint::hideCursor() {
  if (services_.cursor) services_.cursor->hide();
}

// Without a manager (state -1) nothing can run, whatever the operation's own precondition.
bool CAccessPoint::basicPrecondition() const {
  return snmp_ && mib_ && state_ != kUnusable && snmp_->state() != 1 && !busy_;
}

bool CAccessPoint::connectedPrecondition() const {
  return basicPrecondition() && state_ == kConnected;
}

snmp::Variable CAccessPoint::makeVariable(const Binding& b) const {
  snmp::Variable v;
  v.setIdentifier(mib_->translate(b.name) + ".0");
  switch (b.kind) {
    case Kind::Integer:
      v.setType(snmp::ValueType::Integer);
      v.setValueText(b.value);
      break;
    case Kind::Text:
      v.setType(snmp::ValueType::OctetString);
      v.setValueText(b.value);
      break;
    case Kind::IpAddress:
      v.setType(snmp::ValueType::IpAddress);
      v.setValueText(b.value);
      break;
    case Kind::Bytes:
      v.setType(snmp::ValueType::OctetString);
      v.setValueBytes(BytesFromHexText(b.value));
      break;
  }
  return v;
}

void CAccessPoint::prepareMessage(MessageType type, const std::string& community,
                                  const std::vector<Binding>& bindings) {
  snmp::Message& m = snmp_->message();
  m.clearVariables();
  m.setCommunity(community);
  m.setType(type);
  m.setRequestId(requestCounter_);
  for (const auto& b : bindings) m.variables().add(makeVariable(b));
}

// The shared part of every transaction handler: a value that cannot be read fails the exchange
// with kBadAnswer, after `failureText` (or, without one, the error's own text) is shown. A record
// filled from half an answer must never pass for a good one.
void CAccessPoint::HandleAnswer(const char* failureText,
                                const std::function<void(const snmp::Message&)>& read) {
  try {
    read(snmp_->message());
  } catch (const std::exception& e) {
    if (failureText)
      message(failureText);
    else
      showComError(e);
    errorCode_ = kBadAnswer;
  }
}

// The handler of the set requests whose answer carries nothing to read back.
void CAccessPoint::RejectErrorStatus(const char* failureText) {
  if (snmp_->message().errorStatus() != 0) {
    message(failureText);
    errorCode_ = kBadAnswer;
  }
}

// The handlers of the MAC exchanges confirm or not; an unreadable answer confirms nothing.
void CAccessPoint::ConfirmMacAnswer(const std::function<bool(const snmp::Message&)>& confirms) {
  try {
    macResult_ = confirms(snmp_->message()) ? 1 : 0;
  } catch (const std::exception&) {
    macResult_ = 0;
  }
}

}  // namespace manager
