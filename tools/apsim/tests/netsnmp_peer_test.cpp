// net-snmp's own command-line tools against the apsim program.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/apsim/tests/apsim_process.h"
#include "tools/apsim/tests/fleet_fixture.h"

namespace apsim::testing {
namespace {

class NetSnmpPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kittest::findTool("snmpget")) GTEST_SKIP() << "net-snmp tools are not installed";
    apsim_ = std::make_unique<ApsimProcess>(
        std::vector<std::string>{"--first", "127.0.0.9", "--port", std::to_string(port_), "--duration", "60",
                                 "--restart-ms", "500", "--mib", KIT_SOURCE_DIR "/snmp/AT76C510.mib"});
    ASSERT_TRUE(apsim_->ready()) << apsim_->output();
  }
  // Scalar instances: the MIB name translated to its numeric identifier, plus the ".0" suffix.
  std::string oid(const std::string& name) { return kitMib().translate(name) + ".0"; }
  // SNMPv1, no retries, a 2 s timeout, and numeric identifiers in the output, so checks can search
  // for the text oid() returns.
  std::string tool(const std::string& command, const std::string& community, const std::string& rest) {
    return runCapture(kittest::words(command + " -v1 -r0 -t2 -On -c " + community +
                                     " 127.0.0.9:" + std::to_string(port_) + " " + rest));
  }

  std::uint16_t port_ = testPort(2);
  std::unique_ptr<ApsimProcess> apsim_;
};

TEST_F(NetSnmpPeer, SnmpgetReadsTheSimulatedVariables) {
  // The values searched for below are the simulator's starting values.
  std::string out =
      tool("snmpget", "public", oid("sysDescr") + " " + oid("operChannelID") + " " + oid("operIPAddress"));
  EXPECT_NE(out.find("STRING: \"AT76C510 Wireless Access Point (Version 1.4k.2)\""), std::string::npos)
      << out;
  // With -On the line begins with the numeric identifier, so this pins the value 1 to
  // operChannelID and not to just any integer.
  EXPECT_NE(out.find(oid("operChannelID") + " = INTEGER: 1"), std::string::npos) << out;
  EXPECT_NE(out.find("IpAddress: 192.168.2.10"), std::string::npos) << out;
}

TEST_F(NetSnmpPeer, SnmpsetWritesAndTheValueReadsBack) {
  // Two variables in one set: "s" sends a string, "i" an integer.
  std::string out =
      tool("snmpset", "public", oid("operAccessPointName") + " s Lab-AP " + oid("operChannelID") + " i 11");
  // The name comes back as the devices hold it: NUL-padded to 32 bytes, which net-snmp shows
  // in hexadecimal.
  const std::string padded = "Hex-STRING: 4C 61 62 2D 41 50 00 00 00 00 00 00 00 00 00 00";
  EXPECT_NE(out.find(padded), std::string::npos) << out;
  // A separate get shows both writes were kept, not only echoed in the set's response.
  out = tool("snmpget", "public", oid("operAccessPointName") + " " + oid("operChannelID"));
  EXPECT_NE(out.find(padded), std::string::npos) << out;
  EXPECT_NE(out.find("INTEGER: 11"), std::string::npos) << out;
}

TEST_F(NetSnmpPeer, WrongCommunityGetsErrorStatus16) {
  for (const char* command : {"snmpget", "snmpset"}) {
    // snmpset needs a type and a value after the identifier; snmpget takes the identifier alone.
    std::string rest = oid("operChannelID") + (std::string(command) == "snmpset" ? " i 3" : "");
    std::string out = tool(command, "wrong", rest);
    EXPECT_NE(out.find("authorizationError"), std::string::npos) << command << ": " << out;
  }
}

TEST_F(NetSnmpPeer, RestartMakesTheAccessPointSilentForAWhile) {
  // The set is still answered before the access point goes silent, so the response carries the
  // value written.
  std::string out = tool("snmpset", "public", oid("sysReset") + " i 1");
  EXPECT_NE(out.find("INTEGER: 1"), std::string::npos) << out;
  // A 0.2 s timeout keeps this get well inside the 500 ms restart window.
  out = runCapture(kittest::words("snmpget -v1 -r0 -t0.2 -On -c public 127.0.0.9:" + std::to_string(port_) +
                                  " " + oid("operChannelID")));
  EXPECT_NE(out.find("Timeout"), std::string::npos) << out;
  ::usleep(600 * 1000);
  // After a 600 ms wait, past the 500 ms --restart-ms, the access point must answer again.
  out = tool("snmpget", "public", oid("operChannelID"));
  EXPECT_NE(out.find("INTEGER:"), std::string::npos) << out;
}

// snmpwalk of the whole enterprise subtree lists every readable variable once, in identifier
// order, and ends by itself at the noSuchName after the last.
TEST_F(NetSnmpPeer, SnmpwalkOfTheEnterpriseSubtreeListsEveryVariableAndEnds) {
  // run is used instead of runCapture to get the exit code. The 30 s limit bounds a walk that
  // never ends, and merged output lets the Timeout check see error text too.
  const kittest::ProcessResult walk =
      kittest::run(kittest::words("snmpwalk -v1 -r0 -t2 -On -c public 127.0.0.9:" + std::to_string(port_) +
                                  " 1.3.6.1.4.1.410"),
                   {.mergeOutput = true, .timeout = std::chrono::seconds(30)});
  const std::string& out = walk.out;
  EXPECT_EQ(walk.exitCode, 0) << out;
  EXPECT_EQ(out.find("Timeout"), std::string::npos) << out;
  std::vector<std::string> expected;
  // Expected are the variables a walk can return. Write-only ones are skipped, as
  // VariableTable::next skips them, and sysDescr is left out as well.
  for (const VariableSpec& v : variableSpecs()) {
    if (v.access == Access::WriteOnly || v.name == "sysDescr") continue;
    expected.push_back(v.name);
  }
  // Sorted by parsed identifier, because the walk runs in identifier order, which differs from
  // dotted-text order: "10" sorts before "9" as text.
  std::sort(expected.begin(), expected.end(), [this](const std::string& a, const std::string& b) {
    return *ber::parseOid(oid(a)) < *ber::parseOid(oid(b));
  });
  std::size_t at = 0;
  for (const std::string& name : expected) {
    // -On prints identifiers with a leading dot, and the trailing " = " keeps one identifier from
    // matching the start of a longer one.
    const std::string line = "." + oid(name) + " = ";
    const std::size_t found = out.find(line);
    ASSERT_NE(found, std::string::npos) << name << " missing from:\n" << out;
    // at is where the previous name was found, so each name must appear at or after it.
    EXPECT_GE(found, at) << name << " out of order";
    // Searching again from one past the match finds any second listing.
    EXPECT_EQ(out.find(line, found + 1), std::string::npos) << name << " listed twice";
    at = found;
  }
  EXPECT_NE(out.find("Hex-STRING: 41 50 2D 30 31 00"), std::string::npos) << "the padded name AP-01:\n"
                                                                          << out;
  // net-snmp prints this once the walk passes the last variable, showing it ended on its own
  // rather than by timeout.
  EXPECT_NE(out.find("End of MIB"), std::string::npos) << out;
}

}  // namespace
}  // namespace apsim::testing
