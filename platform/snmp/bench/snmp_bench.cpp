// Round trip of one get through our control against a loopback responder, against net-snmp's
// snmpget (one process per call) asking the same responder in the same run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/net/host_network.h"
#include "platform/snmp/manager.h"
#include "platform/snmp/mib.h"
#include "platform/snmp/tests/netsnmp_tools.h"
#include "platform/snmp/tests/test_agent.h"
#include "tools/testing/temp_dir.h"

namespace {

using namespace platform;
using namespace platform::snmp;

// Tallies the manager's events so the benchmark can check that every timed get was answered rather
// than timed out.
class Count : public ManagerEvents {
 public:
  void managerEvent(int event, int) override {
    if (event == kEventAnswer) ++answers;
    if (event == kEventError) ++errors;
  }
  int answers = 0;
  int errors = 0;
};

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The optional arguments are the number of timed manager gets and of tool runs, defaulting to
  // 2000 and 40.
  const int controlCalls = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int toolCalls = argc > 2 ? std::atoi(argv[2]) : 40;

  RealClock clock;
  HostNetwork net(clock, HostNetwork::Policy::LoopbackOnly);
  Mib mib;
  mib.load(std::string(KIT_SOURCE_DIR) + "/snmp/AT76C510.mib");
  const std::string sysDescr = mib.translate("sysDescr") + ".0";
  // Port 0 lets the agent take a free loopback port, which is read back below.
  testing::TestAgent agent(net, {kLoopback, 0});
  agent.values[*ber::parseOid(sysDescr)] =
      ber::Value::octets({'A', 'P', ' ', '(', 'V', ' ', '1', '.', '0', ')'});
  const std::uint16_t port = agent.endpoint().port;

  // Settings carry the agent's real port. Because send() maps remote port 161 onto
  // settings.agentPort, setRemotePort(161) below reaches the agent.
  Manager manager(net, Settings::loopback(port));
  Count count;
  manager.setEvents(&count);
  manager.open(0, "");
  manager.setRemoteHost("127.0.0.1");
  manager.setRemotePort(161);
  manager.setTimeout(2000);
  // Each get reuses the manager's one message: it clears the variables, asks for sysDescr.0 under
  // a new request id, and blocks in send() until the matching answer or the 2000 ms timeout.
  auto get = [&](int id) {
    Message& m = manager.message();
    m.clearVariables();
    m.setCommunity("public");
    m.setType(MessageType::GetRequest);
    m.setRequestId(id);
    Variable v;
    v.setIdentifier(sysDescr);
    m.variables().add(v);
    manager.send();
  };
  // Fifty warm-up gets are left out of the timing, and the tally is reset before measuring.
  for (int i = 0; i < 50; ++i) get(i);
  count = Count();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < controlCalls; ++i) get(1000 + i);
  double control = seconds(std::chrono::steady_clock::now() - start) / controlCalls;
  std::printf("control : %9.1f us per get (%d gets, %d answered, %d timed out)\n", control * 1e6,
              controlCalls, count.answers, count.errors);
  // A timed-out get would count its whole timeout as round-trip time, so the result is rejected
  // unless every get was answered.
  if (count.answers != controlCalls) {
    std::fprintf(stderr, "not every get was answered\n");
    return 1;
  }

  if (!testing::toolAvailable("snmpget")) {
    std::printf("snmpget : not installed, no ratio\n");
    return 0;
  }
  kittest::TempDir dir;
  const std::vector<std::string> argvTool = {
      testing::toolPath("snmpget"),        "-v1",         "-c", "public", "-r", "0", "-t", "5", "-Oqv",
      "127.0.0.1:" + std::to_string(port), "." + sysDescr};
  int ok = 0;
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < toolCalls; ++i) {
    // Each call starts a new snmpget process, with a callback that runs net.serve(1) on the
    // network this process's agent uses.
    auto r = kittest::run(argvTool, testing::netSnmpOptions(dir.path(), [&] { net.serve(1); }));
    // A run counts only if it exits with 0 and prints the octet string set for sysDescr above.
    if (r.exitCode == 0 && r.out.find("AP (V 1.0)") != std::string::npos) ++ok;
  }
  double tool = seconds(std::chrono::steady_clock::now() - start) / toolCalls;
  std::printf("snmpget : %9.1f us per get (%d processes, %d answered)\n", tool * 1e6, toolCalls, ok);
  // A ratio above 1 means a tool process per get is slower than one manager get.
  std::printf("ratio   : snmpget / control = %.1f\n", tool / control);
  return ok == toolCalls ? 0 : 1;
}
