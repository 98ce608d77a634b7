// Program start: the sockets check, the main dialog run modally with its discovery at once, and the
// wait cursor the access point shows through the application.
#include "snmp/app/ap_manager_app.h"

#include "snmp/app/tests/manager_fixture.h"

namespace manager::test {
namespace {

// A network that cannot open sockets, as a host without a usable network stack.
class RefusingNetwork final : public platform::Network {
 public:
  explicit RefusingNetwork(platform::Clock& c) : clock_(c) {}
  // Each call is counted and then fails, so any attempt to open a socket through this network
  // throws; attempts lets the test show the program tried at least once.
  std::unique_ptr<platform::UdpSocket> openUdp(const platform::Endpoint&) override {
    ++attempts;
    throw platform::NetError("no sockets");
  }
  void serve(platform::Millis) override {}
  platform::Clock& clock() override { return clock_; }
  int attempts = 0;

 private:
  platform::Clock& clock_;
};

TEST_F(ManagerTest, WithoutSocketsTheProgramSaysSoAndEndsWithoutItsDialog) {
  RefusingNetwork refusing(clock);
  CApManagerApp program(app, refusing, options(), {});
  ui.responder().expectMessage(MessageExpectation{
      .text = "Windows sockets initialization failed.", .caption = "snmp", .exactText = true});
  bool created = false;
  // The callback receives the created dialog; created staying false shows the failed socket check
  // ends start-up with 1 before any dialog is built.
  EXPECT_EQ(program.InitInstance([&](CApManagerDlg&) { created = true; }), 1);
  EXPECT_FALSE(created);
  EXPECT_GE(refusing.attempts, 1);
  EXPECT_TRUE(ui.responder().unmet().empty());
  EXPECT_TRUE(app.forms().empty());
}

TEST_F(ManagerTest, TheProgramRunsTheMainDialogWhichDiscoversAtOnceAndEndsWithCancel) {
  addAccessPoints(2);
  CApManagerApp program(app, network, options(), {});
  bool sawDisabledSettings = false;
  int rowsWhenShown = -1;
  // Runs once the main dialog goes modal, before any connection, when Configration and Reload
  // Default must still be disabled.
  ui.responder().onModal("CApManagerDlg", [&](Form& f) {
    auto& d = static_cast<CApManagerDlg&>(f);
    sawDisabledSettings =
        !d.item<Button>(IDC_CONFIGRATION).enabled() && !d.item<Button>(IDC_RELOAD_DEFAULT).enabled();
    // Six seconds on, the user looks at the list and presses Cancel.
    auto original = d.onTimer;
    // Ids other than 999 are passed to the dialog's own handler so the discovery's ticks keep
    // running; 999 is the test's own timer, fired 6000 ms in.
    d.onTimer = [&d, &rowsWhenShown, original](int id) {
      if (id != 999) return original(id);
      d.killTimer(999);
      rowsWhenShown = d.item<ListView>(IDC_AP_LIST).rowCount();
      // Button 2 is Cancel: it ends the modal loop, so InitInstance returns 0.
      d.item<Button>(2).click();
    };
    d.setTimer(999, 6000);
  });
  EXPECT_EQ(program.InitInstance(), 0);
  EXPECT_TRUE(sawDisabledSettings);
  EXPECT_EQ(rowsWhenShown, 2) << "the discovery of the initialisation lists both";
  // Packets sent from kPort are the agents' replies and are skipped, so the first entry is the
  // manager's broadcast.
  const auto sent = requestsSince(0);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front().to, "127.255.255.255");
  EXPECT_EQ(sent.front().at, 0) << "Find AP starts with the dialog";
  EXPECT_EQ(app.title(), "snmp");
  EXPECT_TRUE(ui.responder().unmet().empty());
}

TEST_F(ManagerTest, TheWaitCursorIsShownDuringAnExchangeAndRestoredAfterIt) {
  addAccessPoints(1);
  openAndDiscover();
  std::vector<Cursor> seen;
  selectRow(0);
  ui.responder().onModal("CInputPasswordDlg", [&](Form& f) {
    auto& d = static_cast<CInputPasswordDlg&>(f);
    d.item<Edit>(IDC_PASSWORD).type("public");
    // Fires 1 ms after the OK click, while the exchange waits on virtual time, so it samples the
    // cursor mid-exchange.
    clock.scheduleAfter(1, [&] { seen.push_back(app.cursor()); });
    d.item<Button>(1).click();
  });
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), Cursor::Busy);
  EXPECT_EQ(app.cursor(), Cursor::Default);
}

TEST(AppBusyCursor, NestedShowsKeepItBusyUntilTheLastHide) {
  platform::VirtualClock clock;
  HeadlessBackend ui(clock);
  Application app(ui, clock);
  AppBusyCursor cursor(app);
  struct Step {
    bool show;
    Cursor expected;
  };
  // Two shows give depth 2, so the first hide stays Busy and the second restores Default; the
  // third hide has nothing to undo and leaves Default.
  const Step steps[] = {{true, Cursor::Busy},     {true, Cursor::Busy},     {false, Cursor::Busy},
                        {false, Cursor::Default}, {false, Cursor::Default}, {true, Cursor::Busy},
                        {false, Cursor::Default}};
  int i = 0;
  for (const auto& s : steps) {
    s.show ? cursor.show() : cursor.hide();
    EXPECT_EQ(app.cursor(), s.expected) << "step " << i;
    EXPECT_EQ(ui.cursor(), s.expected) << "step " << i;
    ++i;
  }
  EXPECT_EQ(cursor.depth(), 0) << "an extra hide does not go below zero";
}

}  // namespace
}  // namespace manager::test
