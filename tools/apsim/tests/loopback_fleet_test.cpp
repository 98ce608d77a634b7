// The apsim program on real loopback UDP: a broadcast to 127.255.255.255 finds the whole fleet.
#include <gtest/gtest.h>

#include <set>

#include "platform/clock/clock.h"
#include "platform/net/host_network.h"
#include "tools/apsim/tests/apsim_process.h"
#include "tools/apsim/tests/fleet_fixture.h"

namespace apsim::testing {
namespace {

// Names travel NUL-padded to 32 bytes, as the devices send them.
std::string padded(const std::string& name) {
  return name + std::string(kNameBytes - name.size(), '\0');
}

TEST(LoopbackFleet, BroadcastFindsEveryAccessPointAndUnicastReachesEach) {
  // Each test in this file passes testPort a different index.
  const std::uint16_t port = testPort(1);
  ApsimProcess apsim({"--count", "5", "--first", "127.0.0.2", "--port", std::to_string(port), "--duration",
                      "60", "--mib", KIT_SOURCE_DIR "/snmp/AT76C510.mib"});
  ASSERT_TRUE(apsim.ready()) << apsim.output();

  platform::RealClock clock;
  platform::HostNetwork network(clock, platform::HostNetwork::Policy::LoopbackOnly);
  auto socket = network.openUdp({platform::kLoopback, 0});
  // Sending to the broadcast address needs the broadcast option turned on first.
  socket->setBroadcast(true);
  VariableTable variables(kitMib());

  ber::Message discovery;
  discovery.pdu.requestId = 7;
  // The test relies on answers keeping this order, so index 2 below is operAccessPointName.
  for (const char* name : {"sysDescr", "operEthernetAddress", "operAccessPointName"})
    discovery.pdu.varbinds.push_back({variables.instanceOf(name), ber::Value::null()});
  socket->sendTo({0x7FFFFFFF, port}, ber::encodeMessage(discovery));

  std::set<platform::Ipv4> from;
  std::set<std::string> names;
  platform::Millis end = clock.now() + 1500;
  // Collects answers until 1.5 s have passed or five distinct senders have replied. Each receive
  // waits only for the time left, and a receive that returns nothing ends the loop.
  while (clock.now() < end && from.size() < 5) {
    auto d = socket->receive(end - clock.now());
    if (!d) break;
    auto answer = ber::decodeMessage(d->data);
    EXPECT_EQ(answer.pdu.requestId, 7);
    // The sets drop duplicates, so a sender answering twice counts once, and the check below needs
    // five distinct addresses.
    from.insert(d->from.address);
    names.insert(
        std::string(answer.pdu.varbinds[2].value.bytes.begin(), answer.pdu.varbinds[2].value.bytes.end()));
  }
  EXPECT_EQ(from, (std::set<platform::Ipv4>{0x7F000002, 0x7F000003, 0x7F000004, 0x7F000005, 0x7F000006}));
  EXPECT_EQ(names, (std::set<std::string>{padded("AP-01"), padded("AP-02"), padded("AP-03"), padded("AP-04"),
                                          padded("AP-05")}));

  // A unicast get reaches exactly the access point it is sent to.
  ber::Message get = discovery;
  get.community = "public";
  get.pdu.requestId = 8;
  socket->sendTo({0x7F000004, port}, ber::encodeMessage(get));
  auto d = socket->receive(1500);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->from.address, 0x7F000004u);
  auto answer = ber::decodeMessage(d->data);
  EXPECT_EQ(std::string(answer.pdu.varbinds[2].value.bytes.begin(), answer.pdu.varbinds[2].value.bytes.end()),
            padded("AP-03"));
  // A second datagram within 200 ms would mean another access point also took the unicast.
  EXPECT_FALSE(socket->receive(200)) << "only one access point answers a unicast";
}

// The program must outlive any datagram: a request whose answer cannot fit into one datagram is
// answered tooBig, and garbage is dropped; the access point answers on.
TEST(LoopbackFleet, HostileDatagramsDoNotEndTheProgram) {
  const std::uint16_t port = testPort(3);
  ApsimProcess apsim({"--first", "127.0.0.2", "--port", std::to_string(port), "--duration", "60", "--mib",
                      KIT_SOURCE_DIR "/snmp/AT76C510.mib"});
  ASSERT_TRUE(apsim.ready()) << apsim.output();
  platform::RealClock clock;
  platform::HostNetwork network(clock, platform::HostNetwork::Policy::LoopbackOnly);
  auto socket = network.openUdp({platform::kLoopback, 0});
  VariableTable variables(kitMib());

  ber::Message big;
  big.community = "public";
  big.pdu.requestId = 1;
  // 1200 copies of one variable. The assertion below keeps the request itself over 16000 bytes, so
  // the answer, carrying a value for each, cannot fit into one datagram.
  big.pdu.varbinds.assign(1200, {variables.instanceOf("sysDescr"), ber::Value::null()});
  const auto bigBytes = ber::encodeMessage(big);
  ASSERT_GT(bigBytes.size(), 16000u);
  socket->sendTo({0x7F000002, port}, bigBytes);
  auto tooBig = socket->receive(1500);
  ASSERT_TRUE(tooBig) << "no answer to the large request";
  // Error status 1 is SNMP's tooBig.
  EXPECT_EQ(ber::decodeMessage(tooBig->data).pdu.errorStatus, 1);

  // Every byte is the BER sequence tag, so the datagram opens like a message without being one. No
  // answer to it is awaited.
  socket->sendTo({0x7F000002, port}, std::vector<std::uint8_t>(5000, 0x30));
  ber::Message get = big;
  get.pdu.requestId = 2;
  // The same community with a single varbind and a new request id, so an answer carrying id 2 can
  // only come after the garbage.
  get.pdu.varbinds.resize(1);
  socket->sendTo({0x7F000002, port}, ber::encodeMessage(get));
  auto after = socket->receive(1500);
  ASSERT_TRUE(after) << "apsim stopped answering:\n" << apsim.output();
  EXPECT_EQ(ber::decodeMessage(after->data).pdu.requestId, 2);
}

TEST(LoopbackFleet, RefusesAddressesOutsideLoopback) {
  // Runs the binary directly and checks only its captured output; --duration 1 keeps the run
  // short.
  std::string out =
      runCapture({KIT_BINARY_DIR "/tools/apsim/apsim", "--first", "192.168.1.2", "--duration", "1"});
  EXPECT_NE(out.find("--first must be a loopback address"), std::string::npos) << out;
}

}  // namespace
}  // namespace apsim::testing
