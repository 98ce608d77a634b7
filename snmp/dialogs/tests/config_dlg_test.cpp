// CConfigDlg against a simulated access point: channel ranges, what opening shows, every check
// and result of Save, and the password and advanced buttons.
#include "snmp/dialogs/config_dlg.h"

#include "snmp/dialogs/dialog_support.h"
#include "snmp/dialogs/password_config_dlg.h"
#include "snmp/dialogs/tests/dialog_fixture.h"

namespace manager::test {
namespace {

using namespace platform::ui;

// The expected ranges are the table ChannelRangeOf must give; 0x40, 0 and -1 yield no range at
// all.
TEST(ChannelRange, EveryRegulatoryDomain) {
  struct Case {
    int domain;
    std::optional<std::pair<int, int>> range;
  } cases[] = {
      {0x10, {{1, 11}}}, {0x20, {{1, 11}}},    {0x30, {{1, 13}}}, {0x31, {{10, 11}}}, {0x32, {{10, 13}}},
      {0x41, {{1, 14}}}, {0x40, std::nullopt}, {0, std::nullopt}, {-1, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ChannelRangeOf(c.domain), c.range) << c.domain;
}

// ParseDotted returns true once at least the first number is read. Numbers after a fourth are
// ignored, missing ones become 0 and out-of-byte values are kept as typed. A number too big for
// int is held at 2147483647. The prefill of 9s shows that every element is overwritten, even when
// reading fails.
TEST(DottedAddress, ReadsAsFarAsItCanWithoutOverflow) {
  struct Case {
    const char* text;
    bool read;
    std::array<int, 4> numbers;
  } cases[] = {
      {"192.168.2.10", true, {192, 168, 2, 10}},
      {"10.1", true, {10, 1, 0, 0}},
      {"", false, {0, 0, 0, 0}},
      {"x.1.2.3", false, {0, 0, 0, 0}},
      {"1.2.3.4.5", true, {1, 2, 3, 4}},
      {"-1.300.2.3", true, {-1, 300, 2, 3}},
      {"99999999999999999999.1.2.3", true, {2147483647, 1, 2, 3}},  // held, not overflowed
  };
  for (const auto& c : cases) {
    std::array<int, 4> n{9, 9, 9, 9};
    EXPECT_EQ(ParseDotted(c.text, n), c.read) << c.text;
    EXPECT_EQ(n, c.numbers) << c.text;
  }
  EXPECT_EQ(FormatDotted({223, 0, 0, 1}), "223.0.0.1");
}

// Each test gets a fresh simulated access point and connected CAccessPoint from DialogTest.
class ConfigDialog : public DialogTest {
 protected:
  // Opens the dialog as the main dialog does: the configuration read, copied in, the range set.
  FormPtr<CConfigDlg> open() {
    // The configuration must be read successfully, or the fields copied below are left at their
    // defaults.
    ApConfiguration conf;
    EXPECT_TRUE(ap->GetConfiguration(conf));
    auto dlg = app.createForm<CConfigDlg>(nullptr, ap.get());
    dlg->apName = conf.apName;
    dlg->ssid = conf.essid;
    dlg->channel = conf.channel;
    dlg->rtsThreshold = conf.rtsThreshold;
    dlg->ipAddress = conf.ipAddress;
    dlg->subnetMask = conf.subnetMask;
    dlg->gateway = conf.gateway;
    dlg->dhcpClient = conf.dhcp;
    // Sets lowestChannel and highestChannel from the domain, which the up-down control later uses
    // as its limits.
    dlg->setChannelRange(conf.regulatoryDomain);
    return dlg;
  }
  // The script runs once the modal form named "CConfigDlg" opens; it must end the dialog by a
  // button for doModal to return its result.
  int run(CConfigDlg& dlg, std::function<void(CConfigDlg&)> script) {
    ui.responder().onModal("CConfigDlg", [&dlg, script](Form&) { script(dlg); });
    return dlg.doModal();
  }
};

TEST_F(ConfigDialog, OpeningShowsTheAccessPointsValues) {
  // Domain 0x32 gives channels 10 to 13 in the first test, so the arrows must stop at 13.
  device().regulatoryDomain = 0x32;
  Bitmap saveBitmap(32, 32, colors::white);
  // Only bitmap 150 exists, so the save button (1019) shows an image while the password button
  // (1020) keeps its caption.
  app.resources().addBitmap(150, saveBitmap);
  auto dlg = open();
  // Cleared after open but before the modal runs, so the dialog itself must turn an empty gateway
  // into a blank control.
  dlg->gateway = "";  // an access point that reports no gateway
  EXPECT_EQ(dlg->lowestChannel, 10);
  EXPECT_EQ(dlg->highestChannel, 13);
  run(*dlg, [&](CConfigDlg& d) {
    EXPECT_EQ(d.caption(), "Access Point Configuration Setting");
    EXPECT_EQ(d.itemText(1007), "AP-01");
    EXPECT_EQ(d.itemText(1008), "WLAN-01");
    EXPECT_EQ(d.itemText(1009), "1");
    EXPECT_EQ(d.itemText(1011), "2347");
    EXPECT_EQ(d.item<IpAddress>(1014).dotted(), "192.168.2.10");
    EXPECT_EQ(d.item<IpAddress>(1015).dotted(), "255.255.255.0");
    EXPECT_TRUE(d.item<IpAddress>(1016).isBlank()) << "an empty gateway leaves the control blank";
    // Address fields: the first octet of the IP address allows 1 to 223 and its last 1 to 254; the
    // mask's last octet allows 0 to 254; the gateway's first octet allows 0 to 223.
    EXPECT_EQ(d.item<IpAddress>(1014).range(0), (std::pair{1, 223}));
    EXPECT_EQ(d.item<IpAddress>(1014).range(3), (std::pair{1, 254}));
    EXPECT_EQ(d.item<IpAddress>(1015).range(3), (std::pair{0, 254}));
    EXPECT_EQ(d.item<IpAddress>(1016).range(0), (std::pair{0, 223}));
    EXPECT_EQ(d.item<UpDown>(1010).minimum(), 10);
    EXPECT_EQ(d.item<UpDown>(1010).maximum(), 13);
    EXPECT_EQ(d.item<UpDown>(1012).maximum(), 2346);
    EXPECT_EQ(d.item<ComboBox>(1017).items(), (std::vector<std::string>{"DISABLE", "ENABLE"}));
    EXPECT_EQ(d.item<ComboBox>(1017).itemIndex(), 0);
    EXPECT_TRUE(d.item(1014).enabled());
    EXPECT_FALSE(d.item(1013).visible());
    EXPECT_FALSE(d.item(1013).enabled());
    EXPECT_TRUE(d.item<Button>(1019).bitmap().has_value());
    EXPECT_FALSE(d.item<Button>(1020).bitmap().has_value()) << "a missing bitmap leaves the caption";
    const std::pair<int, const char*> tips[] = {{1018, "Encryption (WEP)"},
                                                {1019, "SAVE Setting"},
                                                {1020, "Change Password"},
                                                {1021, "Advance Setting"},
                                                {1007, ""},
                                                {3, ""}};
    for (const auto& [id, tip] : tips) EXPECT_EQ(d.tooltipText(id), tip) << id;
    // The DHCP rule: the address controls follow the list, their contents stay.
    d.item<ComboBox>(1017).select(1);
    for (int id : {1014, 1015, 1016}) EXPECT_FALSE(d.item(id).enabled()) << id;
    EXPECT_EQ(d.item<IpAddress>(1014).dotted(), "192.168.2.10");
    d.item<ComboBox>(1017).select(0);
    for (int id : {1014, 1015, 1016}) EXPECT_TRUE(d.item(id).enabled()) << id;
    // Help and F1 each open help with context 2004, hence the two entries checked after the modal
    // ends.
    d.item<Button>(3).click();
    EXPECT_TRUE(d.handleKey(d.focusedControl(), Key::F1, {}));
    d.item<Button>(2).click();
  });
  EXPECT_EQ(ui.helpContexts(), (std::vector<int>{2004, 2004}));
  EXPECT_EQ(restarts(), 0);
  EXPECT_EQ(device().name, "AP-01") << "Cancel writes nothing";
}

TEST_F(ConfigDialog, SaveWritesWhatTheFieldsHoldAndRestarts) {
  struct Case {
    const char* what;
    std::function<void(CConfigDlg&)> edit;
    std::function<void(const apsim::ApSettings&)> check;
  };
  // Each case edits fields, then clicks Save (1019); the dialog must end with OK, write the edits,
  // restart the access point once and show no message box.
  const Case cases[] = {
      {"an SSID of 31 characters; a 32nd cannot be typed",
       [](CConfigDlg& d) {
         d.item<Edit>(1008).setText("");
         EXPECT_FALSE(d.item<Edit>(1008).type(std::string(32, 's')));
       },
       [](const apsim::ApSettings& s) { EXPECT_EQ(s.essid, std::string(31, 's')); }},
      {"a blank first address field becomes 223; a blank mask 0.0.0.0",
       [](CConfigDlg& d) {
         d.item<IpAddress>(1014).typeField(0, "");
         d.item<IpAddress>(1015).clearAddress();
       },
       [](const apsim::ApSettings& s) {
         EXPECT_EQ(s.ipAddress, 0xDFA8020Au);
         EXPECT_EQ(s.ipMask, 0u);
       }},
      {"ENABLE disables the address controls but their contents are written",
       [](CConfigDlg& d) {
         d.item<IpAddress>(1016).typeField(3, "254");
         d.item<ComboBox>(1017).select(1);
       },
       [](const apsim::ApSettings& s) {
         EXPECT_EQ(s.dhcp, 1);
         EXPECT_EQ(s.gateway, 0xC0A802FEu);
         EXPECT_EQ(s.ipAddress, 0xC0A8020Au);
       }},
      {"an RTS threshold typed within the field's four digits",
       [](CConfigDlg& d) {
         d.item<Edit>(1011).setText("");
         d.item<Edit>(1011).type("5000");
         // The expected 2345 is one step below the up-down maximum of 2346, checked when the
         // dialog opened.
         d.item<UpDown>(1012).down();
       },
       [](const apsim::ApSettings& s) { EXPECT_EQ(s.rtsThreshold, 2345); }},
      {"the channel arrows stop at the domain's highest channel",
       [](CConfigDlg& d) {
         // Twenty steps up from channel 1 would pass 13, so the written 13 shows the arrows stop
         // there.
         for (int i = 0; i < 20; ++i) d.item<UpDown>(1010).up();
         d.item<Edit>(1007).setText("Hall");
       },
       [](const apsim::ApSettings& s) {
         EXPECT_EQ(s.channel, 13);
         EXPECT_EQ(s.name, "Hall");
         // With the list left on DISABLE the value written is 2, whereas ENABLE gave 1 in the case
         // above.
         EXPECT_EQ(s.dhcp, 2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from fresh access point settings, so an earlier case's save cannot affect
    // the next.
    device() = apsim::fleetMemberSettings(0, "pw");
    const int before = restarts();
    auto dlg = open();
    EXPECT_EQ(run(*dlg,
                  [&](CConfigDlg& d) {
                    c.edit(d);
                    d.item<Button>(1019).click();
                  }),
              modal::ok);
    c.check(device());
    EXPECT_EQ(restarts(), before + 1);
    EXPECT_TRUE(boxTexts().empty()) << ::testing::PrintToString(boxTexts());
    // Moves time past the fleet's 2000 ms restart so that the next open finds the access point
    // answering again.
    clock.advance(2500);  // the access point is back
  }
}

TEST_F(ConfigDialog, AnEmptySsidIsRefusedAndNothingIsWritten) {
  ui.responder().expectMessage({.text = "You have to set value in SSID.",
                                .caption = "WARNING",
                                .icon = platform::MessageIcon::Warning,
                                .exactText = true});
  auto dlg = open();
  EXPECT_EQ(run(*dlg,
                [](CConfigDlg& d) {
                  d.item<Edit>(1008).setText("");
                  d.item<Button>(1019).click();
                  // An empty SSID leaves the modal result unset and puts focus back on the SSID
                  // field; Cancel then ends the dialog.
                  EXPECT_EQ(d.modalResult(), modal::none) << "the dialog stays open";
                  EXPECT_TRUE(d.item(1008).focused());
                  d.item<Button>(2).click();
                }),
            modal::cancel);
  EXPECT_EQ(device().essid, "WLAN-01");
  EXPECT_EQ(restarts(), 0);
}

TEST_F(ConfigDialog, FailedWriteOrRestartIsReportedAndTheDialogStillEndsWithOk) {
  struct Case {
    const char* what;
    std::function<void()> fault;
    const char* message;
    bool written;
    bool restarted;  // the access point went through a restart (even one it answered with an error)
  };
  // written tells whether the renamed SSID reached the device; restarted tells whether a restart
  // request was carried out.
  const Case cases[] = {
      {"the access point stops answering", [this] { silence(); }, "SET CONFIGURATION FAIL", false, false},
      {"the restart is refused", [this] { refuse("sysUpload"); }, "RESET_FAIL", true, true},
      // The simulated access point carries the write out but answers with an error status.
      {"the write is answered with an error", [this] { refuse("operChannelID"); }, "SET CONFIGURATION FAIL",
       true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = restarts();
    auto dlg = open();
    expectFailure(c.message);
    // Any box other than the expected failure, such as the access layer's own error report, is
    // answered and not counted as unmet.
    ui.responder().alwaysAnswer({.text = "Unexpected Error"});  // the access layer's own report
    EXPECT_EQ(run(*dlg,
                  [&](CConfigDlg& d) {
                    d.item<Edit>(1008).setText("Renamed");
                    c.fault();
                    d.item<Button>(1019).click();
                  }),
              modal::ok);
    EXPECT_EQ(device().essid == "Renamed", c.written);
    EXPECT_EQ(restarts() - before, c.restarted ? 1 : 0);
    // An empty unmet list proves the expected failure box was shown.
    EXPECT_EQ(ui.responder().unmet(), std::vector<std::string>{});
    // The hook, faults and SSID are reset and time moves past any pending restart, so every case
    // starts from the same state.
    ui.responder().clear();
    fleet_->onRequest = nullptr;
    fleet_->faults(0) = {};
    device().essid = "WLAN-01";
    clock.advance(5000);
  }
}

TEST_F(ConfigDialog, AnRtsThresholdBeyondTheArrowsIsSentAsTyped) {
  std::vector<platform::snmp::ber::Value> sent;
  recordSets("operRTSThreshold", sent);
  auto dlg = open();
  // The simulated access point refuses it (its range ends at 2347); the dialog still ends.
  ui.responder().alwaysAnswer({.text = "Unexpected Error on setting configuration values"});
  expectFailure("SET CONFIGURATION FAIL");
  EXPECT_EQ(run(*dlg,
                [](CConfigDlg& d) {
                  d.item<Edit>(1011).setText("");
                  // The field takes four digits, so "99999" is sent as 9999, which the simulated
                  // access point rejects; the failure box appears and no restart follows.
                  d.item<Edit>(1011).type("99999");
                  d.item<Button>(1019).click();
                }),
            modal::ok);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front().number, 9999);
  EXPECT_EQ(restarts(), 0);
}

// A channel that is not a number shows the integer warning, but Save still writes the rest and
// restarts once.
TEST_F(ConfigDialog, AChannelThatIsNotANumberIsReportedAndSaveGoesOn) {
  ui.responder().expectMessage(
      platform::ui::MessageExpectation{.text = "Please enter an integer.", .exactText = true});
  auto dlg = open();
  EXPECT_EQ(run(*dlg,
                [](CConfigDlg& d) {
                  d.item<Edit>(1009).setText("x");
                  d.item<Button>(1019).click();
                }),
            modal::ok);
  EXPECT_EQ(device().channel, 1) << "the member kept the channel it held";
  EXPECT_EQ(restarts(), 1);
}

// The password dialog's script types matching entries and clicks OK; the configuration dialog must
// stay open while the new password reaches the device.
TEST_F(ConfigDialog, PasswordButtonWritesTheNewPasswordAndStaysOpen) {
  auto dlg = open();
  ui.responder().onModal("CPasswordConfigDlg", [](Form& f) {
    auto& p = static_cast<CPasswordConfigDlg&>(f);
    p.item<Edit>(1048).type("secret");
    p.item<Edit>(1049).type("secret");
    p.item<Button>(1).click();
  });
  EXPECT_EQ(run(*dlg,
                [](CConfigDlg& d) {
                  d.item<Button>(1020).click();
                  EXPECT_EQ(d.modalResult(), modal::none);
                  d.item<Button>(2).click();
                }),
            modal::cancel);
  EXPECT_EQ(device().password, "secret");
}

TEST_F(ConfigDialog, PasswordThatCannotBeWrittenIsReported) {
  auto dlg = open();
  ui.responder().onModal("CPasswordConfigDlg", [](Form& f) {
    auto& p = static_cast<CPasswordConfigDlg&>(f);
    p.item<Edit>(1048).type("secret");
    p.item<Edit>(1049).type("secret");
    p.item<Button>(1).click();
  });
  expectFailure("SET PASSWORD FAILED");
  run(*dlg, [this](CConfigDlg& d) {
    // Silenced before the click, so the password write fails with "SET PASSWORD FAILED" and the
    // device keeps "pw".
    silence();
    d.item<Button>(1020).click();
    EXPECT_EQ(d.modalResult(), modal::none);
    d.item<Button>(2).click();
  });
  EXPECT_EQ(device().password, "pw");
}

TEST_F(ConfigDialog, AdvancesAsksFirst) {
  // No is tried first; only Yes may open the advanced dialog, whose script cancels it at once.
  for (auto answer : {platform::MessageResult::No, platform::MessageResult::Yes}) {
    auto dlg = open();
    ui.responder().expectMessage(
        {.text = "Please refer the menu setting instruction !!!\n  Do you want to continue ?",
         .caption = "snmp",
         .icon = platform::MessageIcon::Question,
         .buttons = platform::MessageButtons::YesNo,
         .answer = answer,
         .exactText = true});
    bool advancedOpened = false;
    ui.responder().onModal("CAdvancedDlg", [&](Form& f) {
      advancedOpened = true;
      EXPECT_EQ(f.caption(), "Advances Setting");
      f.setModalResult(modal::cancel);
    });
    run(*dlg, [](CConfigDlg& d) {
      d.item<Button>(1021).click();
      d.item<Button>(2).click();
    });
    EXPECT_EQ(advancedOpened, answer == platform::MessageResult::Yes);
    // The question was asked; after No only the script of the advanced dialog is left over.
    EXPECT_EQ(ui.responder().unmet().size(), answer == platform::MessageResult::Yes ? 0u : 1u);
    // Drops the leftover advanced-dialog script after No, so that it cannot be matched in the next
    // round.
    ui.responder().clear();
  }
}

}  // namespace
}  // namespace manager::test
