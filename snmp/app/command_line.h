// The manager's command line on this host.
//
//   snmp [--port N] [--broadcast ADDR] [--loopback-only] [--headless] [--help]
//
//   --port N          the UDP port the access points answer on (default 161, or APKIT_SNMP_PORT).
//   --broadcast ADDR  where discovery requests go (default 255.255.255.255, or
//                     APKIT_SNMP_BROADCAST); tests and demos give 127.255.255.255.
//   --loopback-only   refuse to send anywhere but 127.0.0.0/8 (tests, demos).
//   --headless        no windows: message boxes are written to standard output and answered with
//                     their first button, dialogs run by themselves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/snmp/settings.h"

namespace manager {

struct CommandLine {
  platform::snmp::Settings settings;
  bool loopbackOnly = false;
  bool headless = false;
  bool help = false;
};

// Parses the arguments after the program name over `defaults` (the environment's settings);
// nothing, with the reason in `error`, when they are not understood.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            const platform::snmp::Settings& defaults, std::string& error);
extern const char* const kUsage;

}  // namespace manager
