/*
 * Turns the arguments after the program name into settings, layered over the environment's
 * defaults. Flags only set booleans. --port and --broadcast each consume the next argument and
 * validate it. The first unknown or invalid argument stops parsing, with its reason left in
 * `error`.
 */
#include "snmp/app/command_line.h"

#include <charconv>

#include "platform/net/datagram.h"

namespace manager {

const char* const kUsage =
    "usage: snmp [--port N] [--broadcast ADDR] [--loopback-only] [--headless] [--help]\n"
    "  --port N          UDP port of the access points (default 161, or $APKIT_SNMP_PORT)\n"
    "  --broadcast ADDR  address of the discovery broadcast (default 255.255.255.255,\n"
    "                    or $APKIT_SNMP_BROADCAST)\n"
    "  --loopback-only   send nowhere but 127.0.0.0/8\n"
    "  --headless        no windows: message boxes go to standard output; the run ends,\n"
    "                    showing the windows' state, when nothing more can happen\n"
    "  --help            this text\n"
    "The MIB file AT76C510.mib is read from the working folder, else from beside the program.\n";

namespace {

// from_chars must consume the whole text, so "80x" fails (p != end), and "-1" and "+5" fail
// because no sign is accepted for an unsigned value. "0" and "70000" fail the range check, and the
// empty string fails as well.
std::optional<std::uint16_t> parsePort(const std::string& text) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || p != end || text.empty() || value < 1 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            const platform::snmp::Settings& defaults, std::string& error) {
  CommandLine cl;
  cl.settings = defaults;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Steps i past the value so the value is not read as a flag. With no argument left it sets an
    // error naming the flag, e.g. "--port needs a value".
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    // Arguments are handled left to right, so a later --port overrides an earlier one. --help does
    // not stop parsing, and a later bad argument still makes the whole parse fail.
    if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--loopback-only") {
      cl.loopbackOnly = true;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--port") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      auto port = parsePort(*v);
      if (!port) {
        error = "--port needs a number from 1 to 65535";
        return std::nullopt;
      }
      cl.settings.agentPort = *port;
    } else if (a == "--broadcast") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      auto address = platform::parseIpv4(*v);
      if (!address) {
        error = "--broadcast needs a dotted IPv4 address";
        return std::nullopt;
      }
      // The address is stored as formatIpv4 writes it back, not as the user typed it.
      cl.settings.broadcastAddress = platform::formatIpv4(*address);
    } else {
      error = "unknown argument";
      return std::nullopt;
    }
  }
  return cl;
}

}  // namespace manager
