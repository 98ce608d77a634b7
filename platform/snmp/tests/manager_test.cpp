// The manager over the in-memory network on virtual time.
#include "platform/snmp/manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/net/memory_network.h"
#include "platform/snmp/error.h"
#include "platform/snmp/mib.h"
#include "platform/snmp/tests/at76c510_variables.h"
#include "platform/snmp/tests/test_agent.h"

namespace platform::snmp {
namespace {

using testing::TestAgent;
using Bytes = std::vector<std::uint8_t>;

// The agents listen on this port. Settings::loopback(kPort) makes a request aimed at port 161 go
// here instead, as the tests that call setRemotePort(161) and still reach the kPort agent show.
constexpr std::uint16_t kPort = 16100;

// Dereferences the parse result unchecked, so it is only given well-formed dotted literals.
Ipv4 ip(const char* s) {
  return *parseIpv4(s);
}

// A snapshot taken inside the event, because the manager reuses its one message, and a later send
// or answer replaces what the event saw.
struct Seen {
  int event;
  int code;
  Millis at;
  int state;
  std::string host;
  std::int32_t requestId;
  int errorStatus;
  std::vector<std::string> values;
};

class Recorder : public ManagerEvents {
 public:
  Recorder(Manager& manager, Clock& clock) : manager_(manager), clock_(clock) {}
  // Reads the manager's state, host and message while the event is running. After send returns,
  // state() is already back to 0, so only a capture here shows the 1 it had during delivery.
  void managerEvent(int event, int code) override {
    Seen s{event,
           code,
           clock_.now(),
           manager_.state(),
           manager_.remoteHost(),
           manager_.message().requestId(),
           manager_.message().errorStatus(),
           {}};
    // Variable items are numbered from 1 through count(), not from 0.
    for (int i = 1; i <= manager_.message().variables().count(); ++i)
      s.values.push_back(manager_.message().variables().item(i).valueText());
    seen.push_back(s);
    // Runs after the event is recorded, so a hook that throws or calls into the manager still
    // leaves its event in seen.
    if (during) during();
  }
  std::vector<Seen> seen;
  std::function<void()> during;

 private:
  Manager& manager_;
  Clock& clock_;
};

// The manager calls processMessages repeatedly while a send waits. The counter shows how often,
// and during lets a test act in the middle of an exchange, for example to try a second send or to
// forge an answer.
class CountingPump : public MessagePump {
 public:
  void processMessages() override {
    ++calls;
    if (during) during();
  }
  int calls = 0;
  std::function<void()> during;
};

class ManagerTest : public ::testing::Test {
 protected:
  // The MIB is loaded before any request() call translates names. The sink is set before open, and
  // open(0, "") uses port 0 and an empty local address, arguments the misuse table accepts.
  ManagerTest() {
    mib.load(testing::at76c510MibPath());
    manager.setEvents(&recorder);
    manager.open(0, "");
  }

  // As the access layer builds its requests: names through the MIB, instance ".0".
  void request(MessageType type, std::int32_t id, const std::vector<std::string>& names,
               const std::string& community = "public") {
    Message& m = manager.message();
    m.clearVariables();
    m.setCommunity(community);
    m.setType(type);
    m.setRequestId(id);
    for (const auto& n : names) {
      Variable v;
      // The value is left unset, so the agent receives Null for each name; the first test checks
      // that.
      v.setIdentifier(mib.translate(n) + ".0");
      m.variables().add(v);
    }
  }
  ber::Oid oid(const std::string& name) { return *ber::parseOid(mib.translate(name) + ".0"); }

  void give(TestAgent& agent, const std::string& name, ber::Value v) {
    agent.values[oid(name)] = std::move(v);
  }
  // Wraps the characters as an OCTET STRING with no terminating zero.
  static ber::Value text(const std::string& s) { return ber::Value::octets(Bytes(s.begin(), s.end())); }

  // Members are built in declaration order. The clock comes before the network that reads it, the
  // network and pump before the manager that uses them, and the manager before the recorder that
  // queries it. Reordering would hand a constructor an unbuilt member.
  VirtualClock clock{10000};
  // Every datagram takes 5 ms of virtual time, so a round trip starting at 10000 ends at 10010.
  MemoryNetwork net{clock, 5};
  Mib mib;
  CountingPump pump;
  // No setTimeout here, so the broadcast tests run on the default. They end at 11000, which is
  // 1000 ms after the clock's start of 10000.
  Manager manager{net, Settings::loopback(kPort), &pump};
  Recorder recorder{manager, clock};
};

TEST_F(ManagerTest, AnAnswerArrivesAsEventOneWhileSendRuns) {
  TestAgent agent(net, {ip("127.0.0.2"), kPort});
  give(agent, "sysDescr", text("11Mbps AP (Version 1.04e3)"));
  give(agent, "operChannelID", ber::Value::integer(11));
  manager.setRemoteHost("127.0.0.2");
  manager.setRemotePort(161);
  manager.setTimeout(1000);
  request(MessageType::GetRequest, 41, {"sysDescr", "operChannelID"});
  manager.send();

  ASSERT_EQ(recorder.seen.size(), 1u);
  const Seen& s = recorder.seen[0];
  EXPECT_EQ(s.event, kEventAnswer);
  EXPECT_EQ(s.at, 10010);  // request and answer each take the 5 ms latency
  // The state is 1 while the event runs and 0 once send returns. The answer also replaces the
  // request in the message, so its type and value types now come from the response.
  EXPECT_EQ(s.state, 1);
  EXPECT_EQ(s.host, "127.0.0.2");
  EXPECT_EQ(s.requestId, 41);
  EXPECT_EQ(s.values, (std::vector<std::string>{"11Mbps AP (Version 1.04e3)", "11"}));
  EXPECT_EQ(clock.now(), 10010);  // send returned at the answer, not at the timeout
  EXPECT_EQ(manager.state(), 0);
  EXPECT_EQ(manager.message().type(), MessageType::GetResponse);
  EXPECT_EQ(manager.message().variables().item(2).type(), ValueType::Integer);

  ASSERT_EQ(agent.received.size(), 1u);
  EXPECT_EQ(agent.received[0].community, "public");
  EXPECT_EQ(agent.received[0].pdu.type, ber::PduType::GetRequest);
  EXPECT_EQ(agent.received[0].pdu.varbinds[0].name, (ber::Oid{1, 3, 6, 1, 2, 1, 1, 1, 0}));
  EXPECT_EQ(agent.received[0].pdu.varbinds[0].value, ber::Value::null());
}

// The agents bind kPort on three loopback hosts; each one's name value contains its own address,
// so every answer can be matched to its sender.
TEST_F(ManagerTest, ABroadcastDeliversEveryAnswerUntilTheTimeout) {
  std::vector<std::unique_ptr<TestAgent>> fleet;
  for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
    fleet.push_back(std::make_unique<TestAgent>(net, Endpoint{ip(address), kPort}));
    give(*fleet.back(), "operAccessPointName", text(std::string("AP at ") + address));
  }
  // With one agent answering twice, four answers come back from three hosts. They are five
  // datagrams in all with the one request.
  fleet[1]->answersPerRequest = 2;  // a duplicate answer is delivered too
  manager.setRemoteHost("255.255.255.255");
  manager.setRemotePort(161);
  request(MessageType::GetRequest, 7, {"operAccessPointName"});
  manager.send();

  // The limited broadcast went to the configured loopback broadcast and port only.
  ASSERT_EQ(net.traffic().size(), 5u);
  EXPECT_EQ(net.traffic()[0].to, (Endpoint{ip("127.255.255.255"), kPort}));
  for (const auto& sent : net.traffic()) EXPECT_NE(sent.to.address, kLimitedBroadcast);

  ASSERT_EQ(recorder.seen.size(), 4u);
  std::set<std::string> hosts;
  for (const Seen& s : recorder.seen) {
    EXPECT_EQ(s.event, kEventAnswer);
    EXPECT_EQ(s.values, std::vector<std::string>{"AP at " + s.host});
    hosts.insert(s.host);
  }
  EXPECT_EQ(hosts, (std::set<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
  // A broadcast does not stop at the first answer. It waits the full default 1000 ms, from 10000
  // to 11000, collecting every answer.
  EXPECT_EQ(clock.now(), 11000);  // a broadcast lasts the whole timeout
  // remoteHost() is updated to the sender of each answer, so afterwards it names the last one to
  // answer.
  EXPECT_EQ(manager.remoteHost(), recorder.seen.back().host);
}

TEST_F(ManagerTest, ABroadcastWithoutAnswersEndsWithTheTimeoutError) {
  manager.setRemoteHost("255.255.255.255");
  request(MessageType::GetRequest, 1, {"sysDescr"});
  manager.send();
  // With no agents at all, the only event is the timeout error, at 10000 + 1000.
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0].event, kEventError);
  EXPECT_EQ(recorder.seen[0].code, kErrorTimeout);
  EXPECT_EQ(recorder.seen[0].at, 11000);
}

TEST_F(ManagerTest, NoAnswerIsEventThreeWith10060AfterExactlyTheTimeout) {
  TestAgent agent(net, {ip("127.0.0.2"), kPort});
  agent.silent = true;
  manager.setRemoteHost("127.0.0.2");
  Millis start = clock.now();
  // The timeouts run back to back, and start moves forward after each send. Each error must
  // therefore land exactly one timeout after the previous send ended, and the 1 ms case checks the
  // smallest valid value.
  for (int timeout : {1000, 2000, 3000, 4000, 1}) {
    recorder.seen.clear();
    manager.setTimeout(timeout);
    request(MessageType::GetRequest, timeout, {"sysDescr"});
    manager.send();
    ASSERT_EQ(recorder.seen.size(), 1u) << timeout;
    EXPECT_EQ(recorder.seen[0].event, kEventError);
    EXPECT_EQ(recorder.seen[0].code, kErrorTimeout);
    EXPECT_EQ(recorder.seen[0].state, 1);
    EXPECT_EQ(recorder.seen[0].at, start + timeout) << timeout;
    EXPECT_EQ(clock.now(), start + timeout);
    start = clock.now();
  }
  // The 1 ms send returned before its request's 5 ms trip ended, so the agent has logged only four
  // requests until the clock moves on.
  clock.advance(5);  // the last request, with its 1 ms timeout, was still on its way
  EXPECT_EQ(agent.received.size(), 5u);
}

TEST_F(ManagerTest, AnAnswerAfterTheTimeoutIsNeverDelivered) {
  TestAgent agent(net, {ip("127.0.0.2"), kPort});
  give(agent, "sysDescr", text("AP"));
  manager.setRemoteHost("127.0.0.2");
  // The round trip is 1200 ms and the default timeout is 1000. The first send therefore ends at
  // 11000 with an error, and its answer reaches the socket at 11200.
  net.setLatency(600);  // round trip 1200 ms
  request(MessageType::GetRequest, 1, {"sysDescr"});
  manager.send();
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0].event, kEventError);

  // The clock moves to 11500, so the answer to id 1 is already waiting when the next send starts.
  // Only the answer to id 2 is reported, which means a waiting stale answer is not delivered.
  clock.advance(500);  // the late answer has now arrived at the manager's socket
  net.setLatency(5);
  recorder.seen.clear();
  request(MessageType::GetRequest, 2, {"sysDescr"});
  manager.send();
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0].event, kEventAnswer);
  EXPECT_EQ(recorder.seen[0].requestId, 2);
}

TEST_F(ManagerTest, ALateAnswerArrivingDuringTheNextSendIsDeliveredButDoesNotEndIt) {
  TestAgent agent(net, {ip("127.0.0.2"), kPort});
  give(agent, "sysDescr", text("AP"));
  manager.setRemoteHost("127.0.0.2");
  net.setLatency(60);  // round trip 120 ms
  manager.setTimeout(100);
  request(MessageType::GetRequest, 1, {"sysDescr"});
  // The second send starts at 10100. Its request reaches the agent at 10160 and the answer returns
  // at 10220.
  manager.send();  // times out at 10100; the answer to 1 arrives at 10120
  recorder.seen.clear();
  manager.setTimeout(1000);
  request(MessageType::GetRequest, 2, {"sysDescr"});
  manager.send();
  ASSERT_EQ(recorder.seen.size(), 2u);
  EXPECT_EQ(recorder.seen[0].event, kEventAnswer);
  EXPECT_EQ(recorder.seen[0].requestId, 1);
  // The answer to id 1 arrives while send 2 is waiting, so it is reported at 10120. Send 2 keeps
  // waiting for its own id until 10220.
  EXPECT_EQ(recorder.seen[0].at, 10120);
  EXPECT_EQ(recorder.seen[1].event, kEventAnswer);
  EXPECT_EQ(recorder.seen[1].requestId, 2);
  EXPECT_EQ(recorder.seen[1].at, 10220);
  EXPECT_EQ(clock.now(), 10220);
}

TEST_F(ManagerTest, DatagramsThatAreNotAnswersAreDropped) {
  TestAgent agent(net, {ip("127.0.0.2"), kPort});
  give(agent, "sysDescr", text("AP"));
  // The agent sends these datagrams ahead of its real answer. None of them may produce an event,
  // or replace the message before the genuine response arrives.
  agent.extraBefore = [](const ber::Message& request) {
    std::vector<Bytes> extra;
    extra.push_back({0x30, 0x03, 0x02, 0x01});  // truncated
    extra.push_back({});                        // empty
    ber::Message notAnAnswer = request;         // a request, not a response
    extra.push_back(ber::encodeMessage(notAnAnswer));
    ber::Message v2 = request;
    // Same id and a response type, but a version number different from the request's.
    v2.version = 1;
    v2.pdu.type = ber::PduType::GetResponse;
    extra.push_back(ber::encodeMessage(v2));
    return extra;
  };
  manager.setRemoteHost("127.0.0.2");
  request(MessageType::GetRequest, 5, {"sysDescr"});
  manager.send();
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0].event, kEventAnswer);
  EXPECT_EQ(recorder.seen[0].values, std::vector<std::string>{"AP"});
}

TEST_F(ManagerTest, ASetRequestCarriesTypedValues) {
  // The agent accepts only the community "secret", and the request uses it, so the set is answered
  // with status 0.
  TestAgent agent(net, {ip("127.0.0.2"), kPort}, "secret");
  manager.setRemoteHost("127.0.0.2");
  request(MessageType::SetRequest, 9, {}, "secret");
  struct {
    const char* name;
    ValueType type;
    std::string text;
    Bytes bytes;
  } sets[] = {
      {"operChannelID", ValueType::Integer, "6", {}},
      {"operESSID", ValueType::OctetString, "wireless", {}},
      {"operIPAddress", ValueType::IpAddress, "192.168.0.20", {}},
      {"defaultWEPKey1", ValueType::OctetString, "", {0x01, 0x23, 0x45, 0x67, 0x89}},
  };
  for (const auto& s : sets) {
    Variable v;
    v.setIdentifier(mib.translate(s.name) + ".0");
    v.setType(s.type);
    // The WEP key has no text form, so the table gives raw bytes and they go in through
    // setValueBytes; every other row is parsed from text according to its type.
    if (s.bytes.empty()) {
      v.setValueText(s.text);
    } else {
      v.setValueBytes(s.bytes);
    }
    manager.message().variables().add(v);
  }
  manager.send();
  ASSERT_EQ(agent.received.size(), 1u);
  const auto& vbs = agent.received[0].pdu.varbinds;
  ASSERT_EQ(vbs.size(), 4u);
  EXPECT_EQ(agent.received[0].pdu.type, ber::PduType::SetRequest);
  EXPECT_EQ(agent.received[0].community, "secret");
  EXPECT_EQ(vbs[0].value, ber::Value::integer(6));
  EXPECT_EQ(vbs[1].value, text("wireless"));
  EXPECT_EQ(vbs[2].value, ber::Value::ipAddress(0xC0A80014));
  EXPECT_EQ(vbs[3].value, ber::Value::octets({0x01, 0x23, 0x45, 0x67, 0x89}));
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0].errorStatus, 0);
  // The response's values read back with their types intact: the key through valueBytes and the
  // address through valueText as dotted text.
  EXPECT_EQ(manager.message().variables().item(4).valueBytes(), (Bytes{0x01, 0x23, 0x45, 0x67, 0x89}));
  EXPECT_EQ(manager.message().variables().item(3).valueText(), "192.168.0.20");
}

// An agent that rejects the community still answers. The manager reports that as a normal answer
// event carrying the agent's error status, not as an error event.
TEST_F(ManagerTest, AWrongCommunityAnswerIsDeliveredWithItsErrorStatus) {
  TestAgent agent(net, {ip("127.0.0.2"), kPort}, "right");
  manager.setRemoteHost("127.0.0.2");
  request(MessageType::GetRequest, 3, {"sysDescr"}, "wrong");
  manager.send();
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0].event, kEventAnswer);
  EXPECT_EQ(recorder.seen[0].errorStatus, 16);
}

TEST_F(ManagerTest, TheCallerPumpsMessagesAndCannotSendAgainMeanwhile) {
  TestAgent agent(net, {ip("127.0.0.2"), kPort});
  agent.silent = true;
  manager.setRemoteHost("127.0.0.2");
  manager.setTimeout(1000);
  std::vector<std::string> refusals;
  std::vector<int> states;
  // On the first pump call, a nested send is tried while the outer one waits. It throws, and its
  // source and description are joined for comparison. Every pump call also records the state,
  // which must be 1 throughout.
  pump.during = [&] {
    states.push_back(manager.state());
    if (refusals.empty()) {
      try {
        manager.send();
      } catch (const Error& e) {
        refusals.push_back(e.source() + e.description());
      }
    }
  };
  request(MessageType::GetRequest, 1, {"sysDescr"});
  manager.send();
  // Slices of 10 ms over the 1000 ms wait.
  EXPECT_GE(pump.calls, 99);
  EXPECT_LE(pump.calls, 101);
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0], "SnmpManager: A send is already running");
  EXPECT_EQ(std::set<int>(states.begin(), states.end()), std::set<int>{1});
  // The refused nested send put nothing on the network: the agent saw only the outer request.
  EXPECT_EQ(agent.received.size(), 1u);
  EXPECT_EQ(manager.state(), 0);
}

TEST_F(ManagerTest, AnExceptionFromTheEventSinkPassesThroughAndLeavesTheManagerIdle) {
  TestAgent agent(net, {ip("127.0.0.2"), kPort});
  give(agent, "sysDescr", text("AP"));
  manager.setRemoteHost("127.0.0.2");
  // The sink throws from inside the answer event. send must let the exception through, return the
  // state to 0, and still accept the next send.
  recorder.during = [] { throw Error("Handler: ", "failed"); };
  request(MessageType::GetRequest, 1, {"sysDescr"});
  EXPECT_THROW(manager.send(), Error);
  EXPECT_EQ(manager.state(), 0);
  recorder.during = nullptr;
  request(MessageType::GetRequest, 2, {"sysDescr"});
  EXPECT_NO_THROW(manager.send());
}

TEST_F(ManagerTest, PortsAndAddressesOtherThanTheStandardOnesAreUsedAsGiven) {
  TestAgent standard(net, {ip("127.0.0.2"), kPort});
  TestAgent other(net, {ip("127.0.0.2"), 16200});
  give(standard, "sysDescr", text("standard"));
  give(other, "sysDescr", text("other"));
  manager.setRemoteHost("127.0.0.2");
  // Any port other than 161 is used as given, so this request reaches the agent on 16200, not the
  // one on kPort.
  manager.setRemotePort(16200);
  request(MessageType::GetRequest, 1, {"sysDescr"});
  manager.send();
  manager.setRemotePort(161);
  manager.setRemoteHost("127.0.0.2");
  request(MessageType::GetRequest, 2, {"sysDescr"});
  manager.send();
  ASSERT_EQ(recorder.seen.size(), 2u);
  EXPECT_EQ(recorder.seen[0].values, std::vector<std::string>{"other"});
  EXPECT_EQ(recorder.seen[1].values, std::vector<std::string>{"standard"});
  // remotePort() reports the 161 that was set, not the kPort it was mapped to.
  EXPECT_EQ(manager.remotePort(), 161);
}

TEST_F(ManagerTest, TheConfiguredBroadcastAddressItselfIsABroadcast) {
  TestAgent a(net, {ip("127.0.0.2"), kPort});
  TestAgent b(net, {ip("127.0.0.3"), kPort});
  give(a, "sysDescr", text("a"));
  give(b, "sysDescr", text("b"));
  // Naming the configured broadcast address directly also broadcasts, so both agents answer and
  // two events arrive.
  manager.setRemoteHost("127.255.255.255");
  request(MessageType::GetRequest, 1, {"sysDescr"});
  manager.send();
  EXPECT_EQ(recorder.seen.size(), 2u);
}

// A host that sees (or guesses) the request id answers first, from somewhere other than the
// host and port asked. The exchange must not take its answer: no event, the remote host stays
// the one asked, and the time-out follows as if nothing had arrived.
struct Forger {
  const char* name;
  const char* address;
  std::uint16_t port;
};
// Lets gtest print the parameter by its name instead of as raw bytes.
void PrintTo(const Forger& f, std::ostream* os) {
  *os << f.name;
}

class ManagerForgedAnswerTest : public ManagerTest, public ::testing::WithParamInterface<Forger> {};

TEST_P(ManagerForgedAnswerTest, AnAnswerFromElsewhereIsNotTaken) {
  TestAgent agent(net, {ip("127.0.0.2"), kPort});
  agent.silent = true;
  // A socket at the forger's endpoint, bound on the same in-memory network, so it can send to the
  // manager.
  auto forger = net.openUdp({ip(GetParam().address), GetParam().port});
  bool forged = false;
  // On the first pump call after the request appears in the traffic log, the forger sends a copy
  // of it as a response with a changed value, from its own endpoint.
  pump.during = [&] {
    if (forged || net.traffic().empty()) return;
    const Endpoint managerEnd = net.traffic().front().from;  // a copy: sending adds to the traffic
    auto request = ber::tryDecodeMessage(net.traffic().front().data);
    // The request was just sent by the manager, so it must decode; ASSERT returns from the lambda
    // otherwise.
    ASSERT_TRUE(request);
    ber::Message answer = *request;
    answer.pdu.type = ber::PduType::GetResponse;
    answer.pdu.varbinds[0].value = text("forged");
    forger->sendTo(managerEnd, ber::encodeMessage(answer));
    forged = true;
  };
  manager.setRemoteHost("127.0.0.2");
  manager.setTimeout(500);
  request(MessageType::GetRequest, 77, {"sysDescr"});
  manager.send();
  EXPECT_TRUE(forged);
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0].event, kEventError);
  EXPECT_EQ(recorder.seen[0].code, kErrorTimeout);
  EXPECT_EQ(manager.remoteHost(), "127.0.0.2");
  // The forged datagram changed nothing: the message still holds the request with id 77 and its
  // empty value, not the forged text.
  EXPECT_EQ(manager.message().requestId(), 77);
  EXPECT_EQ(manager.message().variables().item(1).valueText(), "");
}

INSTANTIATE_TEST_SUITE_P(Forgers, ManagerForgedAnswerTest,
                         ::testing::Values(Forger{"OtherHostSamePort", "127.0.0.66", kPort},
                                           Forger{"SameHostOtherPort", "127.0.0.2", 16101},
                                           Forger{"OtherHostOtherPort", "127.0.0.66", 40000}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// One wrong call on a fresh manager, with the exact description its Error must carry.
struct Misuse {
  const char* name;
  std::function<void(Manager&)> act;
  const char* description;
};

TEST(ManagerErrors, EveryMisuseRaisesAnErrorWithSourceAndDescription) {
  VirtualClock clock;
  MemoryNetwork net(clock);
  const Misuse cases[] = {
      {"send before open", [](Manager& m) { m.send(); }, "Not open"},
      {"open twice",
       [](Manager& m) {
         m.open(0, "");
         m.open(0, "");
       },
       "Already open"},
      {"bad local address", [](Manager& m) { m.open(0, "localhost"); },
       "Invalid local address \"localhost\""},
      {"bad local port", [](Manager& m) { m.open(70000, ""); }, "Invalid local port 70000"},
      {"no remote host",
       [](Manager& m) {
         m.open(0, "");
         m.send();
       },
       "Invalid remote host \"\""},
      {"named remote host",
       [](Manager& m) {
         m.open(0, "");
         m.setRemoteHost("ap.local");
         m.send();
       },
       "Invalid remote host \"ap.local\""},
      {"zero timeout", [](Manager& m) { m.setTimeout(0); }, "Invalid timeout 0"},
      {"negative timeout", [](Manager& m) { m.setTimeout(-5); }, "Invalid timeout -5"},
      {"zero port", [](Manager& m) { m.setRemotePort(0); }, "Invalid remote port 0"},
      {"large port", [](Manager& m) { m.setRemotePort(65536); }, "Invalid remote port 65536"},
  };
  for (const auto& c : cases) {
    // Each case gets its own manager, so an earlier case's open state cannot hide a later error.
    // No pump is passed here.
    Manager manager(net, Settings::loopback(kPort));
    try {
      c.act(manager);
      // Reached only if the action did not throw.
      ADD_FAILURE() << c.name;
    } catch (const Error& e) {
      EXPECT_EQ(e.source(), kManagerSource) << c.name;
      EXPECT_EQ(e.description(), c.description) << c.name;
    }
    // A failed call must leave the manager idle.
    EXPECT_EQ(manager.state(), 0);
  }
  Settings bad = Settings::loopback(kPort);
  // An address with three octets is not a valid broadcast address, so the constructor itself
  // throws.
  bad.broadcastAddress = "127.255.255";
  EXPECT_THROW(Manager(net, bad), Error);
}

TEST(ManagerErrors, AFailedSendIsAnError) {
  VirtualClock clock;
  MemoryNetwork net(clock);
  Manager manager(net, Settings::loopback(kPort));
  manager.open(0, "");
  manager.setRemoteHost("127.0.0.1");
  manager.setRemotePort(161);
  Variable big;
  big.setIdentifier("1.3.6.1.4.1.410.1.2.1.3.0");
  big.setType(ValueType::OctetString);
  // 70000 octets are more than the manager can encode. send throws with "Cannot encode" in the
  // description and leaves the state at 0.
  big.setValueText(std::string(70000, 'x'));
  manager.message().setType(MessageType::SetRequest);
  manager.message().variables().add(big);
  try {
    manager.send();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.source(), kManagerSource);
    EXPECT_NE(e.description().find("Cannot encode"), std::string::npos) << e.description();
  }
  EXPECT_EQ(manager.state(), 0);
}

TEST(SettingsTest, EnvironmentOverridesTheDefaults) {
  struct {
    const char* port;
    const char* broadcast;
    std::uint16_t wantPort;
    const char* wantBroadcast;
  } cases[] = {
      {nullptr, nullptr, 161, "255.255.255.255"},   {"16161", "127.255.255.255", 16161, "127.255.255.255"},
      {"0", "127.255.255", 161, "255.255.255.255"}, {"65536", "", 161, "255.255.255.255"},
      {"12x", "10.0.0.255", 161, "10.0.0.255"},
  };
  for (const auto& c : cases) {
    // POSIX setenv with overwrite 1 replaces the previous case's value; unsetenv makes the
    // variable absent rather than empty.
    if (c.port)
      setenv("APKIT_SNMP_PORT", c.port, 1);
    else
      unsetenv("APKIT_SNMP_PORT");
    if (c.broadcast)
      setenv("APKIT_SNMP_BROADCAST", c.broadcast, 1);
    else
      unsetenv("APKIT_SNMP_BROADCAST");
    Settings s = Settings::fromEnvironment();
    EXPECT_EQ(s.agentPort, c.wantPort) << (c.port ? c.port : "(unset)");
    EXPECT_EQ(s.broadcastAddress, c.wantBroadcast);
  }
  // Both variables are cleared so later tests in the same process see the defaults.
  unsetenv("APKIT_SNMP_PORT");
  unsetenv("APKIT_SNMP_BROADCAST");
}

}  // namespace
}  // namespace platform::snmp
