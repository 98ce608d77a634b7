/*
 * Runs a group of simulated access points on one platform network, each with a UDP socket bound to
 * its own address, plus (on the host network) one shared socket on the any-address that hands
 * broadcasts to every member. A datagram goes from a socket handler through receive to
 * serveRequest, which decodes it, applies the member's faults around SimulatedAccessPoint::handle
 * and passes the encoded reply to answer. answer sends at once, schedules the send on a virtual
 * clock, or queues it in delayed_ for flushDue, which run calls after every network slice. Socket
 * handlers capture `this` and raw member pointers, so the destructor clears them first.
 */
#include "tools/apsim/agent.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock/clock.h"
#include "platform/net/memory_network.h"

namespace apsim {

// Held by unique_ptr in members_, so the raw pointer captured by its socket handler and stored in
// Delayed stays valid while members_ grows.
struct Fleet::Member {
  std::size_t index = 0;
  platform::Ipv4 address = 0;
  std::unique_ptr<platform::UdpSocket> socket;
  std::unique_ptr<SimulatedAccessPoint> ap;
  Faults faults;
  std::uint64_t received = 0;
  // Request id of the last decoded request, which a stale answer carries.
  std::int32_t previousRequestId = 0;
};

Fleet::Fleet(platform::Network& network, const VariableTable& variables, FleetOptions options)
    : network_(network), variables_(variables), options_(options) {}

Fleet::~Fleet() {
  // Handlers refer to members: remove them before the sockets go.
  if (broadcast_) broadcast_->setHandler({});
  for (auto& m : members_) m->socket->setHandler({});
}

SimulatedAccessPoint& Fleet::add(platform::Ipv4 address, ApSettings settings, Faults faults) {
  auto member = std::make_unique<Member>();
  member->index = members_.size();
  member->address = address;
  member->faults = faults;
  member->ap =
      std::make_unique<SimulatedAccessPoint>(variables_, std::move(settings), options_.restartMillis);
  // If binding throws, the member is destroyed here and members_ is left unchanged.
  member->socket = network_.openUdp({address, options_.port});
  Member* raw = member.get();
  member->socket->setHandler(
      [this, raw](platform::UdpSocket&, const platform::Datagram& d) { receive(*raw, d); });
  members_.push_back(std::move(member));

  // The shared socket is opened at most once, by the first add that finds it missing, and never on
  // the in-memory network, where every socket on the port already receives broadcasts.
  bool inMemory = dynamic_cast<platform::MemoryNetwork*>(&network_) != nullptr;
  if (options_.sharedBroadcastSocket && !broadcast_ && !inMemory) {
    broadcast_ = network_.openUdp({platform::kAnyAddress, options_.port});
    broadcast_->setHandler([this](platform::UdpSocket&, const platform::Datagram& d) {
      // Unicast to an address of ours reaches that member's own socket; what arrives here is a
      // broadcast (or a unicast to an address nobody simulates, which is not ours to answer).
      if (!platform::isBroadcastLike(d.to)) return;
      // Every member handles the same broadcast, counting it and applying its own faults, and
      // answers from its own socket.
      for (auto& m : members_) receive(*m, d);
    });
  }
  return *raw->ap;
}

SimulatedAccessPoint& Fleet::accessPoint(std::size_t i) {
  // at() throws std::out_of_range for an index at or past size().
  return *members_.at(i)->ap;
}
platform::Ipv4 Fleet::address(std::size_t i) const {
  return members_.at(i)->address;
}
Faults& Fleet::faults(std::size_t i) {
  return members_.at(i)->faults;
}
std::uint64_t Fleet::requestsReceived(std::size_t i) const {
  return members_.at(i)->received;
}

// Whatever a datagram holds and wherever it comes from, the fleet goes on serving: a request
// that cannot be answered is dropped, never allowed to end the program.
void Fleet::receive(Member& m, const platform::Datagram& datagram) {
  try {
    serveRequest(m, datagram);
  } catch (const std::exception&) {
    ++dropped_;
  }
}

void Fleet::serveRequest(Member& m, const platform::Datagram& datagram) {
  // Counted as dropped before any decoding is tried.
  if (options_.loopbackClientsOnly && !platform::isLoopback(datagram.from.address)) {
    ++dropped_;
    return;
  }
  auto request = ber::tryDecodeMessage(datagram.data);
  // Undecodable data counts neither as received nor as dropped.
  if (!request) return;  // not SNMP: devices drop it
  ++m.received;
  const Faults& f = m.faults;
  // Read before it is overwritten, so a stale answer carries the id of the request before this
  // one.
  std::int32_t previousId = m.previousRequestId;
  m.previousRequestId = request->pdu.requestId;
  // Counts decoded requests: with dropEvery 3 the 3rd, 6th, 9th… are ignored and reported to
  // onRequest as unanswered.
  if (f.dropEvery && m.received % f.dropEvery == 0) {
    if (onRequest) onRequest(m.index, *request, false);
    return;
  }
  auto reply = m.ap->handle(*request, network_.clock().now());
  if (onRequest) onRequest(m.index, *request, reply.has_value());
  if (!reply) return;
  // The error index is set to 1 whatever the number of variables.
  if (f.forceErrorStatus) {
    reply->pdu.errorStatus = f.forceErrorStatus;
    reply->pdu.errorIndex = 1;
  }
  if (f.corruptSetEcho && request->pdu.type == ber::PduType::SetRequest) {
    for (ber::VarBind& bind : reply->pdu.varbinds)
      if (bind.value.tag == ber::Tag::Integer) bind.value.number += 1;
  }
  if (f.staleAnswerFirst || f.staleOnly) {
    ber::Message stale = *reply;
    // Previous id 7 and current 8 give 7; a repeated id 8 after 8 gives 7, so the stale answer
    // never matches the request; the first request after start has previous id 0.
    stale.pdu.requestId = previousId == request->pdu.requestId ? previousId - 1 : previousId;
    // Sent with the same delay, the stale answer is handed over before the right one.
    answer(m, datagram.from, ber::encodeMessage(stale), f.delayMillis);
    if (f.staleOnly) return;
  }
  answer(m, datagram.from, ber::encodeMessage(*reply), f.delayMillis);
}

// Network errors are counted here rather than thrown, since this also runs from clock events and
// flushDue, where nothing would catch them.
void Fleet::sendAnswer(platform::UdpSocket& socket, const platform::Endpoint& to,
                       const std::vector<std::uint8_t>& bytes) {
  try {
    socket.sendTo(to, bytes);
  } catch (const platform::NetError&) {
    ++dropped_;  // a destination the network refuses, or a datagram it cannot carry
  }
}

void Fleet::answer(Member& m, const platform::Endpoint& to, std::vector<std::uint8_t> bytes,
                   platform::Millis delay) {
  if (delay <= 0) {
    sendAnswer(*m.socket, to, bytes);
    return;
  }
  // On a virtual clock the send becomes a clock event owning its bytes; on any other clock it
  // waits in delayed_ until flushDue finds it due.
  if (auto* vclock = dynamic_cast<platform::VirtualClock*>(&network_.clock())) {
    platform::UdpSocket* socket = m.socket.get();
    vclock->scheduleAfter(delay,
                          [this, socket, to, bytes = std::move(bytes)] { sendAnswer(*socket, to, bytes); });
    return;
  }
  delayed_.push_back({network_.clock().now() + delay, &m, to, std::move(bytes)});
}

void Fleet::flushDue() {
  platform::Millis now = network_.clock().now();
  // Keeps the entries not yet due at the front in their order; those with due <= now end up at the
  // back.
  auto due = std::stable_partition(delayed_.begin(), delayed_.end(),
                                   [now](const Delayed& d) { return d.due > now; });
  // The due entries are moved out and erased before sending, so delayed_ holds only pending ones
  // and they go out in queue order.
  std::vector<Delayed> sending(std::make_move_iterator(due), std::make_move_iterator(delayed_.end()));
  delayed_.erase(due, delayed_.end());
  for (Delayed& d : sending) sendAnswer(*d.member->socket, d.to, d.bytes);
}

void Fleet::run(platform::Millis duration, const std::function<bool()>& stop) {
  platform::Clock& clock = network_.clock();
  const platform::Millis end = clock.now() + duration;
  while (clock.now() < end && !(stop && stop())) {
    // Each slice waits at most 50 ms or the time left, so `stop` and due answers are checked at
    // least that often.
    network_.serve(std::min<platform::Millis>(50, end - clock.now()));
    flushDue();
  }
}

ApSettings fleetMemberSettings(std::size_t n, const std::string& password) {
  ApSettings s;
  s.password = password;
  char buf[32];
  // %02zu is a minimum width: n 0 gives "AP-01", n 99 gives "AP-100".
  std::snprintf(buf, sizeof buf, "AP-%02zu", n + 1);
  s.name = buf;
  std::snprintf(buf, sizeof buf, "WLAN-%02zu", n + 1);
  s.essid = buf;
  s.mac = {0x00, 0x04, 0x25, 0x10, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n + 1)};
  // Channels cycle 1 to 11: n 0 gives 1, n 10 gives 11, n 11 gives 1 again.
  s.channel = static_cast<std::int32_t>(1 + n % 11);
  s.associatedStations = static_cast<std::int32_t>(n % 5);
  s.ipAddress = 0xC0A80200u + static_cast<std::uint32_t>(10 + n);
  return s;
}

}  // namespace apsim
