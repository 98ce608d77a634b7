// The main dialog on virtual time: a headless application and a fleet of simulated access points
// on the in-memory network, sharing one virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/net/datagram.h"
#include "platform/net/memory_network.h"
#include "platform/snmp/ber.h"
#include "platform/ui/application.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/controls.h"
#include "platform/ui/dump.h"
#include "platform/ui/headless.h"
#include "platform/ui/list_controls.h"
#include "snmp/app/about_dlg.h"
#include "snmp/app/ap_manager_dlg.h"
#include "snmp/app/input_dialogs.h"
#include "snmp/app/splash_wnd.h"
#include "snmp/app/string_table.h"
#include "tools/apsim/agent.h"
#include "tools/apsim/tests/fleet_fixture.h"

namespace manager::test {

using namespace platform::ui;

namespace ber = platform::snmp::ber;

inline constexpr std::uint16_t kPort = 16161;
inline constexpr platform::Ipv4 kFirst = 0x7F000002;  // 127.0.0.2

inline std::string addressOf(std::size_t n) {
  return platform::formatIpv4(kFirst + static_cast<platform::Ipv4>(n));
}

// One request the manager sent, decoded.
struct Request {
  platform::Millis at;
  std::string to;
  ber::PduType type;
  std::string community;
};

class ManagerTest : public ::testing::Test {
 protected:
  ManagerTest() : network(clock, 1), variables(apsim::testing::kitMib()) {
    apsim::FleetOptions options;
    options.port = kPort;
    options.sharedBroadcastSocket = false;
    options.restartMillis = 2000;
    fleet = std::make_unique<apsim::Fleet>(network, variables, options);
    app.resources().setFolder(KIT_SOURCE_DIR "/snmp/app/res");
    AddManagerStrings(app.resources());
  }

  void addAccessPoints(std::size_t n, apsim::Faults faults = {}) {
    for (std::size_t i = fleet->size(); i < n; ++i)
      fleet->add(kFirst + static_cast<platform::Ipv4>(i), apsim::fleetMemberSettings(i), faults);
  }

  AccessPointOptions options() const {
    AccessPointOptions o;
    o.settings = platform::snmp::Settings::loopback(kPort);
    o.mibPath = KIT_SOURCE_DIR "/snmp/AT76C510.mib";
    o.applicationTitle = "snmp";
    return o;
  }

  // Creates the main dialog and initialises it as running it does (initialisation starts Find
  // AP), then shows it.
  CApManagerDlg& open() {
    startedAt = clock.now();
    CApManagerDlg::ConfigurationOpener recording = [this](CApManagerDlg&, const ApConfiguration& c) {
      opened.push_back(c);
      return openerResult;
    };
    dlg.reset(new CApManagerDlg(app, network, options(), opener ? opener : recording));
    dlg->create();
    if (beforeInit) beforeInit(*dlg);
    dlg->onInitDialog();
    dlg->show();
    return *dlg;
  }

  // Opens the dialog and lets the discovery finish (rows listed, scanning window closed).
  CApManagerDlg& openAndDiscover() {
    open();
    ui.advance(6000);
    return *dlg;
  }

  ListView& list() const { return dlg->item<ListView>(IDC_AP_LIST); }
  Button& button(int id) const { return dlg->item<Button>(id); }
  std::vector<std::string> column(int col) const {
    std::vector<std::string> out;
    for (int r = 0; r < list().rowCount(); ++r) out.push_back(list().cell(r, col));
    return out;
  }

  // Answers the next password question with `password` (OK), or cancels it.
  void answerPassword(const std::string& password, bool ok = true) {
    ui.responder().onModal("CInputPasswordDlg", [password, ok](Form& f) {
      auto& d = static_cast<CInputPasswordDlg&>(f);
      d.item<Edit>(IDC_PASSWORD).type(password);
      d.item<Button>(ok ? 1 : 2).click();
    });
  }
  void answerAddress(const std::string& dotted, bool ok = true) {
    ui.responder().onModal("CInputIpDlg", [dotted, ok](Form& f) {
      auto& d = static_cast<CInputIpDlg&>(f);
      auto& ip = d.item<IpAddress>(IDC_IPADDRESS);
      std::size_t start = 0;
      for (int i = 0; i < 4; ++i) {
        std::size_t dot = dotted.find('.', start);
        ip.typeField(i, dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        start = dot == std::string::npos ? dotted.size() : dot + 1;
      }
      d.item<Button>(ok ? 1 : 2).click();
    });
  }

  // Selects and focuses a row as a click does.
  void selectRow(int row) { ASSERT_TRUE(list().clickRow(row)); }

  std::vector<Request> requestsSince(std::size_t from) const {
    std::vector<Request> out;
    const auto& traffic = network.traffic();
    for (std::size_t i = from; i < traffic.size(); ++i) {
      if (traffic[i].from.port == kPort) continue;
      auto m = ber::tryDecodeMessage(traffic[i].data);
      if (!m) continue;
      out.push_back({traffic[i].at, platform::formatIpv4(traffic[i].to.address), m->pdu.type, m->community});
    }
    return out;
  }

  std::vector<std::string> boxTexts() {
    std::vector<std::string> out;
    for (const auto& b : ui.responder().shown()) out.push_back(b.text);
    return out;
  }

  platform::VirtualClock clock{0};
  platform::MemoryNetwork network;
  apsim::VariableTable variables;
  std::unique_ptr<apsim::Fleet> fleet;
  HeadlessBackend ui{clock};
  Application app{ui, clock};
  FormPtr<CApManagerDlg> dlg;
  std::vector<ApConfiguration> opened;
  int openerResult = modal::cancel;
  // The opener of the configuration dialog; empty: one that records the records and answers
  // openerResult.
  CApManagerDlg::ConfigurationOpener opener;
  // Runs on the new dialog before its initialisation starts Find AP.
  std::function<void(CApManagerDlg&)> beforeInit;
  platform::Millis startedAt = 0;
};

}  // namespace manager::test
