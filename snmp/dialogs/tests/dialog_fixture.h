// The configuration dialogs on the headless window model and virtual time, connected through a
// real CAccessPoint to one simulated access point of apsim on the in-memory network.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/clock/clock.h"
#include "platform/net/datagram.h"
#include "platform/net/memory_network.h"
#include "platform/snmp/mib.h"
#include "platform/ui/application.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/controls.h"
#include "platform/ui/headless.h"
#include "platform/ui/list_controls.h"
#include "snmp/access/access_point.h"
#include "tools/apsim/agent.h"

namespace manager::test {

inline constexpr std::uint16_t kAgentPort = 16161;
inline constexpr platform::Ipv4 kApAddress = 0x7F000002;  // 127.0.0.2

class DialogTest : public ::testing::Test {
 protected:
  DialogTest() {
    mib_.load(KIT_SOURCE_DIR "/snmp/AT76C510.mib");
    variables_ = std::make_unique<apsim::VariableTable>(mib_);
    apsim::FleetOptions fleetOptions;
    fleetOptions.port = kAgentPort;
    fleetOptions.sharedBroadcastSocket = false;
    fleetOptions.restartMillis = 2000;
    fleet_ = std::make_unique<apsim::Fleet>(network_, *variables_, fleetOptions);
    fleet_->add(kApAddress, apsim::fleetMemberSettings(0, "pw"));

    app.setTitle("snmp");
    AccessPointOptions options;
    options.settings.agentPort = kAgentPort;
    options.settings.broadcastAddress = "127.255.255.255";
    options.settings.sliceMs = 10;
    options.mibPath = KIT_SOURCE_DIR "/snmp/AT76C510.mib";
    options.applicationTitle = "snmp";
    ap = std::make_unique<CAccessPoint>(AccessPointServices{network_, app, &app, nullptr}, options);
    connected_ = ap->Connect(platform::formatIpv4(kApAddress), "pw");
  }

  void SetUp() override { ASSERT_TRUE(connected_) << "the simulated access point did not answer"; }
  void TearDown() override {
    EXPECT_TRUE(ui.responder().unmet().empty()) << ::testing::PrintToString(ui.responder().unmet());
  }

  apsim::ApSettings& device() { return fleet_->accessPoint(0).settings(); }
  int restarts() { return fleet_->accessPoint(0).restarts(); }
  // From now on the access point ignores every request.
  void silence() { fleet_->faults(0).dropEvery = 1; }
  // Requests whose first variable is `name` are carried out but answered with error status 5.
  void refuse(const std::string& name) {
    const platform::snmp::ber::Oid oid = variables_->instanceOf(name);
    fleet_->onRequest = [this, oid](std::size_t, const platform::snmp::ber::Message& m, bool) {
      const bool hit = !m.pdu.varbinds.empty() && m.pdu.varbinds.front().name == oid;
      fleet_->faults(0).forceErrorStatus = hit ? 5 : 0;
    };
  }
  // Records the values of `name` in every set request the access point receives.
  void recordSets(const std::string& name, std::vector<platform::snmp::ber::Value>& into) {
    const platform::snmp::ber::Oid oid = variables_->instanceOf(name);
    fleet_->onRequest = [oid, &into](std::size_t, const platform::snmp::ber::Message& m, bool) {
      if (m.pdu.type != platform::snmp::ber::PduType::SetRequest) return;
      for (const auto& vb : m.pdu.varbinds)
        if (vb.name == oid) into.push_back(vb.value);
    };
  }
  std::vector<std::string> boxTexts() {
    std::vector<std::string> t;
    for (const auto& b : ui.responder().shown()) t.push_back(b.text);
    return t;
  }
  // Expects an OK box of the application with exactly this text.
  void expectFailure(const std::string& text) {
    ui.responder().expectMessage(
        {.text = text, .caption = "snmp", .buttons = platform::MessageButtons::Ok, .exactText = true});
  }

  platform::VirtualClock clock{0, 946684800};
  platform::MemoryNetwork network_{clock};
  platform::ui::HeadlessBackend ui{clock};
  platform::ui::Application app{ui, clock};
  platform::snmp::Mib mib_;
  std::unique_ptr<apsim::VariableTable> variables_;
  std::unique_ptr<apsim::Fleet> fleet_;
  std::unique_ptr<CAccessPoint> ap;
  bool connected_ = false;
};

}  // namespace manager::test
