/*
 * Implements the SNMP manager. The constructor rejects bad settings, open() binds one UDP socket
 * with broadcast allowed, and send() does the exchange. send() encodes the message, throws away
 * datagrams already waiting, sends, then polls the socket in slices until the exchange ends or the
 * deadline passes, raising events as answers arrive. The busy_ flag, held by BusyGuard for the
 * whole send, makes a nested send() or close() throw when an event sink or the message pump calls
 * one.
 */
#include "platform/snmp/manager.h"

#include <algorithm>

#include "platform/snmp/error.h"

namespace platform::snmp {

namespace {

// Anything already waiting when a request goes out cannot answer it; at most this many
// stale datagrams are thrown away before each send.
constexpr int kMaxStale = 4096;

// Sets the flag on construction and clears it on destruction, so busy_ is cleared even when send()
// leaves by an exception.
class BusyGuard {
 public:
  explicit BusyGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyGuard() { flag_ = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

Manager::Manager(Network& network, Settings settings, MessagePump* pump)
    : network_(network), settings_(std::move(settings)), pump_(pump) {
  // The broadcast address is checked here, once, so the later *parseIpv4 of it in
  // isBroadcastTarget and send() always has a value.
  if (!parseIpv4(settings_.broadcastAddress))
    throw Error(kManagerSource, "Invalid broadcast address \"" + settings_.broadcastAddress + "\"");
  if (settings_.agentPort == 0) throw Error(kManagerSource, "Invalid agent port 0");
  // A non-positive slice is replaced so each receive waits a positive time.
  if (settings_.sliceMs <= 0) settings_.sliceMs = 10;
}

Manager::~Manager() = default;

void Manager::setRemotePort(int port) {
  if (port < 1 || port > 65535) throw Error(kManagerSource, "Invalid remote port " + std::to_string(port));
  remotePort_ = port;
}

void Manager::setTimeout(int ms) {
  if (ms < 1 || ms > 600000) throw Error(kManagerSource, "Invalid timeout " + std::to_string(ms));
  timeoutMs_ = ms;
}

void Manager::open(int localPort, const std::string& localAddress) {
  // After close() the socket is reset, so open() may be called again.
  if (socket_) throw Error(kManagerSource, "Already open");
  if (localPort < 0 || localPort > 65535)
    throw Error(kManagerSource, "Invalid local port " + std::to_string(localPort));
  Ipv4 address = kAnyAddress;
  if (!localAddress.empty()) {
    auto parsed = parseIpv4(localAddress);
    if (!parsed) throw Error(kManagerSource, "Invalid local address \"" + localAddress + "\"");
    address = *parsed;
  }
  try {
    auto socket = network_.openUdp({address, static_cast<std::uint16_t>(localPort)});
    // Broadcast is allowed on every socket, so any send can target a broadcast address without
    // reopening.
    socket->setBroadcast(true);
    socket_ = std::move(socket);
  } catch (const NetError& e) {
    throw Error(kManagerSource, std::string("Cannot open: ") + e.what());
  }
}

void Manager::close() {
  if (busy_) throw Error(kManagerSource, "Cannot close while sending");
  socket_.reset();
}

bool Manager::isBroadcastTarget(Ipv4 address) const {
  // Both the limited broadcast address and the configured one count, since send() maps one onto
  // the other.
  return address == kLimitedBroadcast || address == *parseIpv4(settings_.broadcastAddress);
}

void Manager::send() {
  if (!socket_) throw Error(kManagerSource, "Not open");
  if (busy_) throw Error(kManagerSource, "A send is already running");
  auto host = parseIpv4(remoteHost_);
  if (!host) throw Error(kManagerSource, "Invalid remote host \"" + remoteHost_ + "\"");
  // The standard names map onto the configured ones (see Settings).
  Ipv4 destination = *host == kLimitedBroadcast ? *parseIpv4(settings_.broadcastAddress) : *host;
  std::uint16_t port = remotePort_ == 161 ? settings_.agentPort : static_cast<std::uint16_t>(remotePort_);
  const bool broadcast = isBroadcastTarget(destination);

  std::vector<std::uint8_t> packet;
  try {
    // Encoding happens before the guard, so an encoding error leaves busy_ false.
    packet = ber::encodeMessage(message_.toBer());
  } catch (const ber::BerError& e) {
    throw Error(kManagerSource, std::string("Cannot encode the message: ") + e.what());
  }
  // The id is kept here because assignFrom() later overwrites the message with each answer.
  const std::int32_t requestId = message_.requestId();
  Clock& clock = network_.clock();

  BusyGuard guard(busy_);
  try {
    // Zero-timeout receives drain what is already queued, stopping at the first empty one or after
    // kMaxStale.
    for (int i = 0; i < kMaxStale && socket_->receive(0); ++i) {
    }
    socket_->sendTo({destination, port}, packet);
  } catch (const NetError& e) {
    throw Error(kManagerSource, std::string("Send failed: ") + e.what());
  }

  // With the default timeout of 1000 ms and a 10 ms slice, the loop makes about 100 receives and
  // runs the pump between them.
  const Millis deadline = clock.now() + timeoutMs_;
  bool answered = false;
  bool ended = false;
  while (!ended) {
    const Millis remaining = deadline - clock.now();
    if (remaining <= 0) break;
    std::optional<Datagram> datagram;
    try {
      datagram = socket_->receive(std::min<Millis>(remaining, settings_.sliceMs));
    } catch (const NetError& e) {
      throw Error(kManagerSource, std::string("Receive failed: ") + e.what());
    }
    // A unicast exchange hears only the host and port it asked: an answer from anywhere else
    // is a forgery (or a stray), whatever request id it carries.
    const bool fromAsked = datagram && datagram->from == Endpoint{destination, port};
    if (datagram && (broadcast || fromAsked)) {
      auto answer = ber::tryDecodeMessage(datagram->data);
      // Version 0 is SNMPv1; any other version or PDU type is dropped.
      if (answer && answer->version == 0 && answer->pdu.type == ber::PduType::GetResponse) {
        message_.assignFrom(*answer);
        // The remote host becomes the responder, so after a broadcast the next send goes to the
        // last agent that answered unless the host is set again.
        remoteHost_ = formatIpv4(datagram->from.address);
        answered = true;
        // Only a unicast answer with the sent id ends the loop. Late answers to earlier ids are
        // delivered but the wait goes on, and a broadcast always waits out the timeout.
        if (!broadcast && answer->pdu.requestId == requestId) ended = true;
        // The event comes after the message and remote host are updated, so the sink reads the
        // answer through message().
        if (events_) events_->managerEvent(kEventAnswer, 0);
      }
    }
    if (!ended && pump_) pump_->processMessages();
  }
  // A unicast that got only late answers still reports a timeout. A broadcast reports one only if
  // nothing answered.
  if (!ended && !(broadcast && answered)) {
    if (events_) events_->managerEvent(kEventError, kErrorTimeout);
  }
}

}  // namespace platform::snmp
