// The main dialog against simulated access points on virtual time: discovery, connection by row
// and by typed address, the status fields, Configration and Reload Default.
#include <set>

#include "platform/ui/common_controls.h"
#include "snmp/app/config_opener.h"
#include "snmp/dialogs/config_dlg.h"

#include "snmp/app/tests/manager_fixture.h"

namespace manager::test {
namespace {

// ---- Start and discovery ----

struct DiscoveryCase {
  // Suffix of the instantiated test's name.
  const char* name;
  // How many simulated access points answer the discovery.
  std::size_t accessPoints;
};

class DiscoveryTest : public ManagerTest, public ::testing::WithParamInterface<DiscoveryCase> {};

// Rows appear together at the fourth tick of timer 101, the scanning window closes four seconds
// after it opened, and an access point answering every broadcast is listed once.
TEST_P(DiscoveryTest, RowsAppearTogetherAtTheFourthTickAndTheSplashClosesAfterFourSeconds) {
  addAccessPoints(GetParam().accessPoints);
  // -1 means not seen yet; both are asserted to be set later.
  platform::Millis splashOpened = -1, splashClosed = -1;
  bool mainDisabledUnderSplash = false, mainEnabledAfterSplash = false;
  // Ticks in the order they began (a tick can come while the previous one's discovery waits),
  // with the rows before and after each.
  struct Tick {
    // Virtual milliseconds since the dialog started.
    platform::Millis at;
    int rowsBefore;
    // Stays -1 until the dialog's own handler for that tick returns.
    int rowsAfter = -1;
  };
  std::vector<Tick> ticks;
  bool settingsDisabledAtStart = false;
  // Installed before the dialog initialises, so the wrapper sees the first tick; the dialog's own
  // handler is captured by value and still runs inside it.
  beforeInit = [&](CApManagerDlg& d) {
    auto original = d.onTimer;
    d.onTimer = [&, original](int id) {
      // Only the first discovery tick checks that Configration and Reload Default start disabled.
      if (id == CApManagerDlg::kDiscoveryTimer && ticks.empty())
        settingsDisabledAtStart =
            !button(IDC_CONFIGRATION).enabled() && !button(IDC_RELOAD_DEFAULT).enabled();
      // The slot index is taken before pushing because original(id) can run a nested tick that
      // pushes its own entry; ticks.back() would then name the wrong one.
      std::size_t index = ticks.size();
      if (id == CApManagerDlg::kDiscoveryTimer) ticks.push_back({clock.now() - startedAt, list().rowCount()});
      original(id);
      if (id == CApManagerDlg::kDiscoveryTimer) ticks[index].rowsAfter = list().rowCount();
      // When the splash timer fires and the scanning window exists, its look is checked, the main
      // dialog must be disabled, and its hide is timed through onHide.
      if (id == CApManagerDlg::kSplashTimer && d.splash()) {
        CSplashWnd& splash = *d.splash();
        splashOpened = clock.now();
        EXPECT_TRUE(splash.visible());
        EXPECT_EQ(splash.color(), (Color{255, 255, 0}));
        EXPECT_TRUE(splash.item<Picture>(IDC_SPLASH_PICTURE).bitmap().has_value());
        mainDisabledUnderSplash = !d.enabled();
        splash.onHide = [&] { splashClosed = clock.now(); };
      }
      if (splashClosed >= 0 && !mainEnabledAfterSplash) mainEnabledAfterSplash = d.enabled();
    };
  };
  open();
  // Eight virtual seconds cover the splash opening at one second, closing four later, and the
  // discovery ticks.
  ui.advance(8000);
  EXPECT_TRUE(settingsDisabledAtStart);

  ASSERT_GE(splashOpened, 0) << "the scanning window never opened";
  ASSERT_GE(splashClosed, 0) << "the scanning window never closed";
  EXPECT_EQ(splashOpened - startedAt, 1000) << "timer 102 opens it after one second";
  EXPECT_EQ(splashClosed - splashOpened, 4000);
  EXPECT_TRUE(mainDisabledUnderSplash) << "the scanning window keeps the user out of the dialog";
  EXPECT_TRUE(dlg->enabled());
  EXPECT_EQ(list().rowCount(), static_cast<int>(GetParam().accessPoints));
  // After the fill the discovery timer must no longer be due.
  EXPECT_FALSE(ui.timerDue(*dlg, CApManagerDlg::kDiscoveryTimer)) << "timer 101 still runs";
  // The rows came all at once (every tick saw none or all of them), about four seconds in, once
  // four ticks had begun.
  ASSERT_GE(ticks.size(), 4u);
  const int n = static_cast<int>(GetParam().accessPoints);
  platform::Millis filledAt = -1;
  std::size_t begunBeforeFill = 0;
  // With five access points every tick must see 0 or 5 rows before and after; seeing 3 would mean
  // rows came piecemeal. At least four ticks must begin with none, and the earliest tick ending
  // with rows must have begun between 3000 and 5100 ms. With none, only the 0-or-n check applies.
  for (const auto& t : ticks) {
    EXPECT_TRUE(t.rowsBefore == 0 || t.rowsBefore == n) << t.at;
    EXPECT_TRUE(t.rowsAfter == 0 || t.rowsAfter == n) << t.at;
    if (t.rowsBefore == 0) ++begunBeforeFill;
    if (n > 0 && t.rowsAfter == n && (filledAt < 0 || t.at < filledAt)) filledAt = t.at;
  }
  if (n > 0) {
    EXPECT_GE(begunBeforeFill, 4u);
    EXPECT_GE(filledAt, 3000) << "a tick that began at " << filledAt << " ended with the rows";
    EXPECT_LE(filledAt, 5100);
  }
  // Comparing as sets ignores row order; the size check then catches an address listed twice,
  // which a set would collapse.
  std::set<std::string> expected;
  for (std::size_t i = 0; i < GetParam().accessPoints; ++i) expected.insert(addressOf(i));
  const auto addresses = column(2);
  EXPECT_EQ(std::set<std::string>(addresses.begin(), addresses.end()), expected);
  EXPECT_EQ(addresses.size(), expected.size()) << "an access point was listed twice";
  // No row shows a state yet, and each BSSID is 17 characters, the length of a text such as
  // 00:04:25:10:00:08.
  for (int r = 0; r < list().rowCount(); ++r) {
    EXPECT_EQ(list().cell(r, 3), "");
    EXPECT_EQ(list().cell(r, 1).size(), 17u) << list().cell(r, 1);
  }
  // The dialog's own count matches the list, nothing is connected and no busy cursor is left.
  EXPECT_EQ(dlg->listCount(), static_cast<int>(GetParam().accessPoints));
  EXPECT_EQ(dlg->connectedIndex(), CApManagerDlg::kNoRow);
  EXPECT_EQ(app.cursor(), Cursor::Default);
}

// Runs with no access point, one and five; the lambda names each run after its case.
INSTANTIATE_TEST_SUITE_P(Fleets, DiscoveryTest,
                         ::testing::Values(DiscoveryCase{"silent", 0}, DiscoveryCase{"one", 1},
                                           DiscoveryCase{"five", 5}),
                         [](const auto& p) { return std::string(p.param.name); });

// Once discovery is done: caption, the four column headers and widths, full-row selection, the
// four bitmap buttons with tooltips and 32-pixel bitmaps, the tipless Help button and the
// two-entry system menu.
TEST_F(ManagerTest, TheMainDialogHasItsColumnsTooltipsBitmapsAndAboutCommand) {
  addAccessPoints(1);
  openAndDiscover();
  EXPECT_EQ(dlg->caption(), "Access Point SNMP Manager (D) V2.01");
  const std::pair<const char*, int> columns[] = {
      {"Name", 90}, {"BSSID", 122}, {"IP Address", 122}, {"State", 114}};
  ASSERT_EQ(list().columnCount(), 4);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(list().column(c).header, columns[c].first);
    EXPECT_EQ(list().column(c).width, columns[c].second);
  }
  EXPECT_TRUE(list().fullRowSelect());
  const std::pair<int, const char*> tips[] = {{IDC_FIND_AP, "Find AP"},
                                              {IDC_CONNECT_AP, "Connect AP"},
                                              {IDC_CONFIGRATION, "Setting Configuration"},
                                              {IDC_RELOAD_DEFAULT, "Reload Default Values"}};
  for (const auto& [id, tip] : tips) {
    EXPECT_EQ(dlg->tooltipFor(button(id)), tip);
    ASSERT_TRUE(button(id).bitmap().has_value()) << id;
    EXPECT_EQ(button(id).bitmap()->width(), 32);
  }
  EXPECT_EQ(dlg->tooltipFor(button(IDC_HELP_BUTTON)), "");
  ASSERT_EQ(dlg->systemMenu().size(), 2u);
  EXPECT_EQ(dlg->systemMenu()[1].command, IDM_ABOUTBOX);
  EXPECT_EQ(dlg->systemMenu()[1].text, "&About LumoSNMP...");

  bool aboutShown = false;
  // When a modal form named CAboutDlg opens, this script checks its caption and icon and clicks
  // item 1 to end it.
  ui.responder().onModal("CAboutDlg", [&](Form& f) {
    aboutShown = true;
    auto& d = static_cast<Dialog&>(f);
    EXPECT_EQ(d.caption(), "About SNMP");
    EXPECT_TRUE(d.item<Picture>(IDC_ABOUT_ICON).bitmap().has_value());
    d.item<Button>(1).click();
  });
  // The command arrives with the low four bits used by the system.
  EXPECT_TRUE(dlg->systemCommand(IDM_ABOUTBOX));
  EXPECT_TRUE(aboutShown);
  // A command not in the system menu returns false.
  EXPECT_FALSE(dlg->systemCommand(0xF060)) << "a command not in the menu";
}

// ---- Connect AP on a row ----

struct RowCase {
  const char* name;
  // Typed into the password dialog.
  std::string password;
  // OK when true, Cancel when false.
  bool okPressed;
  // Expected state of row 1; the other rows stay empty.
  std::string stateText;
  // Whether Configration and Reload Default end enabled.
  bool settingsEnabled;
  // Message texts expected, in order.
  std::vector<std::string> boxes;
};

class ConnectRowTest : public ManagerTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(ConnectRowTest, TheRowStateButtonsAndStatusFollowTheAttempt) {
  const RowCase& c = GetParam();
  addAccessPoints(3);
  openAndDiscover();
  ASSERT_EQ(list().rowCount(), 3);
  selectRow(1);
  // The selected row's address, from column 2; every request of the attempt must go there.
  const std::string address = list().cell(1, 2);
  // Traffic so far: requestsSince(before) then holds only this attempt's requests.
  const std::size_t before = network.traffic().size();
  // Scripted before the click, because the password dialog runs modally inside it.
  answerPassword(c.password, c.okPressed);
  // Each expected box is registered so unmet() can show none was skipped.
  for (const auto& text : c.boxes)
    ui.responder().expectMessage(MessageExpectation{.text = text, .exactText = true});
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());

  EXPECT_EQ(column(3), (std::vector<std::string>{"", c.stateText, ""}));
  EXPECT_EQ(button(IDC_CONFIGRATION).enabled(), c.settingsEnabled);
  EXPECT_EQ(button(IDC_RELOAD_DEFAULT).enabled(), c.settingsEnabled);
  EXPECT_EQ(boxTexts(), c.boxes);
  EXPECT_TRUE(ui.responder().unmet().empty());
  // Once the click returns the attempt is over: not connecting, default cursor.
  EXPECT_FALSE(dlg->connecting());
  EXPECT_EQ(app.cursor(), Cursor::Default);
  if (!c.okPressed) {
    EXPECT_TRUE(requestsSince(before).empty()) << "a cancelled password sends nothing";
    return;
  }
  for (const auto& r : requestsSince(before)) EXPECT_EQ(r.to, address);
  if (c.settingsEnabled) {
    EXPECT_EQ(dlg->connectedIndex(), 1);
    EXPECT_EQ(dlg->connectionStatus(), CApManagerDlg::kStatusConnected);
    // Reads the fleet index back from the address: the number starting at offset 8, less 2, so 3
    // there gives member 1, whose settings give the status fields.
    const auto settings =
        apsim::fleetMemberSettings(static_cast<std::size_t>(std::stoi(address.substr(8)) - 2));
    EXPECT_EQ(dlg->itemText(IDC_ESSID), settings.essid);
    EXPECT_EQ(dlg->itemText(IDC_ASSOCIATED), std::to_string(settings.associatedStations));
    // The members here show the regulatory domain as ETSI and WEP as Disable.
    EXPECT_EQ(dlg->itemText(IDC_REGULATION), "ETSI");
    EXPECT_EQ(dlg->itemText(IDC_FIRMWARE), settings.firmware);
    EXPECT_EQ(dlg->itemText(IDC_WEP), "Disable");
  } else {
    // A failed attempt connects nothing and leaves the status fields empty.
    EXPECT_EQ(dlg->connectedIndex(), CApManagerDlg::kNoRow);
    EXPECT_EQ(dlg->connectionStatus(), CApManagerDlg::kStatusFailed);
    EXPECT_EQ(dlg->itemText(IDC_ESSID), "");
  }
}

// public connects; a wrong or empty password fails with one box; Cancel sends nothing and leaves
// the state empty and both buttons off.
INSTANTIATE_TEST_SUITE_P(
    Passwords, ConnectRowTest,
    ::testing::Values(
        RowCase{"right", "public", true, "CONNECTED", true, {}},
        RowCase{"wrong", "secret", true, "CONNECTION FAIL", false, {"Input password is not valid."}},
        RowCase{"empty", "", true, "CONNECTION FAIL", false, {"Input password is not valid."}},
        RowCase{"cancelled", "public", false, "", false, {}}),
    [](const auto& p) { return std::string(p.param.name); });

// Connect on the already connected row sends nothing, while a double-click on another row asks for
// the password again and moves the connection there.
TEST_F(ManagerTest, ConnectOnTheConnectedRowDoesNothingAndAnotherRowAsksAgain) {
  addAccessPoints(2);
  openAndDiscover();
  selectRow(0);
  answerPassword("public");
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());
  ASSERT_EQ(list().cell(0, 3), "CONNECTED");

  // No script for the password dialog: asking again would stall the loop, so it would fail.
  const std::size_t before = network.traffic().size();
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());
  EXPECT_TRUE(requestsSince(before).empty());

  selectRow(1);
  answerPassword("public");
  ASSERT_TRUE(list().doubleClickRow(1));
  // Connecting row 1 clears row 0's state.
  EXPECT_EQ(column(3), (std::vector<std::string>{"", "CONNECTED"}));
  EXPECT_EQ(dlg->connectedIndex(), 1);
  EXPECT_TRUE(ui.responder().unmet().empty());
}

TEST_F(ManagerTest, ADoubleClickBelowTheRowsDoesNothing) {
  addAccessPoints(1);
  openAndDiscover();
  const std::size_t before = network.traffic().size();
  // Row -1 stands for a double-click below the last row.
  list().doubleClickRow(-1);
  EXPECT_TRUE(requestsSince(before).empty());
  // It must not fall into asking for a typed address either.
  EXPECT_FALSE(dlg->typedAddressMode());
}

// ---- Connect AP with a typed address ----

TEST_F(ManagerTest, ATypedAddressOfAListedAccessPointMarksThatRowConnected) {
  // An access point that believes its address is the one it answers from, as on a real network.
  fleet->add(kFirst, apsim::fleetMemberSettings(0));
  auto settings = apsim::fleetMemberSettings(1);
  settings.ipAddress = kFirst + 1;
  fleet->add(kFirst + 1, settings);
  openAndDiscover();
  ASSERT_EQ(list().rowCount(), 2);
  // Discovery order is not fixed, so the row is found by its address.
  const int row = list().cell(0, 2) == addressOf(1) ? 0 : 1;
  // The address and password dialogs are answered in the order they open.
  answerAddress(addressOf(1));
  answerPassword("public");
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());  // no row selected: the address is asked for

  // A reported address matching a listed row marks and selects that row rather than adding one.
  EXPECT_EQ(list().rowCount(), 2);
  EXPECT_EQ(list().cell(row, 3), "CONNECTED");
  EXPECT_EQ(list().cell(1 - row, 3), "");
  EXPECT_TRUE(list().isSelected(row));
  EXPECT_EQ(dlg->connectedIndex(), row);
  EXPECT_TRUE(button(IDC_CONFIGRATION).enabled());
  EXPECT_FALSE(dlg->typedAddressMode());
  EXPECT_EQ(dlg->itemText(IDC_ESSID), "") << "the status is not shown in this mode";
}

TEST_F(ManagerTest, ATypedAddressOfAnUnlistedAccessPointAppendsAConnectedRow) {
  addAccessPoints(1);
  openAndDiscover();
  // An access point that starts after the discovery.
  fleet->add(kFirst + 7, apsim::fleetMemberSettings(7));
  answerAddress(addressOf(7));
  answerPassword("public");
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());

  ASSERT_EQ(list().rowCount(), 2);
  const auto settings = apsim::fleetMemberSettings(7);
  EXPECT_EQ(list().cell(1, 0), settings.name);
  EXPECT_EQ(list().cell(1, 1), "00:04:25:10:00:08");
  EXPECT_EQ(list().cell(1, 2), "192.168.2.17") << "the address the access point reports";
  EXPECT_EQ(list().cell(1, 3), "Connected");
  EXPECT_TRUE(list().isSelected(1));
  EXPECT_EQ(dlg->connectedIndex(), 1);
  EXPECT_EQ(dlg->connectionStatus(), CApManagerDlg::kStatusConnected);
  EXPECT_EQ(dlg->listCount(), 2);
  EXPECT_EQ(dlg->apList()[1].name, settings.name);
  EXPECT_FALSE(button(IDC_CONFIGRATION).enabled());
  EXPECT_FALSE(button(IDC_RELOAD_DEFAULT).enabled());
  EXPECT_FALSE(dlg->typedAddressMode());
}

// One step of a typed-address connection that can fail, with its expected outcome.
struct TypedFailureCase {
  const char* name;
  // OK on the address dialog.
  bool addressOk;
  // OK on the password dialog.
  bool passwordOk;
  std::string password;
  bool dropSets;  // the access point answers reads but not writes
  // Message texts expected, in order.
  std::vector<std::string> boxes;
  bool modeAfter;  // typed-address mode still on
};

class TypedFailureTest : public ManagerTest, public ::testing::WithParamInterface<TypedFailureCase> {};

TEST_P(TypedFailureTest, TheListStaysAndTheModeFollowsTheStep) {
  const auto& c = GetParam();
  addAccessPoints(2);
  openAndDiscover();
  selectRow(0);
  answerPassword("public");
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());
  ASSERT_EQ(list().cell(0, 3), "CONNECTED");
  // With no row selected, Connect asks for an address.
  list().selectNone();

  if (c.dropSets) {
    // Drops every packet that decodes as a SetRequest; packets that do not decode go through.
    network.setLossFilter([](const platform::MemoryNetwork::Sent& s) {
      auto m = ber::tryDecodeMessage(s.data);
      return m && m->pdu.type == ber::PduType::SetRequest;
    });
  }
  // No failure adds or removes a row.
  const auto rowsBefore = list().rowCount();
  answerAddress(addressOf(1), c.addressOk);
  // The password dialog is scripted only if the address is accepted; otherwise it never opens.
  if (c.addressOk) answerPassword(c.password, c.passwordOk);
  for (const auto& text : c.boxes)
    ui.responder().expectMessage(MessageExpectation{.text = text, .exactText = true});
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());

  EXPECT_EQ(list().rowCount(), rowsBefore);
  EXPECT_EQ(boxTexts(), c.boxes);
  EXPECT_EQ(dlg->typedAddressMode(), c.modeAfter);
  EXPECT_TRUE(ui.responder().unmet().empty());
  if (c.dropSets) {
    EXPECT_EQ(column(3), (std::vector<std::string>{"", ""})) << "the write check empties every state";
  }
  // Cancelling the address leaves the earlier connection on row 0 in place.
  if (!c.addressOk) {
    EXPECT_EQ(list().cell(0, 3), "CONNECTED");
    EXPECT_EQ(dlg->connectedIndex(), 0);
  }
}

// A cancelled address ends the mode; a cancelled password keeps it on; a wrong password shows two
// boxes in order and ends it; a failed write check shows no box and keeps it on.
INSTANTIATE_TEST_SUITE_P(
    Steps, TypedFailureTest,
    ::testing::Values(TypedFailureCase{"address_cancelled", false, false, "", false, {}, false},
                      TypedFailureCase{"password_cancelled", true, false, "public", false, {}, true},
                      TypedFailureCase{"wrong_password",
                                       true,
                                       true,
                                       "secret",
                                       false,
                                       {"Input password is not valid.", "Connect AP failed!"},
                                       false},
                      TypedFailureCase{"write_check_fails", true, true, "public", true, {}, true}),
    [](const auto& p) { return std::string(p.param.name); });

// After a password is cancelled for a typed address, the next Connect reuses that address though a
// different row is selected, and then leaves the mode.
TEST_F(ManagerTest, AfterACancelledPasswordTheTypedAddressIsUsedWhateverRowIsSelected) {
  addAccessPoints(3);
  openAndDiscover();
  answerAddress(addressOf(2));
  answerPassword("", false);
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());
  ASSERT_TRUE(dlg->typedAddressMode());

  // Picks whichever of rows 0 and 1 does not hold addressOf(2).
  const int other = list().cell(0, 2) == addressOf(2) ? 1 : 0;
  selectRow(other);
  const std::size_t before = network.traffic().size();
  answerPassword("public");
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());
  const auto sent = requestsSince(before);
  ASSERT_FALSE(sent.empty());
  for (const auto& r : sent) EXPECT_EQ(r.to, addressOf(2));
  EXPECT_FALSE(dlg->typedAddressMode());
}

// ---- Status fields ----

TEST_F(ManagerTest, RegulatoryDomainsAndWepStatesShowTheirNamesAndUnknownCodesLeaveTheField) {
  // With no access points, the status fields are driven directly through ShowStatus.
  addAccessPoints(0);
  openAndDiscover();
  struct Case {
    int domain;
    int wep;
    std::string domainShown;
    std::string wepShown;
  };
  // Each row starts from the previous row's fields.
  const Case cases[] = {
      {0x10, 1, "FCC", "64 Bits"},    {0x20, 2, "DOC", "Disable"},     {0x30, 3, "ETSI", "128 Bits"},
      {0x31, 4, "SPAIN", "128 Bits"}, {0x32, 0, "FRANCE", "128 Bits"}, {0x41, -1, "MKK1", "128 Bits"},
      {0x40, 2, "MKK1", "Disable"},   {0x00, 1, "MKK1", "64 Bits"},    {-48, 3, "MKK1", "128 Bits"},
      {0x11, 2, "MKK1", "Disable"},
  };
  // Known codes replace a field and unknown ones leave it: WEP 0 after 4 keeps 128 Bits, and
  // domain 0x00 after 0x40 keeps MKK1, as do -48 and 0x11.
  for (const auto& c : cases) {
    ApConfiguration conf;
    conf.essid = "Net";
    // A negative count is shown as written.
    conf.associatedStations = -3;
    conf.firmwareVersion = "1.4k.2";
    conf.regulatoryDomain = c.domain;
    conf.wepState = c.wep;
    dlg->ShowStatus(conf);
    EXPECT_EQ(dlg->itemText(IDC_REGULATION), c.domainShown) << "domain " << c.domain;
    EXPECT_EQ(dlg->itemText(IDC_WEP), c.wepShown) << "WEP " << c.wep;
    EXPECT_EQ(dlg->itemText(IDC_ESSID), "Net");
    EXPECT_EQ(dlg->itemText(IDC_ASSOCIATED), "-3");
    EXPECT_EQ(dlg->itemText(IDC_FIRMWARE), "1.4k.2");
  }
  // ClearStatus empties all five fields.
  dlg->ClearStatus();
  for (int id : {IDC_ESSID, IDC_ASSOCIATED, IDC_REGULATION, IDC_FIRMWARE, IDC_WEP})
    EXPECT_EQ(dlg->itemText(id), "");
}

// ---- Configration and Reload Default ----

TEST_F(ManagerTest, ConfigrationWhileAConnectionRunsDoesNothing) {
  // Each answer comes 300 ms late, so the second connection is still waiting when the click lands.
  addAccessPoints(2, apsim::Faults{.delayMillis = 300});
  openAndDiscover();
  selectRow(0);
  answerPassword("public");
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());
  ASSERT_TRUE(button(IDC_CONFIGRATION).enabled());

  // While the next connection waits for its answer, the user clicks Configration.
  bool reached = false;
  selectRow(1);
  // The script types the password, schedules a Configration click 50 ms later through the event
  // loop, then presses OK, so the click reaches the dialog mid-connection.
  ui.responder().onModal("CInputPasswordDlg", [&](Form& f) {
    auto& d = static_cast<CInputPasswordDlg&>(f);
    d.item<Edit>(IDC_PASSWORD).type("public");
    clock.scheduleAfter(50, [&] { app.post([&] { reached = button(IDC_CONFIGRATION).click(); }); });
    d.item<Button>(1).click();
  });
  const std::size_t before = network.traffic().size();
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());
  // reached is true only if the click went to an enabled button.
  ASSERT_TRUE(reached) << "the click did not reach the enabled button during the connection";
  // Nothing opened and no box shown: the click was ignored.
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(boxTexts().empty());
  // Only the connection's own reads went out: sysDescr/operChannelID, then the status read.
  for (const auto& r : requestsSince(before)) EXPECT_EQ(r.to, addressOf(1));
  EXPECT_EQ(list().cell(1, 3), "CONNECTED");
}

struct ConfigCase {
  const char* name;
  // What the fixture's opener returns.
  int dialogResult;
  // Whether Find AP should run again.
  bool rediscovers;
};

class ConfigrationTest : public ManagerTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigrationTest, TheDialogGetsTheRecordAndOkRediscoversAfter750Ms) {
  addAccessPoints(2);
  openAndDiscover();
  selectRow(0);
  answerPassword("public");
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());
  openerResult = GetParam().dialogResult;
  // Fleet index of row 0, read from its address as in the row tests.
  const auto n = static_cast<std::size_t>(std::stoi(list().cell(0, 2).substr(8)) - 2);
  platform::Millis clickedAt = clock.now();
  const std::size_t before = network.traffic().size();
  ASSERT_TRUE(button(IDC_CONFIGRATION).click());
  // The opener got exactly one record, with that member's ESSID.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].essid, apsim::fleetMemberSettings(n).essid);
  if (GetParam().rediscovers) {
    // Find AP ran again after the 750 ms wait: the connection's state is gone, the buttons are
    // off again, and the rows come back with the discovery.
    const auto sent = requestsSince(before);
    const auto broadcast =
        std::find_if(sent.begin(), sent.end(), [](const Request& r) { return r.to == "127.255.255.255"; });
    ASSERT_NE(broadcast, sent.end());
    EXPECT_GE(broadcast->at - clickedAt, 750);
    EXPECT_EQ(list().rowCount(), 0);
    EXPECT_FALSE(button(IDC_CONFIGRATION).enabled());
    EXPECT_EQ(dlg->connectedIndex(), CApManagerDlg::kNoRow);
    ui.advance(6000);
    EXPECT_EQ(list().rowCount(), 2);
    EXPECT_EQ(column(3), (std::vector<std::string>{"", ""}));
  } else {
    // Cancel keeps the rows and the connection, and no discovery timer is pending.
    EXPECT_EQ(list().rowCount(), 2);
    EXPECT_TRUE(button(IDC_CONFIGRATION).enabled());
    EXPECT_FALSE(ui.timerDue(*dlg, CApManagerDlg::kDiscoveryTimer).has_value());
  }
}

// OK rediscovers; Cancel does not.
INSTANTIATE_TEST_SUITE_P(Results, ConfigrationTest,
                         ::testing::Values(ConfigCase{"saved", modal::ok, true},
                                           ConfigCase{"cancelled", modal::cancel, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ManagerTest, AFailedConfigurationReadShowsReadConfFail) {
  addAccessPoints(1);
  openAndDiscover();
  selectRow(0);
  answerPassword("public");
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());
  // After connecting, every packet is lost, so the configuration read fails.
  network.setLossFilter([](const platform::MemoryNetwork::Sent&) { return true; });
  // The failure shows READ CONF FAIL captioned snmp and the opener is never called.
  ui.responder().expectMessage({.text = "READ CONF FAIL", .caption = "snmp", .exactText = true});
  ASSERT_TRUE(button(IDC_CONFIGRATION).click());
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(ui.responder().unmet().empty());
}

// The program's opener: CConfigDlg over the main dialog's access point, with the record's values
// and its regulatory domain's channel range.
TEST_F(ManagerTest, ConfigrationOpensTheConfigurationDialogWithTheRecordsValues) {
  auto settings = apsim::fleetMemberSettings(0);
  settings.regulatoryDomain = 0x32;  // FRANCE: channels 10 to 13
  settings.channel = 11;
  settings.dhcp = 1;
  fleet->add(kFirst, settings);
  // The real opener replaces the fixture's recording one.
  opener = OpenConfigDialog;
  openAndDiscover();
  selectRow(0);
  answerPassword("public");
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());
  ASSERT_EQ(dlg->itemText(IDC_REGULATION), "FRANCE");

  bool shown = false;
  // Matched by the configuration dialog's caption.
  ui.responder().onModal("Access Point Configuration Setting", [&](Form& f) {
    shown = true;
    auto& c = static_cast<CConfigDlg&>(f);
    EXPECT_EQ(c.parentForm(), dlg.get());
    // Items 1007, 1008 and 1009 hold name, ESSID and channel; up-down 1010 is limited to 10 to 13
    // and address control 1014 shows the member's address.
    EXPECT_EQ(c.itemText(1007), settings.name);
    EXPECT_EQ(c.itemText(1008), settings.essid);
    EXPECT_EQ(c.itemText(1009), "11");
    EXPECT_EQ(c.lowestChannel, 10);
    EXPECT_EQ(c.highestChannel, 13);
    EXPECT_EQ(c.item<UpDown>(1010).minimum(), 10);
    EXPECT_EQ(c.item<UpDown>(1010).maximum(), 13);
    EXPECT_EQ(c.item<platform::ui::IpAddress>(1014).dotted(), "192.168.2.10");
    EXPECT_TRUE(c.dhcpClient);
    // Item 2 cancels, so no new search follows.
    c.item<Button>(2).click();
  });
  ASSERT_TRUE(button(IDC_CONFIGRATION).click());
  EXPECT_TRUE(shown);
  // Cancelled: no new search.
  EXPECT_EQ(list().cell(0, 3), "CONNECTED");
}

// The dialog keeps at most 128 access points however many answer.
TEST_F(ManagerTest, TheListKeepsAtMost128AccessPoints) {
  // 131 answer, three more than the 128 kept.
  addAccessPoints(131);
  openAndDiscover();
  EXPECT_EQ(dlg->listCount(), CAccessPoint::kMaxListed);
  EXPECT_EQ(list().rowCount(), CAccessPoint::kMaxListed);
  const auto addresses = column(2);
  // The kept rows all have different addresses.
  EXPECT_EQ(std::set<std::string>(addresses.begin(), addresses.end()).size(), addresses.size());
}

struct ReloadCase {
  const char* name;
  // Answer given to the CONFIRM box.
  platform::MessageResult answer;
  bool silent;  // the access point does not answer
  // The failure box expected after Yes, if any.
  std::vector<std::string> boxes;
  // How many times the access point must have loaded its defaults.
  int defaultsLoaded;
};

class ReloadTest : public ManagerTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadTest, OnlyYesRestoresTheDefaultsAndRediscovers) {
  const auto& c = GetParam();
  addAccessPoints(2);
  openAndDiscover();
  selectRow(1);
  answerPassword("public");
  ASSERT_TRUE(button(IDC_CONNECT_AP).click());
  // Which fleet member sits on row 1, for checking defaultsLoaded.
  const int connectedAp = list().cell(1, 2) == addressOf(0) ? 0 : 1;
  ASSERT_TRUE(button(IDC_RELOAD_DEFAULT).enabled());
  if (c.silent) network.setLossFilter([](const platform::MemoryNetwork::Sent&) { return true; });
  // The confirmation is a Yes/No question captioned CONFIRM, answered with the case's answer.
  ui.responder().expectMessage({.text = "Do you want to restore default values?",
                                .caption = "CONFIRM",
                                .icon = platform::MessageIcon::Question,
                                .buttons = platform::MessageButtons::YesNo,
                                .answer = c.answer,
                                .exactText = true});
  if (!c.boxes.empty())
    ui.responder().expectMessage({.text = c.boxes.back(), .caption = "snmp", .exactText = true});
  const std::size_t before = network.traffic().size();
  const platform::Millis clickedAt = clock.now();
  ASSERT_TRUE(button(IDC_RELOAD_DEFAULT).click());
  EXPECT_TRUE(ui.responder().unmet().empty());
  // Only Yes with an answering access point loads the defaults, once.
  EXPECT_EQ(fleet->accessPoint(static_cast<std::size_t>(connectedAp)).defaultsLoaded(), c.defaultsLoaded);
  if (c.answer == platform::MessageResult::No) {
    EXPECT_EQ(network.traffic().size(), before) << "No sends nothing";
    EXPECT_EQ(list().rowCount(), 2);
  } else if (c.silent) {
    EXPECT_EQ(list().rowCount(), 2) << "the list stays after a failure";
  } else {
    // The access point restarts; after the 2000 ms wait the list is searched again.
    const auto sent = requestsSince(before);
    const auto broadcast =
        std::find_if(sent.begin(), sent.end(), [](const Request& r) { return r.to == "127.255.255.255"; });
    ASSERT_NE(broadcast, sent.end());
    EXPECT_GE(broadcast->at - clickedAt, 2000);
    // The connection is reset to no row and unknown status, and Reload Default is off until a new
    // connection.
    EXPECT_EQ(dlg->connectedIndex(), CApManagerDlg::kNoRow);
    EXPECT_EQ(dlg->connectionStatus(), CApManagerDlg::kStatusUnknown);
    EXPECT_FALSE(button(IDC_RELOAD_DEFAULT).enabled());
    ui.advance(6000);
    EXPECT_EQ(list().rowCount(), 2);
    EXPECT_EQ(column(3), (std::vector<std::string>{"", ""}));
  }
}

// No sends nothing; Yes reloads and rediscovers; Yes without an answer shows RELOAD FAIL and keeps
// the list.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReloadTest,
    ::testing::Values(ReloadCase{"no", platform::MessageResult::No, false, {}, 0},
                      ReloadCase{"yes", platform::MessageResult::Yes, false, {}, 1},
                      ReloadCase{"yes_but_silent", platform::MessageResult::Yes, true, {"RELOAD FAIL"}, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// Help and F1 on Find AP each record the main dialog's help context, 2005.
TEST_F(ManagerTest, HelpAndF1OpenTheMainDialogsContext) {
  openAndDiscover();
  ASSERT_TRUE(button(IDC_HELP_BUTTON).click());
  ASSERT_TRUE(button(IDC_FIND_AP).pressKey(Key::F1));
  EXPECT_EQ(ui.helpContexts(), (std::vector<int>{2005, 2005}));
}

}  // namespace
}  // namespace manager::test
