// The manager's command line: the port and broadcast reach the SNMP settings, bad values are
// refused with a reason.
#include "snmp/app/command_line.h"

#include <gtest/gtest.h>

namespace manager {
namespace {

// One table row: the arguments, whether they parse and, for accepted rows only, the expected port,
// broadcast and three flags.
struct Case {
  std::vector<std::string> args;
  bool ok;
  std::uint16_t port;
  std::string broadcast;
  bool headless;
  bool help;
  bool loopbackOnly;
};

TEST(ManagerCommandLine, ArgumentsOverTheEnvironmentsSettings) {
  platform::snmp::Settings defaults;
  defaults.agentPort = 2161;  // as APKIT_SNMP_PORT would give
  defaults.broadcastAddress = "127.255.255.255";
  // Refused: a port of 0, above 65535, with trailing text, negative, empty or missing; a broadcast
  // of three parts, with a part of 256 or missing; an unknown option; a bare word.
  const Case cases[] = {
      {{}, true, 2161, "127.255.255.255", false, false, false},
      {{"--port", "16161"}, true, 16161, "127.255.255.255", false, false, false},
      {{"--broadcast", "127.0.0.255", "--headless"}, true, 2161, "127.0.0.255", true, false, false},
      {{"--port", "1", "--broadcast", "127.255.255.255", "--loopback-only"},
       true,
       1,
       "127.255.255.255",
       false,
       false,
       true},
      {{"--help"}, true, 2161, "127.255.255.255", false, true, false},
      {{"--port", "65535"}, true, 65535, "127.255.255.255", false, false, false},
      {{"--port", "0"}, false},
      {{"--port", "65536"}, false},
      {{"--port", "16161x"}, false},
      {{"--port", "-5"}, false},
      {{"--port", ""}, false},
      {{"--port"}, false},
      {{"--broadcast", "127.255.255"}, false},
      {{"--broadcast", "127.255.255.256"}, false},
      {{"--broadcast"}, false},
      {{"--verbose"}, false},
      {{"127.0.0.2"}, false},
  };
  for (const auto& c : cases) {
    std::string joined;
    // The joined arguments, e.g. "--port 0 ", label every failure message.
    for (const auto& a : c.args) joined += a + " ";
    std::string error;
    auto cl = ParseCommandLine(c.args, defaults, error);
    // A wrong parse result stops the test here, since the later field checks would be meaningless.
    ASSERT_EQ(cl.has_value(), c.ok) << joined << error;
    if (!c.ok) {
      // Every refusal must give a reason.
      EXPECT_FALSE(error.empty()) << joined;
      continue;
    }
    // Options not given keep the defaults, e.g. --headless alone leaves port 2161.
    EXPECT_EQ(cl->settings.agentPort, c.port) << joined;
    EXPECT_EQ(cl->settings.broadcastAddress, c.broadcast) << joined;
    EXPECT_EQ(cl->headless, c.headless) << joined;
    EXPECT_EQ(cl->help, c.help) << joined;
    EXPECT_EQ(cl->loopbackOnly, c.loopbackOnly) << joined;
  }
}

}  // namespace
}  // namespace manager
