// CAccessPoint against a real SNMP agent: net-snmp's snmpd on a loopback port, serving the
// access point's variables through "override" lines, checked afterwards with snmpget.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/net/host_network.h"
#include "platform/snmp/mib.h"
#include "snmp/access/access_point.h"
#include "snmp/access/tests/harness.h"
#include "tools/testing/files.h"
#include "tools/testing/process.h"
#include "tools/testing/temp_dir.h"

namespace manager::test {
namespace {

// Runs snmpd on a loopback port derived from the process id. Its configuration fixes the value of
// every variable the access point touches, and the fixture waits until the agent answers before
// building a CAccessPoint aimed at that port.
class NetSnmpAgent : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/usr/sbin/snmpd")) GTEST_SKIP() << "snmpd is not installed";
    // The MIB is loaded first because oid(), used while writing the configuration and in every
    // get, translates names through it.
    mib.load(mibPath());
    // Ports fall in 21000..40999, which fits in 16 bits; for example pid 1000 gives 21000 + 13000
    // % 20000 = 34000.
    port = static_cast<std::uint16_t>(21000 + (::getpid() * 13) % 20000);
    {
      // The inner scope closes the stream, so the file is complete on disk before snmpd reads it.
      std::ofstream conf(dir + "/snmpd.conf");
      conf << "rwcommunity secret 127.0.0.1\n";
      // Each line serves name.0 with a fixed starting value; -rw lets SET requests change it, so
      // later snmpget calls see what the access point wrote.
      auto line = [&](const std::string& name, const std::string& type, const std::string& value) {
        conf << "override -rw " << oid(name) << ' ' << type << ' ' << value << '\n';
      };
      line("sysDescr", "octet_str", "\"Net-SNMP agent (Version 5.9.3)\"");
      line("operChannelID", "integer", "6");
      line("operPreambleType", "integer", "1");
      line("defaultWEPKey1", "octet_str", "0x0102030405");
      line("defaultWEPKey2", "octet_str", "0x1112131415");
      line("defaultWEPKey3", "octet_str", "0x2122232425");
      line("defaultWEPKey4", "octet_str", "0x3132333435");
      line("privacyDefaultWEPKeyID", "integer", "2");
      line("privacyWEPEnable", "integer", "1");
      line("bridgeOperationalMode", "integer", "2");
      line("bridgeRemoteBridgeBSSID", "octet_str", "0x000000000000");
      line("AuthorizationMacEnable", "integer", "2");
      line("sysUpload", "integer", "0");
      line("AuthorizedAdminPass", "octet_str", "\"secret\"");
      line("AuthorizedManufactPass", "octet_str", "\"secret\"");
    }
    // -f keeps snmpd in the foreground under the Process object, -Lf sends its log to a file, -C
    // skips the default configuration files and -c reads only this one. SNMP_PERSISTENT_DIR keeps
    // its saved state inside the temporary folder.
    snmpd = std::make_unique<kittest::Process>(
        std::vector<std::string>{"/usr/sbin/snmpd", "-f", "-Lf", dir + "/log", "-C", "-c",
                                 dir + "/snmpd.conf", "udp:127.0.0.1:" + std::to_string(port)},
        kittest::RunOptions{.environment = {"SNMP_PERSISTENT_DIR=" + dir}, .outputFile = dir + "/output"});
    // Wait, at most five seconds, until the agent answers.
    for (int i = 0; i < 25 && !ready(); ++i) ::usleep(200000);
    // On failure the agent's log is printed to show why it never answered.
    ASSERT_TRUE(ready()) << kittest::readFile(dir + "/log");

    AccessPointOptions options;
    options.settings.agentPort = port;
    options.settings.broadcastAddress = "127.255.255.255";
    options.mibPath = mibPath();
    // The access point's port and loopback broadcast address match the agent above.
    ap = std::make_unique<CAccessPoint>(AccessPointServices{network, boxes, nullptr, nullptr}, options);
  }
  void TearDown() override {
    // The access point is released before the agent it talks to.
    ap.reset();
    snmpd.reset();
  }

  std::string oid(const std::string& name) const { return "." + mib.translate(name) + ".0"; }
  // snmpv1 with a one-second timeout and one retry, numeric OIDs in the output, and standard error
  // merged in, so a failure's text is returned for the searches and messages below.
  std::string get(const std::string& name) {
    return kittest::run(kittest::words("snmpget -v1 -c secret -t 1 -r 1 -On 127.0.0.1:" +
                                       std::to_string(port) + " " + oid(name)),
                        {.mergeOutput = true, .timeout = std::chrono::seconds(30)})
        .out;
  }
  bool ready() {
    if (!snmpd || !snmpd->started()) return false;
    // The agent counts as ready only once it is started and answers with the channel value it was
    // configured with.
    return get("operChannelID").find("INTEGER: 6") != std::string::npos;
  }

  platform::snmp::Mib mib;
  std::uint16_t port = 0;
  // temp must be declared before dir, and clock before network, because members are initialised in
  // declaration order and each later one uses the earlier.
  kittest::TempDir temp{"kit-snmpd"};
  std::string dir = temp.path().string();
  std::unique_ptr<kittest::Process> snmpd;
  platform::RealClock clock;
  platform::HostNetwork network{clock, platform::HostNetwork::Policy::LoopbackOnly};
  RecordingBoxes boxes;
  std::unique_ptr<CAccessPoint> ap;
};

// Covers the read and write groups against the live agent; VerifyWriteAccess is expected to leave
// operPreambleType changed from its configured 1 to 2.
TEST_F(NetSnmpAgent, ConnectReadAndWriteGroups) {
  ASSERT_TRUE(ap->Connect("127.0.0.1", "secret"));
  EXPECT_EQ(ap->systemDescription(), "Net-SNMP agent (Version 5.9.3)");
  EXPECT_EQ(ap->accessPointAddress(), "127.0.0.1");

  ASSERT_TRUE(ap->VerifyWriteAccess());
  EXPECT_NE(get("operPreambleType").find("INTEGER: 2"), std::string::npos) << get("operPreambleType");

  ApPrivacySettings p;
  ASSERT_TRUE(ap->GetPrivacySettings(p));
  EXPECT_EQ(p.keys, (std::array<std::string, 4>{"0102030405", "1112131415", "2122232425", "3132333435"}));
  EXPECT_EQ(p.defaultKeyId, 2);
  EXPECT_EQ(p.wepMode, 1);

  // 26 hex digits make a 13-byte key, which snmpget prints as space-separated bytes.
  p.keys[0] = "A0A1A2A3A4A5A6A7A8A9AAABAC";
  p.wepMode = 3;
  ASSERT_TRUE(ap->SetPrivacySettings(p));
  EXPECT_NE(get("defaultWEPKey1").find("A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC"), std::string::npos)
      << get("defaultWEPKey1");
  EXPECT_NE(get("privacyWEPEnable").find("INTEGER: 3"), std::string::npos);

  ap->BridgeMode = 4;
  ap->RemoteBridgeBssid = "000a1b2c3d4e";
  ASSERT_TRUE(ap->SetBridgeSettings());
  // Resetting to 0 proves the 4 read next comes from the agent, not from the member; the BSSID
  // comes back upper case with colons.
  ap->BridgeMode = 0;
  ASSERT_TRUE(ap->GetBridgeSettings());
  EXPECT_EQ(ap->BridgeMode, 4);
  EXPECT_EQ(ap->RemoteBridgeBssid, "00:0A:1B:2C:3D:4E");

  ap->MacFilterState = 1;
  EXPECT_TRUE(ap->SetMacFilterState());
  EXPECT_NE(get("AuthorizationMacEnable").find("INTEGER: 1"), std::string::npos);
  // The MAC filter write must not raise any message box.
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;

  ASSERT_TRUE(ap->SetPassword("n3w"));
  EXPECT_EQ(ap->password(), "n3w");
  EXPECT_NE(get("AuthorizedAdminPass").find("STRING: \"n3w\""), std::string::npos)
      << get("AuthorizedAdminPass");
  EXPECT_NE(get("AuthorizedManufactPass").find("STRING: \"n3w\""), std::string::npos);
}

// Restart must write 1 to sysUpload and take at least three wall-clock seconds.
TEST_F(NetSnmpAgent, RestartIsConfirmedAndWaitsThreeCalendarSeconds) {
  ASSERT_TRUE(ap->Connect("127.0.0.1", "secret"));
  const std::int64_t before = clock.wallSeconds();
  ASSERT_TRUE(ap->RestartAccessPoint());
  EXPECT_GE(clock.wallSeconds() - before, 3);
  EXPECT_NE(get("sysUpload").find("INTEGER: 1"), std::string::npos);
}

// A failed configuration read must report kBadAnswer and leave the record at its default value.
TEST_F(NetSnmpAgent, UnknownVariableIsAnErrorAnswer) {
  ASSERT_TRUE(ap->Connect("127.0.0.1", "secret"));
  // The agent serves no configuration variables: the first get is answered with noSuchName.
  ApConfiguration c;
  EXPECT_FALSE(ap->GetConfiguration(c));
  EXPECT_EQ(ap->errorCode(), CAccessPoint::kBadAnswer);
  EXPECT_EQ(c, ApConfiguration{});
}

}  // namespace
}  // namespace manager::test
