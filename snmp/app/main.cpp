// The manager's program entry on this host: the command line, the window system (Qt, or
// headless), the network, then the application object.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>

#include "platform/clock/clock.h"
#include "platform/net/host_network.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "snmp/app/ap_manager_app.h"
#include "snmp/app/command_line.h"
#include "snmp/app/config_opener.h"
#ifdef KIT_HAVE_QT
#include "platform/ui/qt/qt_backend.h"
#endif

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {

constexpr const char* kMibName = "AT76C510.mib";

// Reads the program's real path from /proc/self/exe; only if that link cannot be read is argv[0]
// made absolute against the working folder instead.
fs::path programFolder(const char* argv0) {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) p = fs::absolute(argv0, ec);
  return p.parent_path();
}

// The MIB in the working folder, else the one beside the program.
std::string findMib(const fs::path& programDir) {
  std::error_code ec;
  // A copy in the working folder wins and comes back as the bare relative name; when neither file
  // exists the bare name is returned too, so the path is never empty.
  if (fs::is_regular_file(kMibName, ec)) return kMibName;
  if (fs::is_regular_file(programDir / kMibName, ec)) return (programDir / kMibName).string();
  return kMibName;
}

// Qt is used only when built in and headless was not asked for; every other case gets the headless
// backend, its responder set non-strict and logging to standard output.
std::unique_ptr<Backend> makeBackend(bool headless, platform::Clock& clock, int& argc, char** argv) {
#ifdef KIT_HAVE_QT
  if (!headless) return std::make_unique<QtBackend>(argc, argv);
#else
  (void)argc;
  (void)argv;
  if (!headless) std::cerr << "snmp: built without windows; running headless\n";
#endif
  auto h = std::make_unique<HeadlessBackend>(clock);
  h->responder().setStrict(false);
  h->responder().setLog(&std::cout);
  return h;
}

}  // namespace

// Exit codes: 2 for a refused command line (reason and usage on standard error), 0 for --help, the
// InitInstance result for a normal run, 0 when a headless loop stalls, 1 for any other exception.
int main(int argc, char** argv) {
  std::string error;
  // argv[0] is left out; the environment's SNMP settings are the defaults that the arguments
  // override.
  auto cl = manager::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                      platform::snmp::Settings::fromEnvironment(), error);
  if (!cl) {
    std::cerr << "snmp: " << error << '\n' << manager::kUsage;
    return 2;
  }
  if (cl->help) {
    std::cout << manager::kUsage;
    return 0;
  }
  try {
    const fs::path programDir = programFolder(argv[0]);
    platform::RealClock clock;
    // The backend is made before the Application that runs on it; the one real clock is shared by
    // both and by the network.
    auto backend = makeBackend(cl->headless, clock, argc, argv);
    Application app(*backend, clock);
    app.resources().setFolder(programDir / "res");
    // --loopback-only restricts the host network to loopback; otherwise any policy applies.
    platform::HostNetwork network(clock, cl->loopbackOnly ? platform::HostNetwork::Policy::LoopbackOnly
                                                          : platform::HostNetwork::Policy::Any);
    manager::AccessPointOptions options;
    options.settings = cl->settings;
    options.mibPath = findMib(programDir);
    options.applicationTitle = "snmp";
    // OpenConfigDialog is handed in as the function that opens the configuration dialog.
    manager::CApManagerApp program(app, network, options, manager::OpenConfigDialog);
    return program.InitInstance();
  } catch (const LoopStalled& e) {
    // Headless, nobody can act any more: the run is over; what the windows showed goes out.
    std::cout << e.what() << '\n';
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "snmp: " << e.what() << '\n';
    return 1;
  }
}
