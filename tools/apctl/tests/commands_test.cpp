// apctl's commands run in-process against a fleet of simulated access points on the in-memory
// network and virtual time.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>

#include "platform/clock/clock.h"
#include "platform/net/memory_network.h"
#include "platform/snmp/mib.h"
#include "platform/snmp/settings.h"
#include "snmp/access/encodings.h"
#include "snmp/dialogs/mac_text.h"
#include "snmp/dialogs/wep_keys.h"
#include "tools/apctl/apctl.h"
#include "tools/apctl/printing_messages.h"
#include "tools/apsim/agent.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

namespace apctl {
namespace {

// Port shared by the simulated fleet and the manager settings on the in-memory network. No real
// socket is opened.
constexpr std::uint16_t kPort = 16262;

std::string mibPath() {
  return std::string(KIT_SOURCE_DIR) + "/snmp/AT76C510.mib";
}

struct Result {
  int code;
  std::string out;
  std::string err;
};

// Fleet of simulated access points on a MemoryNetwork driven by a VirtualClock. Waits and timeouts
// use virtual time, not wall time. Each run builds a fresh CAccessPoint, while the fleet's state
// lasts across runs in the same test.
class Rig {
 public:
  explicit Rig(int count) {
    mib.load(mibPath());
    variables = std::make_unique<apsim::VariableTable>(mib);
    apsim::FleetOptions options;
    options.port = kPort;
    options.sharedBroadcastSocket = false;
    // After a restart a simulated point stays silent for 2000 virtual ms. Tests advance the clock
    // by 3000 ms before talking to it again.
    options.restartMillis = 2000;
    fleet = std::make_unique<apsim::Fleet>(network, *variables, options);
    for (int i = 0; i < count; ++i)
      fleet->add(0x7F000002u + std::uint32_t(i), apsim::fleetMemberSettings(std::size_t(i)));
  }

  // One apctl run, with a fresh access-point object as a new process would have.
  Result run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    PrintingMessages boxes(err, "apctl");
    manager::AccessPointOptions options;
    options.settings = platform::snmp::Settings::loopback(kPort);
    options.mibPath = mibPath();
    options.applicationTitle = "apctl";
    int code;
    // Does what main does for usage errors. Any other exception escapes and fails the test.
    try {
      const Invocation inv = ParseCommandLine(args);
      manager::CAccessPoint ap(manager::AccessPointServices{network, boxes, nullptr, nullptr}, options);
      code = RunCommand(inv, ap, clock, out, err);
    } catch (const UsageError& e) {
      err << e.what();
      code = kExitUsage;
    }
    return {code, out.str(), err.str()};
  }
  // Addresses fleet member i at 127.0.0.(2+i), with "public" unless a password is given.
  Result on(int i, std::vector<std::string> args, const std::string& password = "public") {
    std::vector<std::string> full = {"-a", "127.0.0." + std::to_string(2 + i), "-p", password};
    full.insert(full.end(), args.begin(), args.end());
    return run(full);
  }
  apsim::ApSettings& settings(int i) { return fleet->accessPoint(std::size_t(i)).settings(); }
  // Total requests seen by the whole fleet. A zero total shows that nothing reached the network.
  std::uint64_t requests() const {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < fleet->size(); ++i) n += fleet->requestsReceived(i);
    return n;
  }

  // Members are built in declaration order, so the clock exists before the network that takes it.
  // The MIB likewise exists before the variable table.
  platform::VirtualClock clock;
  platform::MemoryNetwork network{clock};
  platform::snmp::Mib mib;
  std::unique_ptr<apsim::VariableTable> variables;
  std::unique_ptr<apsim::Fleet> fleet;
};

std::vector<std::uint8_t> bytesOf(const std::string& hex) {
  return manager::BytesFromHexText(hex);
}

TEST(ApctlCommands, DiscoverListsEveryAccessPointOnce) {
  Rig rig(5);
  const Result r = rig.run({"discover"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  // First line is the header; each following line is one access point.
  std::getline(lines, line);
  // rfind with position 0 only matches at the start, so this checks that the header begins with
  // "Name".
  EXPECT_EQ(line.rfind("Name", 0), 0u);
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  ASSERT_EQ(rows.size(), 5u) << r.out;
  for (int i = 0; i < 5; ++i) {
    EXPECT_NE(rows[i].find("AP-0" + std::to_string(i + 1)), std::string::npos) << rows[i];
    EXPECT_NE(rows[i].find("127.0.0." + std::to_string(i + 2)), std::string::npos) << rows[i];
    EXPECT_NE(rows[i].find("00:04:25:10:00:0" + std::to_string(i + 1)), std::string::npos) << rows[i];
  }
  // No --rounds was given, so the default four rounds give exactly four requests per access point.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.fleet->requestsReceived(std::size_t(i)), 4u) << "four rounds";
}

TEST(ApctlCommands, StatusAndShow) {
  Rig rig(2);
  const Result s = rig.on(1, {"status"});
  ASSERT_EQ(s.code, kExitOk) << s.err;
  // Exact text of status for fleet member 1, whose factory settings are AP-02 and WLAN-02.
  EXPECT_EQ(s.out,
            "Name: AP-02\nESSID: WLAN-02\nAssociated Stations: 1\nRegulation Domain: ETSI\n"
            "Firmware Version: 1.4k.2\nWEP: Disable\n");
  const Result show = rig.on(1, {"show"});
  ASSERT_EQ(show.code, kExitOk) << show.err;
  for (const char* line : {"name: AP-02\n", "channel: 2\n", "ip: 192.168.2.11\n", "mask: 255.255.255.0\n",
                           "dhcp: off\n", "mac: 00:04:25:10:00:02\n", "domain: ETSI (48)\n"}) {
    EXPECT_NE(show.out.find(line), std::string::npos) << line << " in\n" << show.out;
  }
}

TEST(ApctlCommands, SetWritesTheFieldsAndRestarts) {
  Rig rig(1);
  // One set command carrying several fields, including an ESSID with a space.
  const Result r = rig.on(0, {"set", "name=Lobby", "essid=Guest Net", "channel=11", "rts=500", "ip=10.1.2.3",
                              "mask=255.255.0.0", "gateway=10.1.0.1", "dhcp=on"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  const apsim::ApSettings& s = rig.settings(0);
  EXPECT_EQ(s.name, "Lobby");
  EXPECT_EQ(s.essid, "Guest Net");
  EXPECT_EQ(s.channel, 11);
  EXPECT_EQ(s.rtsThreshold, 500);
  EXPECT_EQ(s.ipAddress, 0x0A010203u);
  EXPECT_EQ(s.ipMask, 0xFFFF0000u);
  EXPECT_EQ(s.gateway, 0x0A010001u);
  // dhcp=on is stored as 1.
  EXPECT_EQ(s.dhcp, 1);
  // A successful set restarts the access point exactly once.
  EXPECT_EQ(rig.fleet->accessPoint(0).restarts(), 1);
}

TEST(ApctlCommands, UsageErrorsSendNothing) {
  Rig rig(1);
  // Each case is refused by argument checks in apctl before any request is sent; the request total
  // below proves it.
  const std::vector<std::vector<std::string>> bad = {
      {"set", "colour=blue"},
      {"set", "essid="},
      {"set", "ip=0.1.2.3"},
      {"set", "channel=x"},
      {"set", "ip=1.2.3"},
      {"set"},
      {"wep", "64"},
      {"wep", "64", "12345"},
      {"wep", "128", "00"},
      {"wep", "64", "0102030405", "--passphrase", "p"},
      {"wep", "40"},
      {"mac", "add", "00-0A"},
      {"mac", "frob"},
      {"bridge", "p2p"},
      {"bridge", "p2p", "xyz"},
      {"password", ""},
      {"restart", "now"},
      {"fly"},
  };
  for (const auto& args : bad) {
    const Result r = rig.on(0, args);
    EXPECT_EQ(r.code, kExitUsage) << args.front() << " " << (args.size() > 1 ? args[1] : "") << ": " << r.err;
  }
  // No -a address: status cannot run.
  EXPECT_EQ(rig.run({"status"}).code, kExitUsage) << "no address";
  EXPECT_EQ(rig.requests(), 0u);
}

TEST(ApctlCommands, NoConnection) {
  Rig rig(1);
  const platform::Millis start = rig.clock.now();
  const Result silent = rig.run({"-a", "127.0.0.77", "status"});
  EXPECT_EQ(silent.code, kExitNoConnection);
  EXPECT_NEAR(double(rig.clock.now() - start), 10000.0, 50.0);
  // A wrong community gives the same exit code as silence, but the message says why.
  const Result wrong = rig.on(0, {"status"}, "guess");
  EXPECT_EQ(wrong.code, kExitNoConnection);
  EXPECT_NE(wrong.err.find("Input password is not valid."), std::string::npos) << wrong.err;
  EXPECT_NE(wrong.err.find("password rejected"), std::string::npos) << wrong.err;
}

TEST(ApctlCommands, WepModes) {
  Rig rig(1);
  const Result p64 = rig.on(0, {"wep", "64", "--passphrase", "secret words", "--key-id", "2"});
  ASSERT_EQ(p64.code, kExitOk) << p64.err;
  manager::WepKeyTexts expected = {"0000000000", "0000000000", "0000000000", "0000000000"};
  // The expected keys come from the library's own generator, starting from four all-zero key
  // texts.
  manager::GenerateWep64Keys("secret words", expected);
  const apsim::ApSettings& s = rig.settings(0);
  // After this write, mode 1 with four keys from the passphrase and default key 2.
  EXPECT_EQ(s.wepMode, 1);
  EXPECT_EQ(s.defaultKeyId, 2);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s.wepKeys[k], bytesOf(expected[k])) << k;
  // A WEP write restarts the point once.
  EXPECT_EQ(rig.fleet->accessPoint(0).restarts(), 1);

  // "wep" with no arguments only shows the mode and the default key.
  const Result shown = rig.on(0, {"wep"});
  ASSERT_EQ(shown.code, kExitOk);
  EXPECT_NE(shown.out.find("mode: 64 Bits\ndefault key: 2\n"), std::string::npos) << shown.out;

  const Result m128 = rig.on(0, {"wep", "128", "0102030405060708090a0b0c0d"});
  ASSERT_EQ(m128.code, kExitOk) << m128.err;
  EXPECT_EQ(s.wepMode, 3);
  // A key given directly as hex becomes key 1 and the default key.
  EXPECT_EQ(s.defaultKeyId, 1);
  EXPECT_EQ(s.wepKeys[0], bytesOf("0102030405060708090a0b0c0d"));

  const Result p128 = rig.on(0, {"wep", "128", "--passphrase", "another"});
  ASSERT_EQ(p128.code, kExitOk) << p128.err;
  // A 128-bit passphrase is stored as the key derived from it.
  EXPECT_EQ(s.wepKeys[0], bytesOf(manager::Wep128KeyFromPassphrase("another")));

  const Result off = rig.on(0, {"wep", "off"});
  ASSERT_EQ(off.code, kExitOk) << off.err;
  // "off" stores mode 2 and resets all four keys to five zero bytes.
  EXPECT_EQ(s.wepMode, 2);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s.wepKeys[k], std::vector<std::uint8_t>(5, 0));
}

TEST(ApctlCommands, MacTable) {
  Rig rig(1);
  // The same address format written two ways, with no separators and with dashes.
  ASSERT_EQ(rig.on(0, {"mac", "add", "000a1b2c3d4e", "00-0A-1B-2C-3D-01"}).code, kExitOk);
  const apsim::ApSettings& s = rig.settings(0);
  ASSERT_EQ(s.macTable.size(), 2u);
  EXPECT_EQ(s.macTable[0], (apsim::Mac{0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E}));

  const kittest::TempDir dir("kit-apctl");
  const std::string file = (dir / "stations.txt").string();
  // Three lines; 000a1b2c3d4e is already in the table, so two are added and the table holds four.
  std::ofstream(file) << "ffeeddccbbaa\n000a1b2c3d4e\n0000000000ff\n";
  const Result imp = rig.on(0, {"mac", "import", file});
  ASSERT_EQ(imp.code, kExitOk) << imp.err;
  EXPECT_NE(imp.out.find("2 added, 4 in the table"), std::string::npos) << imp.out;

  const Result list = rig.on(0, {"mac", "list"});
  ASSERT_EQ(list.code, kExitOk) << list.err;
  // The list is sorted by address and numbered from 1, in upper-case dash notation, after the
  // filter state.
  EXPECT_EQ(list.out,
            "filter: disabled (2)\n1  00-00-00-00-00-FF\n2  00-0A-1B-2C-3D-01\n3  00-0A-1B-2C-3D-4E\n"
            "4  FF-EE-DD-CC-BB-AA\n");

  ASSERT_EQ(rig.on(0, {"mac", "enable"}).code, kExitOk);
  EXPECT_EQ(s.macFilter, 1);
  ASSERT_EQ(rig.on(0, {"mac", "clear"}).code, kExitOk);
  EXPECT_TRUE(s.macTable.empty());
  // An import file that cannot be opened is a usage error.
  EXPECT_EQ(rig.on(0, {"mac", "import", "/nonexistent/list"}).code, kExitUsage);
}

TEST(ApctlCommands, BridgePasswordRestartDefaults) {
  Rig rig(1);
  // Point-to-point bridging with a colon-separated remote address stores mode 4.
  ASSERT_EQ(rig.on(0, {"bridge", "p2p", "00:0a:1b:2c:3d:4e"}).code, kExitOk);
  const apsim::ApSettings& s = rig.settings(0);
  EXPECT_EQ(s.bridgeMode, 4);
  EXPECT_EQ(s.remoteBridge, (apsim::Mac{0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E}));
  const Result shown = rig.on(0, {"bridge"});
  EXPECT_NE(shown.out.find("remote: 00:0A:1B:2C:3D:4E"), std::string::npos) << shown.out;
  const Result toAp = rig.on(0, {"bridge", "ap"});
  ASSERT_EQ(toAp.code, kExitOk) << toAp.err;
  EXPECT_EQ(s.bridgeMode, 2);
  // Switching back to ap mode stores mode 2 and keeps the remote address.
  EXPECT_EQ(s.remoteBridge, (apsim::Mac{0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E})) << "the remote address is kept";
  EXPECT_EQ(rig.fleet->accessPoint(0).restarts(), 0) << "no restart after a bridge write";

  ASSERT_EQ(rig.on(0, {"password", "n3w"}).code, kExitOk);
  EXPECT_EQ(s.password, "n3w");
  // After the password change the default "public" no longer works, but the new one does.
  EXPECT_EQ(rig.on(0, {"status"}).code, kExitNoConnection);
  EXPECT_EQ(rig.on(0, {"status"}, "n3w").code, kExitOk);

  ASSERT_EQ(rig.on(0, {"restart"}, "n3w").code, kExitOk);
  EXPECT_EQ(rig.fleet->accessPoint(0).restarts(), 1);
  // Moves the clock past the 2000 ms restart silence, so the point answers again.
  rig.clock.advance(3000);
  ASSERT_EQ(rig.on(0, {"set", "name=Changed"}, "n3w").code, kExitOk);
  rig.clock.advance(3000);
  // "defaults" brings back the factory name and password and counts one defaults load.
  ASSERT_EQ(rig.on(0, {"defaults"}, "n3w").code, kExitOk);
  EXPECT_EQ(rig.fleet->accessPoint(0).defaultsLoaded(), 1);
  EXPECT_EQ(s.name, "AP-01");
  EXPECT_EQ(s.password, "public");
}

TEST(ApctlCommands, HelpAndNoCommand) {
  Rig rig(0);
  const Result help = rig.run({"--help"});
  EXPECT_EQ(help.code, kExitOk);
  EXPECT_NE(help.out.find("usage: apctl"), std::string::npos);
  // No arguments at all is a usage error.
  EXPECT_EQ(rig.run({}).code, kExitUsage);
}

// No byte that reaches the terminal may start an escape sequence or break the line: text from
// the access point is shown with its control characters escaped.
bool hasControlBytes(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\t') continue;  // apctl's own line ends and columns
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

TEST(ApctlCommands, AccessPointTextIsPrintedWithControlCharactersEscaped) {
  Rig rig(1);
  // Name, ESSID and firmware carry escape sequences, a carriage return and 0x9B.
  rig.settings(0).name = "AP\x1B]0;owned\x07";
  rig.settings(0).essid = std::string("W\x1B[2J\rLAN\x9B") + "1m";
  rig.settings(0).firmware = "1.4k\x1B[31m";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"discover"}, std::vector<std::string>{"-a", "127.0.0.2", "status"},
        std::vector<std::string>{"-a", "127.0.0.2", "show"}}) {
    const Result r = rig.run(args);
    ASSERT_EQ(r.code, kExitOk) << args.back() << ": " << r.err;
    EXPECT_FALSE(hasControlBytes(r.out)) << args.back() << ":\n" << r.out;
    EXPECT_FALSE(hasControlBytes(r.err)) << args.back() << ":\n" << r.err;
    // Escaped bytes show as \xHH, so the sequence stays readable but inert.
    EXPECT_NE(r.out.find("AP\\x1B]0;owned\\x07"), std::string::npos) << args.back() << ":\n" << r.out;
  }
  const Result show = rig.run({"-a", "127.0.0.2", "show"});
  // Access-point text is code page 1252, where 0x9B is a printable quotation mark.
  EXPECT_NE(show.out.find("essid: W\\x1B[2J\\x0DLAN\xE2\x80\xBA"
                          "1m\n"),
            std::string::npos)
      << show.out;
}

// Fixture that writes import files into a temporary folder that lasts for one test.
class MacImportFiles : public ::testing::Test {
 public:
  std::string file(const std::string& name, const std::string& content) {
    const std::string path = (dir_ / name).string();
    kittest::writeFile(path, content);
    return path;
  }
  kittest::TempDir dir_{"kit-apctl"};
};

// One refused import: a label, a function that makes the path inside the running fixture, and the
// text the error must contain.
struct BadImport {
  const char* what;
  std::function<std::string(MacImportFiles&)> path;
  const char* says;
};
// Makes gtest print a case by its label instead of its raw bytes.
void PrintTo(const BadImport& b, std::ostream* os) {
  *os << b.what;
}

class MacImportRefuses : public MacImportFiles, public ::testing::WithParamInterface<BadImport> {};

TEST_P(MacImportRefuses, WithABoundedEscapedMessageAndNothingWritten) {
  Rig rig(1);
  // The path is built per instance, because the fixture's folder exists only while the test runs.
  const std::string path = GetParam().path(*this);
  const Result r = rig.on(0, {"mac", "import", path});
  EXPECT_EQ(r.code, kExitUsage) << r.out << r.err;
  EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
  // The message may quote input but must not repeat a large file.
  EXPECT_LT(r.err.size(), 300u) << "the message repeats no large input";
  EXPECT_FALSE(hasControlBytes(r.err)) << r.err;
  EXPECT_EQ(r.out.find("nothing new"), std::string::npos);
  // A refused import writes nothing to the table.
  EXPECT_TRUE(rig.settings(0).macTable.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacImportRefuses,
    ::testing::Values(
        BadImport{"folder", [](MacImportFiles& f) { return f.dir_.path().string(); }, "is a folder"},
        BadImport{"device", [](MacImportFiles&) { return std::string("/dev/zero"); },
                  "is not a regular file"},
        BadImport{"one huge line",
                  [](MacImportFiles& f) { return f.file("huge", std::string(1 << 20, 'a')); },
                  "\"aaaaaaaaaaaaaaaaaaaa...\") is not 12 characters long"},
        BadImport{"too large a list",
                  [](MacImportFiles& f) {
                    std::string list;
                    while (list.size() <= manager::kMaxMacListBytes) list += "000a1b2c3d01\n";
                    return f.file("long", list);
                  },
                  "larger than 1 MiB"},
        BadImport{"terminal escapes",
                  [](MacImportFiles& f) { return f.file("esc", std::string("\x1B]0;x\x07\0yz\n", 10)); },
                  "(\"\\x1B]0;x\\x07\\x00yz\")"},
        BadImport{"missing", [](MacImportFiles& f) { return (f.dir_ / "none").string(); }, "cannot open"}),
    [](const auto& testInfo) {
      // Test names may hold only letters and digits, so other characters become underscores.
      std::string name;
      for (const char c : std::string(testInfo.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

struct PasswordSource {
  std::vector<std::string> args;
  const char* environment;
  std::optional<std::string> typed;
  const char* expected;
  bool asked;
};

TEST(ApctlPassword, CommandLineThenEnvironmentThenPromptThenPublic) {
  // Order: -p, then the environment variable, then the prompt, then "public". An empty typed line
  // or no terminal gives "public". An environment variable set but empty is used as given, and the
  // prompt is skipped.
  const PasswordSource cases[] = {
      {{"-p", "given", "status"}, "env", std::string("typed"), "given", false},
      {{"status"}, "env", std::string("typed"), "env", false},
      {{"status"}, nullptr, std::string("typed"), "typed", true},
      {{"status"}, nullptr, std::string(""), "public", true},
      {{"status"}, nullptr, std::nullopt, "public", true},
      {{"status"}, "", std::string("typed"), "", false},
  };
  for (const PasswordSource& k : cases) {
    Invocation inv = ParseCommandLine(k.args);
    bool asked = false;
    ResolvePassword(inv, k.environment, [&] {
      asked = true;
      return k.typed;
    });
    EXPECT_EQ(inv.password, k.expected)
        << k.args.front() << " " << (k.environment ? k.environment : "(none)");
    EXPECT_EQ(asked, k.asked) << k.args.front();
  }
}

TEST(ApctlPassword, HelpNamesTheWaysToGiveIt) {
  // The help text must name the environment variable and say that typing is not echoed.
  const std::string usage = kUsage;
  EXPECT_NE(usage.find("APCTL_PASSWORD"), std::string::npos);
  EXPECT_NE(usage.find("not echoed"), std::string::npos);
  EXPECT_EQ(std::string(kPasswordVariable), "APCTL_PASSWORD");
}

}  // namespace
}  // namespace apctl
