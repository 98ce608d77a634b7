// The configuration dialogs drawn by the Qt backend (offscreen), against a simulated access point:
// every dialog and every WEP layout saved as a PNG under screenshots/snmp_dialogs for people to look
// at, each visible control drawing inside its own rectangle and inside the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTextBrowser>
#include <QTimer>
#include <QWidget>
#include <filesystem>

#include "platform/clock/clock.h"
#include "platform/net/datagram.h"
#include "platform/net/memory_network.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/tests/screenshot_support.h"
#include "snmp/dialogs/advanced_dlg.h"
#include "snmp/dialogs/bridge_dlg.h"
#include "snmp/dialogs/config_dlg.h"
#include "snmp/dialogs/mac_filter_dlg.h"
#include "snmp/dialogs/password_config_dlg.h"
#include "snmp/dialogs/wep_dlg.h"
#include "tools/apsim/agent.h"
#include "tools/testing/temp_dir.h"

namespace manager::test {
namespace {

using namespace platform::ui;

// Drives the real dialogs through the Qt backend, with a simulated access point behind an
// in-memory network. The fixture loads the MIB, starts a one-member apsim fleet and connects a
// CAccessPoint to it, and each test then opens a dialog modally. shoot arms a timer before the
// blocking open call, so the picture is taken from inside the modal loop once the dialog is on the
// application's modal stack. The dialog is then cancelled so that open can return. checkControls
// compares the rectangle of each showing control with the grabbed image, and the help test points
// the resource folder at copied topics.
void ensureQt() {
  platform::ui::test::ensureQtApplication("snmp_dialogs_render_tests");
}

std::string screenshotPath(const std::string& name) {
  return platform::ui::test::screenshotPath("snmp_dialogs", name);
}

// A base rather than a member, so the Qt application exists before any member is built, QtBackend
// included: bases are constructed before members.
struct QtInit {
  QtInit() { ensureQt(); }
};

class Render : public ::testing::Test, QtInit {
 protected:
  // The same agent port is given to the fleet and to the access point settings, so the manager
  // reaches the simulated agent.
  static constexpr std::uint16_t kPort = 16161;
  static constexpr platform::Ipv4 kAp = 0x7F000002;

  Render() {
    app.setTitle("snmp");
    app.resources().setFolder(KIT_SOURCE_DIR "/snmp/app/res");
    mib.load(KIT_SOURCE_DIR "/snmp/AT76C510.mib");
    variables = std::make_unique<apsim::VariableTable>(mib);
    apsim::FleetOptions fo;
    fo.port = kPort;
    fo.sharedBroadcastSocket = false;
    fleet = std::make_unique<apsim::Fleet>(network, *variables, fo);
    // The only fleet member, index 0, with password "pw", which is the password given to Connect
    // below.
    fleet->add(kAp, apsim::fleetMemberSettings(0, "pw"));
    AccessPointOptions o;
    o.settings.agentPort = kPort;
    o.settings.broadcastAddress = "127.255.255.255";
    o.settings.sliceMs = 10;
    o.mibPath = KIT_SOURCE_DIR "/snmp/AT76C510.mib";
    o.applicationTitle = "snmp";
    ap = std::make_unique<CAccessPoint>(AccessPointServices{network, app, &app, nullptr}, o);
    // The result is kept rather than asserted here; SetUp asserts it, so a failed connection stops
    // each test before its body runs.
    connected = ap->Connect(platform::formatIpv4(kAp), "pw");
  }
  void SetUp() override { ASSERT_TRUE(connected); }

  // Tests change these settings before creating a dialog, so the dialog reads them from the
  // simulated agent.
  apsim::ApSettings& device() { return fleet->accessPoint(0).settings(); }

  // Runs `open` (which shows a modal dialog); once the dialog is up, `prepare` acts on it, the
  // picture is taken and checked, and the dialog is closed.
  QImage shoot(const std::string& name, const std::function<void()>& open,
               const std::function<void(Dialog&)>& prepare = {}) {
    QImage img;
    std::string failure;
    int attempts = 0;
    // Refers to itself through the reference capture to re-arm the timer; the local stays alive
    // because shoot does not return until open does.
    std::function<void()> act = [&] {
      // A dialog that talks to the access point while it initialises pumps messages before its
      // modal loop runs: wait for it (a bounded number of times).
      if (app.modalStack().empty()) {
        // Up to 499 re-arms 10 ms apart, about five seconds, before giving up.
        if (++attempts < 500) {
          QTimer::singleShot(10, act);
        } else {
          failure = "no dialog came up";
        }
        return;
      }
      // The newest modal form is the dialog that open has just shown.
      auto& dlg = static_cast<Dialog&>(*app.modalStack().back());
      if (prepare) prepare(dlg);
      // Lets the changes made by prepare be painted before the grab.
      QApplication::processEvents();
      img = qt.grab(dlg);
      checkControls(dlg, img, name);
      // Ending the modal loop is what lets open return below.
      dlg.endDialog(modal::cancel);
    };
    // Armed before open because open blocks in the dialog's modal loop; the zero-delay timer fires
    // inside that loop.
    QTimer::singleShot(0, act);
    open();
    // The failure text and the image are checked only once open has returned.
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_FALSE(img.isNull()) << name;
    if (!img.isNull()) {
      EXPECT_TRUE(img.save(QString::fromStdString(screenshotPath(name)))) << name;
    }
    return img;
  }

  // Every visible control lies inside the dialog and draws something in its rectangle.
  static void checkControls(Dialog& dlg, const QImage& img, const std::string& name) {
    // Client coordinates start at the origin, which matches the form-relative rectangles of the
    // controls.
    const Rect client{0, 0, dlg.clientSize().width, dlg.clientSize().height};
    for (Control* c : dlg.allControls()) {
      if (!c->showing()) continue;
      Rect r = c->rectInForm();
      // A drop-down list's rectangle includes its open list; closed it is one line high.
      if (c->kind() == ControlKind::ComboBox) r.height = std::min(r.height, 24);
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right() <= client.right() && r.bottom() <= client.bottom())
          << name << ": " << c->name() << " leaves the dialog";
      EXPECT_TRUE(platform::ui::test::drawsSomething(img, r))
          << name << ": " << c->name() << " draws nothing";
    }
  }

  platform::RealClock realClock;
  // The memory network runs on this virtual clock, while the application gets the real clock.
  platform::VirtualClock netClock{0, 946684800};
  platform::MemoryNetwork network{netClock};
  // Declared before qt because members are initialised in declaration order and qt is built from
  // it.
  int argc = 0;
  QtBackend qt{argc, nullptr};
  Application app{qt, realClock};
  platform::snmp::Mib mib;
  std::unique_ptr<apsim::VariableTable> variables;
  std::unique_ptr<apsim::Fleet> fleet;
  // Declared last so it is destroyed first, before the fleet and network it talks through.
  std::unique_ptr<CAccessPoint> ap;
  bool connected = false;
};

TEST_F(Render, ConfigurationDialog) {
  ApConfiguration conf;
  ASSERT_TRUE(ap->GetConfiguration(conf));
  // The fields are filled from the configuration read from the agent before doModal, so the dialog
  // opens showing the device's values.
  auto dlg = app.createForm<CConfigDlg>(nullptr, ap.get());
  dlg->apName = conf.apName;
  dlg->ssid = conf.essid;
  dlg->channel = conf.channel;
  dlg->rtsThreshold = conf.rtsThreshold;
  dlg->ipAddress = conf.ipAddress;
  dlg->subnetMask = conf.subnetMask;
  dlg->gateway = conf.gateway;
  dlg->setChannelRange(conf.regulatoryDomain);
  shoot("configuration", [&] { dlg->doModal(); });
  // After the dialog has closed, each of these four buttons must still carry a bitmap.
  for (int id : {1018, 1019, 1020, 1021}) EXPECT_TRUE(dlg->item<Button>(id).bitmap().has_value()) << id;
}

TEST_F(Render, WepDialogInEachLayout) {
  struct Case {
    const char* name;
    int mode;
    std::function<void(Dialog&)> prepare;
  } cases[] = {
      {"wep_disabled", 2, {}},
      {"wep_64_passphrase", 1, [](Dialog& d) { d.item<Edit>(1022).type("my secret phrase"); }},
      {"wep_64_manual", 1,
       [](Dialog& d) {
         d.item<RadioButton>(1023).click();
         d.item<Edit>(1025).userReplace("a1");
         d.item<Edit>(1026).userReplace("7");
       }},
      {"wep_128_passphrase", 3, {}},
      {"wep_128_manual", 3, [](Dialog& d) { d.item<RadioButton>(1023).click(); }},
  };
  for (const auto& c : cases) {
    // Set on the device before opening, so the layout follows what the dialog reads: 2 in the
    // disabled case, 1 for the 64 layouts and 3 for the 128 ones.
    device().wepMode = c.mode;
    // OpenWepDialog creates and shows the dialog itself, which is why shoot waits on the modal
    // stack instead of being given a form.
    shoot(
        c.name, [&] { OpenWepDialog(app, nullptr, ap.get()); },
        [&](Dialog& d) {
          if (c.prepare) c.prepare(d);
          static_cast<CWepDlg&>(d).keyFieldTexts.fill("**");  // nothing pending: closes without asking
        });
  }
}

TEST_F(Render, MacFilterWithEntries) {
  device().macFilter = 1;
  // The fifth byte 0x30 + i gives twelve distinct addresses, 0x30 through 0x3B.
  for (int i = 0; i < 12; ++i)
    device().macTable.push_back({0x00, 0x0A, 0x1B, 0x2C, static_cast<std::uint8_t>(0x30 + i), 0x4E});
  auto dlg = app.createForm<CMacFilterDlg>(nullptr, ap.get());
  shoot(
      "mac_filter", [&] { dlg->doModal(); },
      [](Dialog& d) {
        // A selected row and a typed address put both of those states into the picture.
        d.item<ListView>(1000).clickRow(2);
        d.item<Edit>(1082).type("0050f2a1b2c3");
      });
}

TEST_F(Render, AdvancedBridgeAndPassword) {
  auto advanced = app.createForm<CAdvancedDlg>(nullptr, ap.get());
  shoot("advanced", [&] { advanced->doModal(); });
  EXPECT_TRUE(advanced->item<Button>(1075).bitmap().has_value());
  // Set before the bridge dialog is created, so the dialog opens with these values.
  device().bridgeMode = 4;
  device().remoteBridge = {0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E};
  auto bridge = app.createForm<CBridgeDlg>(nullptr, ap.get());
  shoot("bridge", [&] { bridge->doModal(); });
  // Made without an access point, unlike the other dialogs.
  auto password = app.createForm<CPasswordConfigDlg>(nullptr);
  shoot(
      "password", [&] { password->doModal(); },
      [](Dialog& d) {
        d.item<Edit>(1048).type("secret");
        d.item<Edit>(1049).type("secr");
      });
}

TEST_F(Render, HelpTopicWindow) {
  // The topics as they are installed beside the program: res/help/<context>.html.
  const kittest::TempDir temp("snmp-help");
  // Topics 2002 to 2006 are copied, so 2999 below has no file.
  const std::filesystem::path res = temp.path();
  std::filesystem::create_directories(res / "help");
  for (int context = 2002; context <= 2006; ++context) {
    const std::string name = std::to_string(context) + ".html";
    std::filesystem::copy_file(std::filesystem::path(KIT_SOURCE_DIR "/snmp/app/help") / name,
                               res / "help" / name, std::filesystem::copy_options::overwrite_existing);
  }
  // Replaces the folder set in the constructor; each test gets a fresh fixture, so this lasts only
  // for this test.
  app.resources().setFolder(res);
  app.showHelp(2004);
  QWidget* help = qt.helpWindow();
  ASSERT_NE(help, nullptr);
  // Lets the help window load the topic before its title and text are read.
  QApplication::processEvents();
  EXPECT_EQ(help->windowTitle().toStdString(), "Access Point Configuration Setting");
  auto* browser = help->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  EXPECT_NE(browser->toPlainText().toStdString().find("RTS Threshold"), std::string::npos);
  const QImage img = help->grab().toImage();
  EXPECT_TRUE(img.save(QString::fromStdString(screenshotPath("help_2004"))));
  // A context without a topic says so instead of showing an empty window.
  app.showHelp(2999);
  // The text names the missing context number.
  EXPECT_NE(browser->toPlainText().toStdString().find("2999"), std::string::npos);
  // Every shipped topic has its title.
  const std::pair<int, const char*> titles[] = {{2002, "MAC Address Filter"},
                                                {2003, "Password Configuration"},
                                                {2005, "Access Point Manager"},
                                                {2006, "Encryption Setting"}};
  for (const auto& [context, title] : titles) {
    app.showHelp(context);
    EXPECT_EQ(help->windowTitle().toStdString(), title) << context;
  }
}

}  // namespace
}  // namespace manager::test
