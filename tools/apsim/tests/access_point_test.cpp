/*
 * Tests of one or a few simulated access points, each driven through the FleetTest fixture. A test
 * adds access points, sends SNMP requests from the fixture's client over the in-memory network,
 * and checks both the decoded answer and the settings stored in the access point. Between them the
 * tests cover the community rules, the sysDeviceInfo byte layout, all-or-nothing sets and their
 * validation, restart and factory-default commands, password changes, the AuthorizedMac block
 * protocol, broadcast, undecodable datagrams and each injectable fault.
 */
#include <gtest/gtest.h>

#include "tools/apsim/tests/fleet_fixture.h"

namespace apsim::testing {
namespace {

using ber::PduType;
using ber::Value;

// The three discovery variables are answered under any community. A get that adds a further
// variable, and any set, get status 16 under a wrong community instead, and a rejected set leaves
// the name as it was.
TEST_F(FleetTest, DiscoveryVariablesAnswerAnyCommunityEverythingElseNeedsThePassword) {
  addAp();
  auto discovery = get({"sysDescr", "operEthernetAddress", "operAccessPointName"}, "not-the-password");
  ASSERT_TRUE(discovery);
  EXPECT_EQ(discovery->pdu.type, PduType::GetResponse);
  EXPECT_EQ(discovery->pdu.errorStatus, 0);
  EXPECT_EQ(textOf(discovery->pdu.varbinds[0].value), "AT76C510 Wireless Access Point (Version 1.4k.2)");
  EXPECT_EQ(discovery->pdu.varbinds[1].value.bytes,
            (std::vector<std::uint8_t>{0x00, 0x04, 0x25, 0x10, 0x00, 0x01}));
  // "AP-01" is 5 bytes, so 27 NULs bring it to the 32 bytes the answer carries.
  EXPECT_EQ(textOf(discovery->pdu.varbinds[2].value), std::string("AP-01") + std::string(27, '\0'))
      << "the name is NUL-padded to 32 bytes";

  auto connect = get({"sysDescr", "operChannelID"}, "wrong");
  ASSERT_TRUE(connect);
  EXPECT_EQ(connect->pdu.errorStatus, 16);

  auto write = set({bind("operAccessPointName", text("Hijacked"))}, "wrong");
  ASSERT_TRUE(write);
  EXPECT_EQ(write->pdu.errorStatus, 16);
  EXPECT_EQ(fleet_->accessPoint(0).settings().name, "AP-01");
}

TEST_F(FleetTest, DeviceInfoCarriesMacAndRegulatoryDomainAtTheirOffsets) {
  // addAp returns the stored access point, so the regulatory domain can be changed before any
  // request is sent.
  addAp().settings().regulatoryDomain = 0x41;
  auto answer = get({"sysDeviceInfo"});
  ASSERT_TRUE(answer);
  const auto& info = answer->pdu.varbinds[0].value.bytes;
  ASSERT_EQ(info.size(), 88u);
  // Reads a little-endian 32-bit value at `at`: bytes 10 05 00 00 at offset 12 give 0x0510.
  const auto le32 = [&info](std::size_t at) {
    return std::uint32_t(info[at]) | std::uint32_t(info[at + 1]) << 8 | std::uint32_t(info[at + 2]) << 16 |
           std::uint32_t(info[at + 3]) << 24;
  };
  // Takes `width` raw bytes, NULs included, so that the NUL-padded name fields can be compared
  // whole.
  const auto field = [&info](std::size_t at, std::size_t width) {
    return std::string(info.begin() + at, info.begin() + at + width);
  };
  const ApSettings& s = fleet_->accessPoint(0).settings();
  // The layout checked below is version at 0, MAC at 4..9, regulatory domain at 11, a 32-bit value
  // at 12, OEM name (32 bytes) at 16, OEM id at 48, product name (32 bytes) at 52 and hardware
  // revision at 84, which makes 88 bytes.
  EXPECT_EQ(le32(0), 1u);  // structure version
  EXPECT_EQ(std::vector<std::uint8_t>(info.begin() + 4, info.begin() + 10),
            (std::vector<std::uint8_t>{0x00, 0x04, 0x25, 0x10, 0x00, 0x01}));
  EXPECT_EQ(info[11], 0x41);
  EXPECT_EQ(le32(12), 0x0510u);
  EXPECT_EQ(field(16, 32), s.oemName + std::string(32 - s.oemName.size(), '\0'));
  EXPECT_EQ(le32(48), s.oemId);
  EXPECT_EQ(field(52, 32), s.productName + std::string(32 - s.productName.size(), '\0'));
  EXPECT_EQ(le32(84), s.hardwareRevision);
}

TEST_F(FleetTest, SetIsAnsweredWithStoredValuesAndIsAllOrNothing) {
  addAp();
  auto ok = set({bind("operChannelID", Value::integer(11)), bind("operESSID", text("Office")),
                 bind("operIPAddress", Value::ipAddress(0x0A000005))});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->pdu.errorStatus, 0);
  EXPECT_EQ(ok->pdu.varbinds[0].value, Value::integer(11));
  EXPECT_EQ(textOf(ok->pdu.varbinds[1].value), "Office");

  // Channel 99 in the second binding is rejected with errorIndex 2, counted from 1, and the valid
  // ESSID in the first binding is not stored either, so the values from the first set stay.
  auto bad = set({bind("operESSID", text("Lost")), bind("operChannelID", Value::integer(99))});
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->pdu.errorStatus, 3);
  EXPECT_EQ(bad->pdu.errorIndex, 2);
  EXPECT_EQ(fleet_->accessPoint(0).settings().essid, "Office");
  EXPECT_EQ(fleet_->accessPoint(0).settings().channel, 11);
}

// One rejected single-binding set: the variable, the value tried and the errorStatus expected.
// Because each case has one binding, errorIndex is always 1.
struct RejectedSet {
  const char* variable;
  Value value;
  std::int32_t status;
};

TEST_F(FleetTest, RejectsWritesOutsideWhatTheDeviceHolds) {
  addAp();
  // The two read-only variables give status 4. Every other case has the wrong type, a value out of
  // range or a wrong length, and gives 3.
  const RejectedSet cases[] = {
      {"sysDescr", text("x"), 4},
      {"AssociatedSTAsNum", Value::integer(3), 4},
      {"operChannelID", text("6"), 3},
      {"operRTSThreshold", Value::integer(2348), 3},
      {"privacyWEPEnable", Value::integer(4), 3},
      {"privacyDefaultWEPKeyID", Value::integer(5), 3},
      {"defaultWEPKey1", Value::octets(std::vector<std::uint8_t>(6, 1)), 3},
      {"bridgeOperationalMode", Value::integer(3), 3},
      {"bridgeRemoteBridgeBSSID", Value::octets(std::vector<std::uint8_t>(5, 1)), 3},
      {"AuthorizationMacEnable", Value::integer(0), 3},
      {"AuthorizedMac", Value::octets(std::vector<std::uint8_t>(11, 0)), 3},
      {"AuthorizedAdminPass", text(""), 3},
      {"operESSID", text(std::string(33, 'e')), 3},
  };
  for (const auto& c : cases) {
    auto answer = set({bind(c.variable, c.value)});
    ASSERT_TRUE(answer) << c.variable;
    EXPECT_EQ(answer->pdu.errorStatus, c.status) << c.variable;
    EXPECT_EQ(answer->pdu.errorIndex, 1) << c.variable;
  }
  // An identifier under the enterprise that is in no table entry is answered with status 2.
  ber::Message unknown =
      request(PduType::GetRequest, {{*ber::parseOid("1.3.6.1.4.1.410.9.9.0"), Value::null()}});
  auto answer = exchange(kFirst, unknown);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->pdu.errorStatus, 2);
}

TEST_F(FleetTest, EmptyRemoteBridgeAddressClearsIt) {
  auto& ap = addAp();
  ASSERT_EQ(set({bind("bridgeOperationalMode", Value::integer(4)),
                 bind("bridgeRemoteBridgeBSSID", Value::octets({1, 2, 3, 4, 5, 6}))})
                ->pdu.errorStatus,
            0);
  EXPECT_EQ(ap.settings().remoteBridge, (Mac{1, 2, 3, 4, 5, 6}));
  // Mode 2 together with an empty BSSID clears the stored address. The answer echoes six zero
  // bytes, not the empty value that was sent.
  auto answer = set(
      {bind("bridgeOperationalMode", Value::integer(2)), bind("bridgeRemoteBridgeBSSID", Value::octets({}))});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->pdu.errorStatus, 0);
  EXPECT_EQ(answer->pdu.varbinds[1].value.bytes, std::vector<std::uint8_t>(6, 0));
  EXPECT_EQ(ap.settings().remoteBridge, Mac{});
}

TEST_F(FleetTest, RestartAnswersThenStaysSilentForTheRestartTime) {
  auto& ap = addAp();
  // The restart command is answered first, with its value echoed. After that the access point
  // stays silent for the fixture's restartMillis of 2000, so the get within the 100 ms collect
  // window sees nothing.
  auto answer = set({bind("sysUpload", Value::integer(1))});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->pdu.varbinds[0].value, Value::integer(1));
  EXPECT_EQ(ap.restarts(), 1);
  EXPECT_FALSE(get({"operChannelID"}));
  clock_.advance(2000);
  EXPECT_TRUE(get({"operChannelID"}));
}

TEST_F(FleetTest, FactoryDefaultsRestoreSettingsAndPassword) {
  auto& ap = addAp();
  ASSERT_TRUE(
      set({bind("operAccessPointName", text("Renamed")), bind("AuthorizedAdminPass", text("secret"))}));
  ASSERT_EQ(ap.settings().password, "secret");
  // The password was changed by the set above, so loading the defaults has to be sent under
  // "secret". Once the 2000 ms have passed, both the name and the community "public" are back.
  auto answer = set({bind("sysLoadDefaults", Value::integer(1))}, "secret");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->pdu.errorStatus, 0);
  clock_.advance(2000);
  EXPECT_EQ(ap.defaultsLoaded(), 1);
  EXPECT_EQ(ap.settings().name, "AP-01");
  auto after = get({"operChannelID"}, "public");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->pdu.errorStatus, 0);
}

TEST_F(FleetTest, PasswordChangeEchoesAndSwitchesTheCommunity) {
  addAp();
  // Both passwords are set, and the answer echoes the new text. The old community then gets status
  // 16.
  auto answer = set({bind("AuthorizedAdminPass", text("n3w")), bind("AuthorizedManufactPass", text("n3w"))});
  ASSERT_TRUE(answer);
  EXPECT_EQ(textOf(answer->pdu.varbinds[0].value), "n3w");
  EXPECT_EQ(get({"operChannelID"}, "public")->pdu.errorStatus, 16);
  EXPECT_EQ(get({"operChannelID"}, "n3w")->pdu.errorStatus, 0);
  // Passwords are never served to a get.
  EXPECT_EQ(get({"AuthorizedAdminPass"}, "n3w")->pdu.errorStatus, 2);
}

// Builds a 12-byte AuthorizedMac block: action in byte 0, count in byte 2, index in byte 4 and the
// MAC in bytes 6..11. Every other byte is zero. A MAC shorter than 6 bytes leaves zeros behind it,
// and a longer one is cut to 6. For example, macBlock(2, 0, 2, zeros) asks for entry 2.
std::vector<std::uint8_t> macBlock(int action, int count, int index, std::vector<std::uint8_t> mac) {
  std::vector<std::uint8_t> b(12, 0);
  b[0] = static_cast<std::uint8_t>(action);
  b[2] = static_cast<std::uint8_t>(count);
  b[4] = static_cast<std::uint8_t>(index);
  for (std::size_t i = 0; i < 6 && i < mac.size(); ++i) b[6 + i] = mac[i];
  return b;
}

TEST_F(FleetTest, MacTableWritesReadsAndClears) {
  auto& ap = addAp();
  const std::vector<std::vector<std::uint8_t>> macs = {{0x00, 0x11, 0x22, 0x33, 0x44, 0x01},
                                                       {0x00, 0x11, 0x22, 0x33, 0x44, 0x02},
                                                       {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
  // Action 1 with indexes 1 to 3 and count 3 fills the table, and each write is echoed byte for
  // byte.
  for (int i = 0; i < 3; ++i) {
    auto block = macBlock(1, 3, i + 1, macs[i]);
    auto answer = set({bind("AuthorizedMac", Value::octets(block))});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->pdu.errorStatus, 0);
    EXPECT_EQ(answer->pdu.varbinds[0].value.bytes, block) << "a write is echoed";
  }
  ASSERT_EQ(ap.settings().macTable.size(), 3u);

  // Action 2 reads: the answer carries the table's size (3) as count and the MAC at the index
  // asked for.
  auto read = set({bind("AuthorizedMac", Value::octets(macBlock(2, 0, 2, std::vector<std::uint8_t>(6, 0))))});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pdu.varbinds[0].value.bytes, macBlock(2, 3, 2, macs[1]));

  // An index past the table's size is answered with the true count and an all-zero MAC, not with
  // an error.
  auto beyond =
      set({bind("AuthorizedMac", Value::octets(macBlock(2, 0, 4, std::vector<std::uint8_t>(6, 0))))});
  EXPECT_EQ(beyond->pdu.varbinds[0].value.bytes, macBlock(2, 3, 4, std::vector<std::uint8_t>(6, 0)));

  // Action 1 with index 0 empties the table. A read afterwards answers count 0.
  ASSERT_TRUE(
      set({bind("AuthorizedMac", Value::octets(macBlock(1, 0, 0, std::vector<std::uint8_t>(6, 0))))}));
  EXPECT_TRUE(ap.settings().macTable.empty());
  auto empty =
      set({bind("AuthorizedMac", Value::octets(macBlock(2, 0, 1, std::vector<std::uint8_t>(6, 0))))});
  EXPECT_EQ(empty->pdu.varbinds[0].value.bytes, macBlock(2, 0, 1, std::vector<std::uint8_t>(6, 0)));

  // Index 3 is beyond the count of 2 in the same block, so the write is rejected with status 3.
  auto badIndex = set({bind("AuthorizedMac", Value::octets(macBlock(1, 2, 3, macs[0])))});
  EXPECT_EQ(badIndex->pdu.errorStatus, 3);
}

TEST_F(FleetTest, BroadcastIsAnsweredByEveryAccessPointFromItsOwnAddress) {
  for (std::size_t n = 0; n < 3; ++n) addAp(n);
  // 0x7FFFFFFF is 127.255.255.255. The community is empty, which works only because every variable
  // asked for is a discovery variable.
  send(0x7FFFFFFF, request(PduType::GetRequest,
                           {bind("sysDescr"), bind("operEthernetAddress"), bind("operAccessPointName")}, ""));
  auto answers = collect();
  ASSERT_EQ(answers.size(), 3u);
  std::set<platform::Ipv4> from;
  for (auto& [address, message] : answers) {
    from.insert(address);
    EXPECT_EQ(message.pdu.errorStatus, 0);
  }
  EXPECT_EQ(from, (std::set<platform::Ipv4>{kFirst, kFirst + 1, kFirst + 2}));
}

TEST_F(FleetTest, MalformedDatagramsAreIgnoredAndChangeNothing) {
  auto& ap = addAp();
  // None of these decodes as a message. No answer comes back, requestsReceived stays 0 and the
  // settings are unchanged.
  const std::vector<std::vector<std::uint8_t>> junk = {{},
                                                       {0x30},
                                                       {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF},
                                                       {0x30, 0x03, 0x02, 0x01, 0x00},
                                                       std::vector<std::uint8_t>(300, 0xA3)};
  for (const auto& bytes : junk) client_->sendTo({kFirst, kPort}, bytes);
  EXPECT_TRUE(collect().empty());
  EXPECT_EQ(fleet_->requestsReceived(0), 0u);
  EXPECT_EQ(ap.settings().name, "AP-01");
}

TEST_F(FleetTest, FaultInjection) {
  Faults drop;
  // With dropEvery 2, the second of each pair of requests is ignored.
  drop.dropEvery = 2;
  addAp(0, drop);
  EXPECT_TRUE(get({"operChannelID"}));
  EXPECT_FALSE(get({"operChannelID"}));
  EXPECT_TRUE(get({"operChannelID"}));

  // Each phase replaces the faults completely, so no fault carries over into the next phase.
  fleet_->faults(0) = Faults{};
  fleet_->faults(0).delayMillis = 700;
  send(kFirst, request(PduType::GetRequest, {bind("operChannelID")}));
  // After 699 ms the answer is still missing, and it arrives within the next 10 ms.
  EXPECT_TRUE(collect(699).empty());
  EXPECT_EQ(collect(10).size(), 1u);  // 700 ms plus the network's latency both ways

  fleet_->faults(0) = Faults{};
  fleet_->faults(0).staleAnswerFirst = true;
  ber::Message m = request(PduType::GetRequest, {bind("operChannelID")});
  send(kFirst, m);
  auto both = collect();
  ASSERT_EQ(both.size(), 2u);
  // The stale answer comes first, with a request id other than the one sent, and the real answer
  // follows it.
  EXPECT_NE(both[0].second.pdu.requestId, m.pdu.requestId);
  EXPECT_EQ(both[1].second.pdu.requestId, m.pdu.requestId);

  fleet_->faults(0) = Faults{};
  fleet_->faults(0).forceErrorStatus = 5;
  EXPECT_EQ(get({"operChannelID"})->pdu.errorStatus, 5);

  fleet_->faults(0) = Faults{};
  fleet_->faults(0).corruptSetEcho = true;
  auto echo = set({bind("AuthorizationMacEnable", Value::integer(1))});
  // The echo is raised to 2, but the stored value is the 1 that was sent.
  EXPECT_EQ(echo->pdu.varbinds[0].value, Value::integer(2));
  EXPECT_EQ(fleet_->accessPoint(0).settings().macFilter, 1);
}

}  // namespace
}  // namespace apsim::testing
