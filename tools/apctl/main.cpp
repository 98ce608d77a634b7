// apctl: the command line of the access-point manager.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/net/host_network.h"
#include "platform/snmp/settings.h"
#include "platform/text/printable.h"
#include "snmp/access/access_point.h"
#include "tools/apctl/apctl.h"
#include "tools/apctl/password_prompt.h"
#include "tools/apctl/printing_messages.h"

namespace {

// --mib, else $APKIT_MIB, else AT76C510.mib in the working folder, beside the program, or in
// the kit's source tree.
std::string findMib(const std::string& given) {
  // An explicit --mib path is returned without checking that the file exists.
  if (!given.empty()) return given;
  if (const char* env = std::getenv("APKIT_MIB")) return env;
  if (std::filesystem::exists("AT76C510.mib")) return "AT76C510.mib";
  std::error_code ec;
  // Uses the error_code overload, so a missing /proc gives an error code instead of an exception,
  // and the search moves on.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && std::filesystem::exists(exe.parent_path() / "AT76C510.mib"))
    return (exe.parent_path() / "AT76C510.mib").string();
  // KIT_SOURCE_DIR is joined to the literal at compile time. This last fallback is returned
  // without checking that it exists.
  return KIT_SOURCE_DIR "/snmp/AT76C510.mib";
}

}  // namespace

int main(int argc, char** argv) {
  apctl::Invocation inv;
  try {
    // argv[0] is left out. Bad options throw UsageError before any network object exists.
    inv = apctl::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const apctl::UsageError& e) {
    // The message can repeat argument text, so control characters are escaped before it reaches
    // the terminal.
    std::cerr << "apctl: " << platform::EscapeControlCharacters(e.what()) << '\n';
    return apctl::kExitUsage;
  }
  if (inv.help) {
    std::cout << apctl::kUsage;
    return apctl::kExitOk;
  }
  if (inv.words.empty()) {
    std::cerr << "apctl: no command given (see --help)\n";
    return apctl::kExitUsage;
  }

  // Only commands aimed at one address need a password; discover is sent by broadcast. The prompt
  // lambda runs only if ResolvePassword asks for it. Tests show the order: command line, then
  // environment, then prompt, then "public".
  if (inv.words.front() != "discover" && !inv.address.empty()) {
    apctl::ResolvePassword(inv, std::getenv(apctl::kPasswordVariable),
                           [&inv] { return apctl::PromptWithoutEcho("Password for " + inv.address + ": "); });
  }

  // Environment settings come first; --port and --broadcast then override them one field at a
  // time.
  platform::snmp::Settings settings = platform::snmp::Settings::fromEnvironment();
  if (inv.port) settings.agentPort = *inv.port;
  if (inv.broadcast) settings.broadcastAddress = *inv.broadcast;

  try {
    platform::RealClock clock;
    // LoopbackOnly makes the network layer refuse any address outside loopback before a packet is
    // sent.
    platform::HostNetwork network(clock, inv.loopbackOnly ? platform::HostNetwork::Policy::LoopbackOnly
                                                          : platform::HostNetwork::Policy::Any);
    // Message boxes from the access layer become lines on standard error. A question is answered
    // on its own, with no user input.
    apctl::PrintingMessages boxes(std::cerr, "apctl");
    manager::AccessPointOptions options;
    options.settings = settings;
    options.mibPath = findMib(inv.mibPath);
    options.applicationTitle = "apctl";
    manager::CAccessPoint ap(manager::AccessPointServices{network, boxes, nullptr, nullptr}, options);
    // The command's result code becomes the exit status. Output is flushed before that status is
    // returned.
    const int code = apctl::RunCommand(inv, ap, clock, std::cout, std::cerr);
    std::cout.flush();
    return code;
  } catch (const std::exception& e) {
    std::cerr << "apctl: " << platform::EscapeControlCharacters(e.what()) << '\n';
    return apctl::kExitFailed;
  }
}
