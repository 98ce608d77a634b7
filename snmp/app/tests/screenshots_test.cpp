// The manager's windows drawn by Qt (offscreen) against simulated access points on loopback: the
// main dialog with a filled list and a connected access point, the scanning window, both input
// dialogs and the About box, each saved as a PNG under build/default/screenshots/snmp for people
// to look at, and checked for what a user would see wrong.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "platform/clock/clock.h"
#include "platform/net/host_network.h"
#include "platform/ui/application.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/tests/screenshot_support.h"
#include "snmp/app/about_dlg.h"
#include "snmp/app/ap_manager_dlg.h"
#include "snmp/app/input_dialogs.h"
#include "snmp/app/splash_wnd.h"
#include "snmp/app/string_table.h"
#include "tools/apsim/agent.h"
#include "tools/apsim/tests/apsim_process.h"
#include "tools/apsim/tests/fleet_fixture.h"

namespace manager {
namespace {

using namespace platform::ui;

using platform::ui::test::hasInk;

void ensureQt() {
  platform::ui::test::ensureQtApplication("snmp_app_screenshots");
}

std::string shotPath(const std::string& name) {
  return platform::ui::test::screenshotPath("snmp", name);
}

// Every control lies inside the window, and no two visible controls overlap unless one is a
// group box framing the other.
void expectTidyLayout(const Dialog& d) {
  const auto controls = d.allControls();
  for (const Control* a : controls) {
    const Rect ra = a->rectInForm();
    EXPECT_GE(ra.left, 0) << a->name();
    EXPECT_GE(ra.top, 0) << a->name();
    EXPECT_LE(ra.right(), d.clientWidth()) << a->name();
    EXPECT_LE(ra.bottom(), d.clientHeight()) << a->name();
    for (const Control* b : controls) {
      if (a >= b || a->kind() == ControlKind::GroupBox || b->kind() == ControlKind::GroupBox) continue;
      const Rect rb = b->rectInForm();
      const bool overlap =
          ra.left < rb.right() && rb.left < ra.right() && ra.top < rb.bottom() && rb.top < ra.bottom();
      EXPECT_FALSE(overlap) << a->name() << " overlaps " << b->name();
    }
  }
}

struct QtInit {
  QtInit() { ensureQt(); }
};

class ManagerScreens : public ::testing::Test, QtInit {
 protected:
  ManagerScreens()
      : network(clock, platform::HostNetwork::Policy::LoopbackOnly), variables(apsim::testing::kitMib()) {
    port = apsim::testing::testPort(41);
    apsim::FleetOptions fo;
    fo.port = port;
    fleet = std::make_unique<apsim::Fleet>(network, variables, fo);
    for (std::size_t i = 0; i < 5; ++i)
      fleet->add(0x7F000002 + static_cast<platform::Ipv4>(i), apsim::fleetMemberSettings(i));
    app.resources().setFolder(KIT_SOURCE_DIR "/snmp/app/res");
    AddManagerStrings(app.resources());
  }

  // Runs `act` on the innermost modal form as soon as the loop is idle.
  void onNextModal(std::function<void(Dialog&)> act) {
    QTimer::singleShot(50, [this, act] {
      ASSERT_FALSE(app.modalStack().empty());
      act(*dynamic_cast<Dialog*>(app.modalStack().back()));
    });
  }

  platform::RealClock clock;
  platform::HostNetwork network;
  apsim::VariableTable variables;
  std::uint16_t port = 0;
  std::unique_ptr<apsim::Fleet> fleet;
  int argc = 0;
  QtBackend qt{argc, nullptr};
  Application app{qt, clock};
};

TEST_F(ManagerScreens, MainDialogSplashInputDialogsAndAbout) {
  AccessPointOptions options;
  options.settings = platform::snmp::Settings::loopback(port);
  options.mibPath = KIT_SOURCE_DIR "/snmp/AT76C510.mib";
  options.applicationTitle = "snmp";
  auto dlg = app.createForm<CApManagerDlg>(network, options, CApManagerDlg::ConfigurationOpener{});

  // The scanning window, two seconds into the discovery that the initialisation starts.
  QImage splash;
  QTimer::singleShot(2500, [&] {
    ASSERT_NE(dlg->splash(), nullptr);
    ASSERT_TRUE(dlg->splash()->visible());
    EXPECT_FALSE(dlg->enabled()) << "the dialog is out of reach while the scanning window shows";
    splash = qt.grab(*dlg->splash());
  });
  dlg->onInitDialog();
  dlg->show();
  // The dialog's own loop: the discovery's ticks and the scanning window (bounded wait).
  const platform::Millis deadline = clock.now() + 15000;
  while (clock.now() < deadline && (dlg->item<ListView>(IDC_AP_LIST).rowCount() == 0 ||
                                    dlg->discoveryTicks() != 0 || splash.isNull() || !dlg->enabled()))
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_FALSE(splash.isNull());
  ASSERT_TRUE(splash.save(QString::fromStdString(shotPath("splash"))));
  EXPECT_EQ(splash.size(), QSize(300, 78));  // 200 x 48 dialog units
  // Yellow all round the banner, and the banner's dark text and computer inside.
  EXPECT_EQ(splash.pixel(1, 1) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(splash.pixel(298, 76) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_TRUE(hasInk(splash, {80, 10, 200, 50}, qRgb(255, 255, 0)));
  ASSERT_EQ(dlg->item<ListView>(IDC_AP_LIST).rowCount(), 5);
  ASSERT_TRUE(dlg->enabled()) << "the scanning window did not give the dialog back";
  EXPECT_FALSE(dlg->splash()->visible());

  // Both input dialogs: Connect AP without a selection asks for the address; with a row, for the
  // password.
  QImage ipShot;
  onNextModal([&](Dialog& d) {
    EXPECT_EQ(d.caption(), "Input IP Address");
    d.item<platform::ui::IpAddress>(IDC_IPADDRESS).typeField(0, "127");
    d.item<platform::ui::IpAddress>(IDC_IPADDRESS).typeField(3, "9");
    ipShot = qt.grab(d);
    d.item<Button>(2).click();
  });
  dlg->item<Button>(IDC_CONNECT_AP).click();
  ASSERT_FALSE(ipShot.isNull());
  ASSERT_TRUE(ipShot.save(QString::fromStdString(shotPath("input_ip"))));

  QImage passwordShot;
  dlg->item<ListView>(IDC_AP_LIST).clickRow(2);
  onNextModal([&](Dialog& d) {
    EXPECT_EQ(d.caption(), "Input PassWord");
    expectTidyLayout(d);
    d.item<Edit>(IDC_PASSWORD).type("public");
    passwordShot = qt.grab(d);
    d.item<Button>(1).click();
  });
  dlg->item<Button>(IDC_CONNECT_AP).click();
  ASSERT_FALSE(passwordShot.isNull());
  ASSERT_TRUE(passwordShot.save(QString::fromStdString(shotPath("input_password"))));
  ASSERT_EQ(dlg->item<ListView>(IDC_AP_LIST).cell(2, 3), "CONNECTED");

  // The main dialog with its filled list, the connected row and the status.
  QApplication::processEvents();
  QImage main = qt.grab(*dlg);
  ASSERT_TRUE(main.save(QString::fromStdString(shotPath("main_dialog"))));
  EXPECT_EQ(main.size(), QSize(497, 447));  // 331 x 275 dialog units
  expectTidyLayout(*dlg);
  for (Control* c : dlg->allControls())
    EXPECT_TRUE(hasInk(main, c->rectInForm(), qRgb(192, 192, 192))) << c->name() << " draws nothing";
  EXPECT_TRUE(dlg->item<Button>(IDC_CONFIGRATION).enabled());
  EXPECT_FALSE(dlg->itemText(IDC_ESSID).empty());

  // About, through the system-menu command.
  QImage aboutShot;
  onNextModal([&](Dialog& d) {
    EXPECT_EQ(d.caption(), "About SNMP");
    expectTidyLayout(d);
    aboutShot = qt.grab(d);
    d.item<Button>(1).click();
  });
  // Through the dialog's context menu, where X window managers leave the system menu's commands.
  QStringList menuTexts;
  QTimer::singleShot(30, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no context menu";
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) menuTexts << a->text();
    for (QAction* a : menu->actions())
      if (a->data().toInt() == IDM_ABOUTBOX) menu->setActiveAction(a);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
  });
  QWidget* window = qt.windowOf(*dlg);
  ASSERT_NE(window, nullptr);
  const QPoint inside(250, 440);  // the background between Help and Cancel
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, inside, window->mapToGlobal(inside));
  QApplication::sendEvent(window, &rightClick);
  EXPECT_EQ(menuTexts, QStringList{"&About LumoSNMP..."});
  ASSERT_FALSE(aboutShot.isNull());
  ASSERT_TRUE(aboutShot.save(QString::fromStdString(shotPath("about"))));
  dlg->hide();
}

}  // namespace
}  // namespace manager
