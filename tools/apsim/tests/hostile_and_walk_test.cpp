// What a simulated access point does with requests beyond the access layer's: walks with GetNext,
// the variables other management tools read, answers too large for one datagram, and datagrams
// it cannot answer.
#include <gtest/gtest.h>

#include <ostream>

#include "tools/apsim/tests/fleet_fixture.h"

namespace apsim::testing {
namespace {

using ber::PduType;
using ber::Value;

// Walks from the bare enterprise prefix, handing each answer's name to the next request. The guard
// of 200 bounds the loop if the walk never ends. The walk must visit every variable that is not
// write-only, except sysDescr, in sorted order and stay under the enterprise. It ends with status
// 2 and the request's own name echoed.
TEST_F(FleetTest, GetNextWalksEveryReadableVariableInIdentifierOrderAndEndsWithNoSuchName) {
  addAp();
  const ber::Oid enterprise = *ber::parseOid("1.3.6.1.4.1.410");
  ber::Oid at = enterprise;
  std::vector<ber::Oid> walked;
  for (int guard = 0; guard < 200; ++guard) {
    auto answer = exchange(kFirst, request(PduType::GetNextRequest, {{at, Value::null()}}));
    ASSERT_TRUE(answer);
    if (answer->pdu.errorStatus != 0) {
      EXPECT_EQ(answer->pdu.errorStatus, 2);  // noSuchName after the last
      EXPECT_EQ(answer->pdu.errorIndex, 1);
      EXPECT_EQ(answer->pdu.varbinds[0].name, at) << "the request's variable comes back";
      break;
    }
    ASSERT_EQ(answer->pdu.varbinds.size(), 1u);
    const ber::Oid& next = answer->pdu.varbinds[0].name;
    EXPECT_LT(at, next) << "identifiers rise";
    EXPECT_NE(answer->pdu.varbinds[0].value.tag, ber::Tag::Null);
    walked.push_back(next);
    at = next;
  }
  std::vector<ber::Oid> expected;
  for (const VariableSpec& v : variableSpecs()) {
    if (v.access == Access::WriteOnly || v.name == "sysDescr") continue;
    expected.push_back(variables_.instanceOf(v.name));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(walked, expected);
  for (const ber::Oid& o : walked) {
    ASSERT_GE(o.size(), enterprise.size());
    EXPECT_TRUE(std::equal(enterprise.begin(), enterprise.end(), o.begin()));
  }
}

TEST_F(FleetTest, GetNextNeedsThePasswordAndAnswersEachVariable) {
  addAp();
  // GetNext is refused with status 16 under a wrong community, just as get is.
  auto denied = exchange(kFirst, request(PduType::GetNextRequest, {bind("operChannelID")}, "wrong"));
  ASSERT_TRUE(denied);
  EXPECT_EQ(denied->pdu.errorStatus, 16);
  // From sysDescr's own instance to the enterprise's first variable; from before sysDescr to it.
  auto two = exchange(kFirst, request(PduType::GetNextRequest,
                                      {bind("sysDescr"), {*ber::parseOid("1.3.6.1.2.1.1"), Value::null()}}));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->pdu.errorStatus, 0);
  EXPECT_EQ(two->pdu.varbinds[0].name, variables_.instanceOf("sysFirmwareDescr"));
  EXPECT_EQ(two->pdu.varbinds[1].name, variables_.instanceOf("sysDescr"));
}

// FleetTest::text is protected, so the parameter table, which lies outside the fixture, builds
// octet values with this function instead.
Value octetsOf(const std::string& s) {
  return Value::octets({s.begin(), s.end()});
}

// The value a fresh access point reads back, a value a set must accept and one it must reject with
// status 3.
struct NewVariable {
  const char* name;
  Value initial;
  Value good;
  Value bad;
};
// Makes gtest print a failing parameter by its variable name instead of its raw bytes.
void PrintTo(const NewVariable& v, std::ostream* os) {
  *os << v.name;
}

class NewVariables : public FleetTest, public ::testing::WithParamInterface<NewVariable> {};

TEST_P(NewVariables, ReadWithTheirDefaultWriteAndRejectValuesOutOfRange) {
  addAp();
  const NewVariable& v = GetParam();
  auto read = get({v.name});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pdu.errorStatus, 0);
  EXPECT_EQ(read->pdu.varbinds[0].value, v.initial);
  auto ok = set({bind(v.name, v.good)});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->pdu.errorStatus, 0);
  EXPECT_EQ(get({v.name})->pdu.varbinds[0].value, v.good);
  auto bad = set({bind(v.name, v.bad)});
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->pdu.errorStatus, 3);
  EXPECT_EQ(get({v.name})->pdu.varbinds[0].value, v.good) << "a rejected set changes nothing";
}

// The variable name becomes the test name, so each name in the table has to be unique and usable
// as an identifier.
INSTANTIATE_TEST_SUITE_P(
    Table, NewVariables,
    ::testing::Values(
        NewVariable{"operFilterNonIP", Value::integer(2), Value::integer(1), Value::integer(3)},
        NewVariable{"operPrimaryPort", Value::integer(1), Value::integer(2), Value::integer(0)},
        NewVariable{"sysTrapsEnable", Value::integer(2), Value::integer(1), Value::integer(7)},
        NewVariable{"AuthorizedUserPass", octetsOf("public"), octetsOf("reader"),
                    octetsOf(std::string(33, 'r'))},
        NewVariable{"operFragmentationThreshold", Value::integer(2346), Value::integer(256),
                    Value::integer(255)},
        NewVariable{"operAuthenticationType", Value::integer(1), Value::integer(3), Value::integer(4)},
        NewVariable{"operBasicRates", Value::octets({2, 4}), Value::octets({2, 4, 11, 22}),
                    Value::octets({2, 5})},
        NewVariable{"operAutoRateFallBack", Value::integer(1), Value::integer(2), Value::integer(0)}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(FleetTest, FirmwareDescriptionIsReadOnlyAndNamesTheVersion) {
  addAp();
  auto read = get({"sysFirmwareDescr"});
  ASSERT_TRUE(read);
  EXPECT_NE(textOf(read->pdu.varbinds[0].value).find("1.4k.2"), std::string::npos);
  EXPECT_EQ(set({bind("sysFirmwareDescr", text("x"))})->pdu.errorStatus, 4);
}

TEST_F(FleetTest, APaddedNameWrittenBackIsStoredUpToItsFirstNul) {
  addAp();
  // "Lab" padded with 29 NULs to 32 bytes: only "Lab" is stored, yet the answer echoes all 32
  // bytes as sent, and 33 bytes are rejected with status 3.
  std::vector<std::uint8_t> padded{'L', 'a', 'b'};
  padded.resize(32, 0);
  auto ok = set({bind("operAccessPointName", Value::octets(padded))});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->pdu.errorStatus, 0);
  EXPECT_EQ(fleet_->accessPoint(0).settings().name, "Lab");
  EXPECT_EQ(ok->pdu.varbinds[0].value, Value::octets(padded));
  EXPECT_EQ(
      set({bind("operAccessPointName", Value::octets(std::vector<std::uint8_t>(33, 'n')))})->pdu.errorStatus,
      3);
}

// A GetRequest of 16.8 KB (sysDescr asked 1,200 times) would need an answer far beyond one
// datagram: the access point answers tooBig and goes on serving.
TEST_F(FleetTest, AnAnswerTooLargeBecomesTooBigAndServingGoesOn) {
  addAp();
  // 1200 bindings make a request over 16000 bytes. The answer drops every binding, keeping status
  // 1 and errorIndex 0, so that it fits within kMaxAnswerBytes.
  std::vector<ber::VarBind> many(1200, bind("sysDescr"));
  const ber::Message big = request(PduType::GetRequest, many);
  ASSERT_GT(ber::encodeMessage(big).size(), 16000u);
  auto answer = exchange(kFirst, big);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->pdu.errorStatus, 1);
  EXPECT_EQ(answer->pdu.errorIndex, 0);
  EXPECT_TRUE(answer->pdu.varbinds.empty()) << "the request itself is too large to echo";
  EXPECT_LE(ber::encodeMessage(*answer).size(), kMaxAnswerBytes);

  // Just too many to answer, few enough to echo: tooBig with the request's variables.
  std::vector<ber::VarBind> some(30, bind("sysDescr"));
  // With 30 bindings the answer would still be too large, but the request is small enough to be
  // echoed with status 1.
  auto echoed = exchange(kFirst, request(PduType::GetRequest, some));
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->pdu.errorStatus, 1);
  EXPECT_EQ(echoed->pdu.varbinds.size(), 30u);

  auto after = get({"operChannelID"});
  ASSERT_TRUE(after);
  EXPECT_EQ(after->pdu.errorStatus, 0);
}

TEST_F(FleetTest, ASetWhoseAnswerIsTooLargeChangesNothing) {
  addAp();
  // Sixty bindings make the answer too large, so the set is refused with status 1 and the name
  // stays "AP-01".
  std::vector<ber::VarBind> binds(60, bind("operAccessPointName", text("x")));
  auto answer = set(binds);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->pdu.errorStatus, 1);
  EXPECT_EQ(fleet_->accessPoint(0).settings().name, "AP-01");
}

// A network that refuses to send outside loopback, as the host network does for apsim.
class LoopbackOnly final : public platform::Network {
 public:
  explicit LoopbackOnly(platform::MemoryNetwork& inner) : inner_(inner) {}
  std::unique_ptr<platform::UdpSocket> openUdp(const platform::Endpoint& local) override {
    return std::make_unique<Socket>(inner_.openUdp(local));
  }
  void serve(platform::Millis duration) override { inner_.serve(duration); }
  platform::Clock& clock() override { return inner_.clock(); }

 private:
  class Socket final : public platform::UdpSocket {
   public:
    explicit Socket(std::unique_ptr<platform::UdpSocket> inner) : inner_(std::move(inner)) {}
    platform::Endpoint localEndpoint() const override { return inner_->localEndpoint(); }
    void setBroadcast(bool on) override { inner_->setBroadcast(on); }
    void sendTo(const platform::Endpoint& to, std::span<const std::uint8_t> data,
                std::optional<platform::Ipv4> source) override {
      if (!platform::isLoopback(to.address)) throw platform::NetError("destination outside loopback refused");
      inner_->sendTo(to, data, source);
    }
    std::optional<platform::Datagram> receive(platform::Millis timeout) override {
      return inner_->receive(timeout);
    }
    // The handler is wrapped so that it receives this wrapper rather than the inner socket, so any
    // reply it sends still goes through the loopback check. An empty handler is passed on as
    // empty. The lambda captures `this`, so the wrapper must outlive the registration.
    void setHandler(Handler handler) override {
      inner_->setHandler(
          handler ? [this, handler](platform::UdpSocket&, const platform::Datagram& d) { handler(*this, d); }
                  : Handler{});
    }

   private:
    std::unique_ptr<platform::UdpSocket> inner_;
  };
  platform::MemoryNetwork& inner_;
};

TEST(FleetOnARefusingNetwork, ARequestFromOutsideLoopbackIsDroppedAndServingGoesOn) {
  platform::VirtualClock clock;
  platform::MemoryNetwork memory(clock, 1);
  LoopbackOnly network(memory);
  VariableTable variables(kitMib());
  FleetOptions options;
  options.port = 161;
  options.sharedBroadcastSocket = false;
  Fleet fleet(network, variables, options);
  fleet.add(0x7F000002, fleetMemberSettings(0));

  ber::Message get;
  get.community = "public";
  get.pdu.requestId = 5;
  get.pdu.varbinds.push_back({variables.instanceOf("operChannelID"), Value::null()});
  auto outsider = memory.openUdp({0x0A000005, 4000});  // in memory only: nothing leaves the process
  auto insider = memory.openUdp({platform::kLoopback, 4001});
  EXPECT_NO_THROW({
    outsider->sendTo({0x7F000002, 161}, ber::encodeMessage(get));
    memory.serve(50);
  });
  EXPECT_EQ(fleet.dropped(), 1u);
  insider->sendTo({0x7F000002, 161}, ber::encodeMessage(get));
  auto answer = insider->receive(100);
  ASSERT_TRUE(answer);
  EXPECT_EQ(ber::decodeMessage(answer->data).pdu.errorStatus, 0);
}

// apsim serves loopback clients only: a set from elsewhere is not even carried out.
TEST(FleetOnARefusingNetwork, WithLoopbackClientsOnlyARequestFromElsewhereChangesNothing) {
  platform::VirtualClock clock;
  platform::MemoryNetwork memory(clock, 1);
  LoopbackOnly network(memory);
  VariableTable variables(kitMib());
  FleetOptions options;
  options.port = 161;
  options.sharedBroadcastSocket = false;
  options.loopbackClientsOnly = true;
  Fleet fleet(network, variables, options);
  SimulatedAccessPoint& ap = fleet.add(0x7F000002, fleetMemberSettings(0));

  ber::Message set;
  set.community = "public";
  set.pdu.type = PduType::SetRequest;
  set.pdu.requestId = 9;
  set.pdu.varbinds.push_back({variables.instanceOf("operChannelID"), Value::integer(11)});
  auto outsider = memory.openUdp({0x0A000005, 4000});  // in memory only: nothing leaves the process
  outsider->sendTo({0x7F000002, 161}, ber::encodeMessage(set));
  memory.serve(50);
  EXPECT_EQ(ap.settings().channel, 1);
  EXPECT_EQ(ap.requestsAnswered(), 0u);
  EXPECT_EQ(fleet.dropped(), 1u);
}

}  // namespace
}  // namespace apsim::testing
