// Access points on loopback, measured: one get through our stack against net-snmp's snmpget, and
// a discovery broadcast answered by a fleet of 200 simulated access points.
//
//   fleet_bench [--gets N] [--peer-gets N]
// Starts the apsim program (200 access points on 127.0.0.2 ...) for the length of the run.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/net/host_network.h"
#include "platform/snmp/manager.h"
#include "platform/snmp/mib.h"
#include "snmp/access/access_point.h"
#include "tools/apsim/tests/apsim_process.h"
#include "tools/testing/process.h"

namespace {

using Seconds = std::chrono::duration<double>;
// The steady clock keeps measured durations free of wall-clock adjustments.
auto now() {
  return std::chrono::steady_clock::now();
}

// Prints each message to stderr and answers Ok, so the access point code never waits for a user.
class PrintedMessages : public platform::MessageBoxService {
 public:
  platform::MessageResult messageBox(const std::string& text, const std::string& caption,
                                     platform::MessageButtons, platform::MessageIcon) override {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return platform::MessageResult::Ok;
  }
};

// Counts every answer to one broadcast and when the last one came.
class AnswerClock : public platform::snmp::ManagerEvents {
 public:
  explicit AnswerClock(std::chrono::steady_clock::time_point start) : start_(start) {}
  // Only answer events count; `last` is the seconds from the broadcast's start to the latest
  // answer.
  void managerEvent(int event, int) override {
    if (event != platform::snmp::kEventAnswer) return;
    ++answers;
    last = Seconds(now() - start_).count();
  }
  int answers = 0;
  double last = 0;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

int main(int argc, char** argv) {
  int gets = 500, peerGets = 100;
  // Arguments are read as flag/value pairs; unknown flags are skipped along with their value, and
  // a final flag without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--gets") gets = std::atoi(argv[i + 1]);
    if (a == "--peer-gets") peerGets = std::atoi(argv[i + 1]);
  }
  const std::string mib = KIT_SOURCE_DIR "/snmp/AT76C510.mib";
  // A port between 30000 and 49999 derived from the process id, so that runs at the same time are
  // unlikely to share a port.
  const std::uint16_t port = static_cast<std::uint16_t>(30000 + ::getpid() % 20000);
  const int fleetSize = 200;
  // The duration of 600 s keeps apsim serving for the whole run.
  apsim::testing::ApsimProcess apsim({"--count", std::to_string(fleetSize), "--port", std::to_string(port),
                                      "--duration", "600", "--mib", mib});
  if (!apsim.ready()) {
    std::fprintf(stderr, "fleet_bench: cannot start apsim\n");
    return 1;
  }

  platform::RealClock clock;
  // LoopbackOnly keeps the manager's traffic on the loopback interface, where apsim listens.
  platform::HostNetwork network(clock, platform::HostNetwork::Policy::LoopbackOnly);
  PrintedMessages messages;
  manager::AccessPointOptions options;
  options.settings = platform::snmp::Settings::loopback(port);
  options.mibPath = mib;
  manager::CAccessPoint ap({network, messages}, options);

  // One get round trip: Connect is one get of sysDescr and operChannelID.
  auto t0 = now();
  int ok = 0;
  for (int i = 0; i < gets; ++i) ok += ap.Connect("127.0.0.2", "public") ? 1 : 0;
  // Mean seconds per Connect, including the ones that failed.
  double ours = Seconds(now() - t0).count() / gets;

  platform::snmp::Mib names;
  names.load(mib);
  // SNMPv1, no retries and a 2 s timeout, asking for the same two variables Connect reads, their
  // names translated through the MIB.
  const std::vector<std::string> snmpget = {"snmpget",
                                            "-v1",
                                            "-r0",
                                            "-t2",
                                            "-c",
                                            "public",
                                            "127.0.0.2:" + std::to_string(port),
                                            names.translate("sysDescr") + ".0",
                                            names.translate("operChannelID") + ".0"};
  auto t1 = now();
  int peerOk = 0;
  for (int i = 0; i < peerGets; ++i)
    peerOk += kittest::run(snmpget, {.outputFile = "/dev/null"}).exitCode == 0 ? 1 : 0;
  double peer = Seconds(now() - t1).count() / peerGets;

  std::printf("get round trip (sysDescr + operChannelID) against apsim on loopback\n");
  std::printf("  ours (CAccessPoint::Connect)   %8.1f us per get  (%d of %d answered)\n", ours * 1e6, ok,
              gets);
  std::printf("  snmpget, one process per get   %8.1f us per get  (%d of %d answered)\n", peer * 1e6, peerOk,
              peerGets);
  std::printf("  ratio snmpget / ours           %8.1f\n", peer / ours);

  // Discovery: every answer to one broadcast, through the control.
  {
    // The block bounds this manager's lifetime, so it is gone before FindAccessPoints runs.
    platform::snmp::Manager manager(network, platform::snmp::Settings::loopback(port));
    manager.open(0, "");
    auto start = now();
    AnswerClock answers(start);
    manager.setEvents(&answers);
    manager.setRemoteHost("255.255.255.255");
    manager.setRemotePort(161);
    manager.setTimeout(1000);
    auto& message = manager.message();
    message.setType(platform::snmp::MessageType::GetRequest);
    message.setRequestId(1);
    // The three variables a discovery broadcast reads, which apsim answers for any community.
    for (const char* name : {"sysDescr", "operEthernetAddress", "operAccessPointName"}) {
      platform::snmp::Variable v;
      v.setIdentifier(names.translate(name) + ".0");
      message.variables().add(v);
    }
    manager.send();
    std::printf("discovery broadcast to %d simulated access points\n", fleetSize);
    // These are the answers AnswerClock had counted by the time send returned.
    std::printf("  answers received               %8d\n", answers.answers);
    std::printf("  last answer after              %8.1f ms\n", answers.last * 1e3);
  }
  {
    // The list holds kMaxListed entries, so no more than that of the 200 can be listed.
    std::vector<manager::ApListEntry> list(manager::CAccessPoint::kMaxListed);
    int count = 0;
    auto start = now();
    // The time measured includes the listening time FindAccessPoints spends waiting for answers.
    bool found = ap.FindAccessPoints(count, list);
    std::printf("  FindAccessPoints listed        %8d of %d (list of %d), %s, %.0f ms (its listening time)\n",
                count, fleetSize, manager::CAccessPoint::kMaxListed, found ? "true" : "false",
                Seconds(now() - start).count() * 1e3);
  }

  return 0;
}
