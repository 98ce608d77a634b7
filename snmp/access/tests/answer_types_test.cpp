// Answers whose values have the wrong type or size for their variable: each fails the exchange
// with kBadAnswer and leaves the caller's data as it was.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "snmp/access/access_point.h"
#include "snmp/access/tests/harness.h"

namespace manager::test {
namespace {

// Builds an OCTET STRING of n copies of fill. The sizes used below lie just outside the limit a
// variable accepts, or far beyond it.
ber::Value octets(std::size_t n, std::uint8_t fill = 'x') {
  return ber::Value::octets(std::vector<std::uint8_t>(n, fill));
}

// One parameter case. The fake agent answers with the wrong value for this variable only, and
// `what` is the label that names the case.
struct WrongValue {
  const char* what;
  const char* variable;
  ber::Value value;
};
// Lets googletest print a case by its label instead of the bytes of its Value.
void PrintTo(const WrongValue& w, std::ostream* os) {
  *os << w.what;
}

// The MAC cases bracket six bytes with 4 and 7. The name cases bracket the 32-byte limit with 33
// bytes and 10 KB. The other cases give a value of the wrong ASN.1 type.
const WrongValue kConfigurationCases[] = {
    {"ESSID as an IpAddress", "operESSID", ber::Value::ipAddress(0x0A000001)},
    {"ESSID as a Counter", "operESSID", ber::Value::unsignedValue(ber::Tag::Counter, 7)},
    {"MAC address of 4 bytes", "operEthernetAddress", octets(4, 0xAB)},
    {"MAC address of 7 bytes", "operEthernetAddress", octets(7, 0xAB)},
    {"name of 10 KB", "operAccessPointName", octets(10 * 1024)},
    {"name of 33 bytes", "operAccessPointName", octets(33)},
    {"name as an INTEGER", "operAccessPointName", ber::Value::integer(5)},
    {"channel as a string", "operChannelID", ber::Value::octets({'6'})},
    {"channel as a Gauge", "operChannelID", ber::Value::unsignedValue(ber::Tag::Gauge, 6)},
    {"IP address as a string", "operIPAddress", ber::Value::octets({'1', '.', '2', '.', '3', '.', '4'})},
    {"device information as an INTEGER", "sysDeviceInfo", ber::Value::integer(0x30)},
    {"device information of 10 KB", "sysDeviceInfo", octets(10 * 1024, 0)},
    {"DHCP as NULL", "operDHCP", ber::Value::null()},
    {"SSID broadcasting as a string", "operSSIDBroadcasting", ber::Value::octets({'1'})},
};

class WrongTypeInConfiguration : public ::testing::TestWithParam<WrongValue> {};

TEST_P(WrongTypeInConfiguration, FailsWithBadAnswerAndLeavesTheRecord) {
  Harness h;
  FakeAgent& agent = h.addAgent("127.0.0.2", "Office");
  ASSERT_TRUE(h.connect(agent, "127.0.0.2"));
  // Only this one variable is spoiled, and the rest of the three GetConfiguration answers stay
  // well-formed. Any failure therefore comes from the type or size check alone.
  agent.setValue(GetParam().variable, GetParam().value);
  ApConfiguration c;
  c.apName = "untouched";
  c.channel = 99;
  // The record holds marked values. Comparing against this copy shows that a failed read writes no
  // field, not even fields from answers that were fine.
  const ApConfiguration before = c;
  EXPECT_FALSE(h.ap->GetConfiguration(c));
  EXPECT_EQ(h.ap->errorCode(), CAccessPoint::kBadAnswer);
  EXPECT_EQ(c, before);
  // Three requests are one pass of GetConfiguration. A bad answer ends the operation at once
  // instead of starting another attempt.
  EXPECT_EQ(agent.received.size(), 3u) << "no retry after a bad answer";
  EXPECT_EQ(h.boxes.boxes.size(), 1u) << "reported as an answer that cannot be read";
}

INSTANTIATE_TEST_SUITE_P(Cases, WrongTypeInConfiguration, ::testing::ValuesIn(kConfigurationCases));

// The other groups read through the same checks.
struct GroupCase {
  const char* what;
  const char* variable;
  ber::Value value;
  // Returns true when the case should count as a failure of the check: a plain success, or, for
  // the privacy cases, a change to the caller's record. A single EXPECT_FALSE therefore covers
  // both.
  bool (*run)(CAccessPoint&);
};
void PrintTo(const GroupCase& g, std::ostream* os) {
  *os << g.what;
}

const GroupCase kGroupCases[] = {
    {"bridge mode as a string", "bridgeOperationalMode", ber::Value::octets({'4'}),
     [](CAccessPoint& ap) { return ap.GetBridgeSettings(); }},
    {"remote BSSID of 3 bytes", "bridgeRemoteBridgeBSSID", octets(3, 1),
     [](CAccessPoint& ap) { return ap.GetBridgeSettings(); }},
    {"remote BSSID as an IpAddress", "bridgeRemoteBridgeBSSID", ber::Value::ipAddress(0x01020304),
     [](CAccessPoint& ap) { return ap.GetBridgeSettings(); }},
    {"MAC filter state as a Counter", "AuthorizationMacEnable",
     ber::Value::unsignedValue(ber::Tag::Counter, 1),
     [](CAccessPoint& ap) { return ap.GetMacFilterState(); }},
    {"WEP key as an INTEGER", "defaultWEPKey1", ber::Value::integer(0),
     [](CAccessPoint& ap) {
       ApPrivacySettings p;
       p.keys[0] = "untouched";
       // True if the read succeeded, or if the first key was overwritten even though the read
       // failed.
       return ap.GetPrivacySettings(p) || p.keys[0] != "untouched";
     }},
    {"key ID as a string", "privacyDefaultWEPKeyID", ber::Value::octets({'1'}),
     [](CAccessPoint& ap) {
       ApPrivacySettings p;
       p.defaultKeyId = 7;
       return ap.GetPrivacySettings(p) || p.defaultKeyId != 7;
     }},
};

class WrongTypeInGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(WrongTypeInGroups, FailsWithBadAnswerAndLeavesTheMembers) {
  Harness h;
  FakeAgent& agent = h.addAgent("127.0.0.2", "Office");
  ASSERT_TRUE(h.connect(agent, "127.0.0.2"));
  // Marks every member the groups read into. A write by any group, not only the one under test,
  // then shows in the checks below.
  h.ap->BridgeMode = 77;
  h.ap->RemoteBridgeBssid = "untouched";
  h.ap->MacFilterState = 77;
  agent.setValue(GetParam().variable, GetParam().value);
  EXPECT_FALSE(GetParam().run(*h.ap));
  EXPECT_EQ(h.ap->errorCode(), CAccessPoint::kBadAnswer);
  EXPECT_EQ(h.ap->BridgeMode, 77);
  EXPECT_EQ(h.ap->RemoteBridgeBssid, "untouched");
  EXPECT_EQ(h.ap->MacFilterState, 77);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrongTypeInGroups, ::testing::ValuesIn(kGroupCases));

TEST(WrongTypeAtConnect, ASystemDescriptionOfAnotherTypeDoesNotConnect) {
  // An INTEGER where text is expected and an OCTET STRING of 300 bytes both count as a bad answer.
  for (const ber::Value& v : {ber::Value::integer(1), octets(300)}) {
    Harness h;
    FakeAgent& agent = h.addAgent("127.0.0.2");
    agent.setValue("sysDescr", v);
    EXPECT_FALSE(h.ap->Connect("127.0.0.2", "secret"));
    EXPECT_EQ(h.ap->errorCode(), CAccessPoint::kBadAnswer);
    // A failed Connect leaves the object idle, keeping no address and no description.
    EXPECT_EQ(h.ap->connectionState(), CAccessPoint::kIdle);
    EXPECT_EQ(h.ap->accessPointAddress(), "");
    EXPECT_EQ(h.ap->systemDescription(), "");
  }
}

TEST(WrongTypeInDiscovery, AnAnswerWithValuesOfAnotherKindIsNotListed) {
  Harness h;
  h.addAgent("127.0.0.2", "Good");
  FakeAgent& bad = h.addAgent("127.0.0.3", "Bad");
  // A 4-byte MAC here and a 10 KB name below. Each of these answers is left out of the list, while
  // the well-formed agent still appears.
  bad.setValue("operEthernetAddress", octets(4, 1));
  FakeAgent& worse = h.addAgent("127.0.0.4", "Worse");
  worse.setValue("operAccessPointName", octets(10 * 1024));
  // There is room for four entries although one is expected, so a wrongly listed agent would show
  // in count.
  std::vector<ApListEntry> list(4);
  int count = 0;
  EXPECT_TRUE(h.ap->FindAccessPoints(count, list));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[0].name, "Good");
}

// The access points pad their names to 32 bytes with NULs; the manager shows what comes before.
TEST(PaddedNames, TextValuesEndAtTheFirstNul) {
  Harness h;
  FakeAgent& agent = h.addAgent("127.0.0.2");
  std::vector<std::uint8_t> name{'A', 'P', '-', '0', '1'};
  // Pads the name with NULs to 32 bytes. The ESSID below has text after its NUL, and that text
  // must be cut as well.
  name.resize(32, 0);
  agent.setBytes("operAccessPointName", name);
  std::vector<std::uint8_t> essid{'W', 'L', 'A', 'N', 0, 'x'};
  agent.setBytes("operESSID", essid);
  std::vector<ApListEntry> list(2);
  int count = 0;
  ASSERT_TRUE(h.ap->FindAccessPoints(count, list));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[0].name, "AP-01");
  ASSERT_TRUE(h.connect(agent, "127.0.0.2"));
  ApConfiguration c;
  ASSERT_TRUE(h.ap->GetConfiguration(c));
  EXPECT_EQ(c.apName, "AP-01");
  EXPECT_EQ(c.essid, "WLAN");
}

}  // namespace
}  // namespace manager::test
