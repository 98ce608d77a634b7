// CWepDlg against a simulated access point: layouts, the key-field check, both passphrase
// methods, Apply with its restart wait, failures and closing.
#include "snmp/dialogs/wep_dlg.h"

#include <cstdio>

#include "snmp/dialogs/tests/dialog_fixture.h"
#include "snmp/dialogs/wep_keys.h"

namespace manager::test {
namespace {

using namespace platform::ui;

// Fixture for CWepDlg with helpers that read the stored keys, open the dialog the way the
// application does, and wait out the restart after Apply.
class WepDialog : public DialogTest {
 protected:
  // Formats stored key k as two lower-case hex digits per byte; buf holds two digits and the
  // terminating null.
  std::string deviceKey(int k) {
    std::string hex;
    char buf[4];
    for (std::uint8_t b : device().wepKeys[static_cast<std::size_t>(k)]) {
      std::snprintf(buf, sizeof buf, "%02x", b);
      hex += buf;
    }
    return hex;
  }
  // Opens the dialog as the configuration dialog's WEP button does; `script` runs inside it.
  int open(std::function<void(CWepDlg&)> script) {
    // The handler receives the generic Form; the cast hands the script the CWepDlg being shown.
    ui.responder().onModal("CWepDlg", [script](Form& f) { script(static_cast<CWepDlg&>(f)); });
    // Returns what OpenWepDialog returns: -1 when the settings cannot be read, otherwise a number
    // the tests match to the list index of the mode last applied.
    return OpenWepDialog(app, nullptr, ap.get());
  }
  // The 20 key fields are ids 1025 to 1044, read in id order.
  static std::vector<std::string> fieldTexts(CWepDlg& d) {
    std::vector<std::string> t;
    for (int id = 1025; id <= 1044; ++id) t.push_back(d.itemText(id));
    return t;
  }
  static void closeAfterTheWait(CWepDlg& d) {
    // After Apply, Close stays disabled until a poll reaches the access point again.
    EXPECT_FALSE(d.item(2).enabled()) << "Close waits for the access point";
    // Pending messages are handled first, then 3000 ms of backend time lets the restart timer fire
    // once.
    d.app().processMessages();
    static_cast<HeadlessBackend&>(d.app().backend()).advance(3000);
    EXPECT_TRUE(d.item(2).enabled()) << "the first poll found the access point again";
    EXPECT_EQ(d.tickCount(), 1);
    d.item<Button>(2).click();
  }
};

TEST_F(WepDialog, OpeningShowsTheLayoutOfTheModeRead) {
  // Modes 2, 1 and 3 map to DISABLE, 64BITS and 128BITS; the radios and passphrase are disabled
  // for DISABLE, the key ID list is enabled only for 64-bit, and rows 3 and 4 of the key fields
  // are hidden for 128-bit.
  struct Case {
    int mode;
    int listIndex;
    bool radios, passphrase, keyId, rows3And4;
  } cases[] = {
      {2, 0, false, false, false, true},
      {1, 1, true, true, true, true},
      {3, 2, true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    device().wepMode = c.mode;
    // A default key ID of 2 shows as list index 1, since the list holds IDs 1 to 4 in order.
    device().defaultKeyId = 2;
    const int result = open([&](CWepDlg& d) {
      EXPECT_EQ(d.caption(), "Encryption Setting");
      EXPECT_EQ(d.item<ComboBox>(1019).items(), (std::vector<std::string>{"DISABLE", "64BITS", "128BITS"}));
      EXPECT_EQ(d.item<ComboBox>(1019).itemIndex(), c.listIndex);
      EXPECT_EQ(d.item<ComboBox>(1046).items(), (std::vector<std::string>{"1", "2", "3", "4"}));
      EXPECT_EQ(d.item<ComboBox>(1046).itemIndex(), 1);
      EXPECT_TRUE(d.item<RadioButton>(1020).checked());
      EXPECT_FALSE(d.item<RadioButton>(1023).checked());
      EXPECT_EQ(d.item(1020).enabled(), c.radios);
      EXPECT_EQ(d.item(1023).enabled(), c.radios);
      EXPECT_EQ(d.item(1022).enabled(), c.passphrase);
      EXPECT_EQ(d.item(1046).enabled(), c.keyId);
      EXPECT_FALSE(d.item(1024).enabled()) << "nothing to apply yet";
      for (int id = 1025; id <= 1044; ++id) EXPECT_FALSE(d.item(id).enabled()) << id;
      // Key fields open disabled and masked, each showing two asterisks instead of key digits.
      EXPECT_EQ(fieldTexts(d), std::vector<std::string>(20, "**"));
      for (int id : {1038, 1044, 1070, 1072}) EXPECT_EQ(d.item(id).visible(), c.rows3And4) << id;
      EXPECT_TRUE(d.item(1037).visible());
      // keyTexts holds four 10-digit key strings, all zeros here.
      EXPECT_EQ(d.keyTexts(), (WepKeyTexts{"0000000000", "0000000000", "0000000000", "0000000000"}));
      // Button 1047 and F1 each record help context 2006, which gives the six entries checked
      // after the three cases.
      d.item<Button>(1047).click();
      EXPECT_TRUE(d.handleKey(d.focusedControl(), Key::F1, {}));
      d.item<Button>(2).click();
    });
    // The result is the list index of the mode read: mode 2 gives 0, mode 1 gives 1 and mode 3
    // gives 2.
    EXPECT_EQ(result, c.mode == 2 ? 0 : c.mode == 1 ? 1 : 2);
  }
  EXPECT_EQ(ui.helpContexts(), (std::vector<int>(6, 2006)));
  EXPECT_EQ(restarts(), 0);
}

TEST_F(WepDialog, NotOpenedWhenTheSettingsCannotBeRead) {
  silence();
  expectFailure("GET WEP FAIL");
  // When the settings cannot be read, the dialog is not shown and -1 comes back.
  EXPECT_EQ(OpenWepDialog(app, nullptr, ap.get()), -1);
}

TEST_F(WepDialog, KeyFieldCheck) {
  // Field 1026 is the second pair of key 1, so "7" becomes 07 at digits 3 and 4, giving
  // 0007000000. Each non-hex character raises the warning and is replaced by 0 in place: g1
  // becomes 01, 5z becomes 50, and a lone z becomes 00. An asterisk or empty text leaves the key
  // unchanged and sets no pending edit.
  struct Case {
    const char* typed;
    const char* shown;
    const char* key1;
    bool warning;
    bool edited;
  } cases[] = {
      {"7", "7", "0007000000", false, true},  {"aB", "aB", "00aB000000", false, true},
      {"g1", "01", "0001000000", true, true}, {"zz", "00", "0000000000", true, true},
      {"z5", "05", "0005000000", true, true}, {"5z", "50", "0050000000", true, true},
      {"z", "00", "0000000000", true, true},  {"*", "*", "0000000000", false, false},
      {"", "", "0000000000", false, false},
  };
  device().wepMode = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case closes the dialog, possibly with a change pending; answering No to the save
    // question keeps any case from writing.
    ui.responder().alwaysAnswer(
        {.text = "Do you want to save the change?", .answer = platform::MessageResult::No});
    if (c.warning)
      ui.responder().expectMessage({.text = "Please enter 0-9 or a-f.",
                                    .caption = "WARNING",
                                    .icon = platform::MessageIcon::Error,
                                    .exactText = true});
    open([&](CWepDlg& d) {
      // Manual entry (radio 1023) enables the key fields and Apply.
      d.item<RadioButton>(1023).click();
      EXPECT_TRUE(d.item(1026).enabled()) << "manual entry opens the key fields";
      EXPECT_TRUE(d.item(1024).enabled());
      d.item<Edit>(1026).userReplace(c.typed);
      EXPECT_EQ(d.itemText(1026), c.shown);
      EXPECT_EQ(d.keyTexts()[0], c.key1);
      EXPECT_EQ((d.pendingChanges() & CWepDlg::kKeyEdited) != 0, c.edited);
      d.item<Button>(2).click();
    });
    // Drops this case's answers before the next one is set up.
    ui.responder().clear();
  }
}

TEST_F(WepDialog, ApplyWritesRestartsAndWaitsForTheAccessPoint) {
  const WepKeyTexts zero{"0000000000", "0000000000", "0000000000", "0000000000"};
  WepKeyTexts fromPhrase = zero;
  // The expected keys come from GenerateWep64Keys and Wep128KeyFromPassphrase applied to the
  // passphrases typed below.
  GenerateWep64Keys("secret", fromPhrase);
  const std::string wideKey = Wep128KeyFromPassphrase("abc");
  // A 128-bit key is 26 digits, so one 10-digit row plus 16 zeros fills a key.
  const std::string sixteenZeros(16, '0');
  struct Case {
    const char* what;
    int modeBefore;
    std::function<void(CWepDlg&)> edit;
    int mode;
    int keyId;
    WepKeyTexts keys;
    int result;
  } cases[] = {
      {"DISABLE writes four zero keys", 1, [](CWepDlg& d) { d.item<ComboBox>(1019).select(0); }, 2, 1, zero,
       0},
      {"64-bit keys from a passphrase", 1, [](CWepDlg& d) { d.item<Edit>(1022).type("secret"); }, 1, 1,
       fromPhrase, 1},
      {"64-bit with an empty passphrase keeps the keys; the key ID changes", 1,
       [](CWepDlg& d) { d.item<ComboBox>(1046).select(2); }, 1, 3, zero, 1},
      {"64-bit manual entry", 2,
       [](CWepDlg& d) {
         d.item<ComboBox>(1019).select(1);
         d.item<RadioButton>(1023).click();
         // Field 1025 is the first pair of key 1, and field 1044 is the last pair of key 4.
         d.item<Edit>(1025).userReplace("12");
         d.item<Edit>(1044).userReplace("Ef");
       },
       1, 1, WepKeyTexts{"1200000000", "0000000000", "0000000000", "00000000Ef"}, 1},
      {"128-bit key from a passphrase", 1,
       [](CWepDlg& d) {
         d.item<ComboBox>(1019).select(2);
         EXPECT_FALSE(d.item(1046).enabled());
         d.item<Edit>(1022).type("abc");
       },
       3, 1,
       // The key fields showed the new key while it was written: rows 2 and 3 took its digits.
       WepKeyTexts{wideKey, wideKey.substr(10, 10) + sixteenZeros,
                   wideKey.substr(20, 6) + "0000" + sixteenZeros, "0000000000" + sixteenZeros},
       2},
      {"128-bit key from manual entry", 1,
       [](CWepDlg& d) {
         // Thirteen fields from 1025 to 1037 take the 13 bytes: five in row 1, five in row 2 and
         // three in row 3. Keys 2 and 3 below hold what rows 2 and 3 show, padded with zeros.
         d.item<ComboBox>(1019).select(2);
         d.item<RadioButton>(1023).click();
         const char* bytes[] = {"01", "23", "45", "67", "89", "ab", "cd", "ef", "01", "23", "45", "67", "89"};
         for (int k = 0; k < 13; ++k) d.item<Edit>(1025 + k).userReplace(bytes[k]);
       },
       3, 1,
       WepKeyTexts{"0123456789abcdef0123456789", "abcdef0123" + sixteenZeros, "4567890000" + sixteenZeros,
                   "0000000000" + sixteenZeros},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from fresh settings, so earlier writes do not carry over.
    device() = apsim::fleetMemberSettings(0, "pw");
    device().wepMode = c.modeBefore;
    const int before = restarts();
    const int result = open([&](CWepDlg& d) {
      c.edit(d);
      ASSERT_TRUE(d.item(1024).enabled());
      // After Apply nothing is pending, the fields are masked again, and the mode and key ID lists
      // stay locked until the wait ends.
      d.item<Button>(1024).click();
      EXPECT_FALSE(d.item(1024).enabled());
      EXPECT_EQ(d.pendingChanges(), 0u);
      EXPECT_EQ(fieldTexts(d), std::vector<std::string>(20, "**"));
      EXPECT_FALSE(d.item(1019).enabled());
      EXPECT_FALSE(d.item(1046).enabled());
      closeAfterTheWait(d);
    });
    // Results are 0, 1 and 2 for DISABLE, 64-bit and 128-bit, the list index of the mode applied.
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(device().wepMode, c.mode);
    EXPECT_EQ(device().defaultKeyId, c.keyId);
    for (int k = 0; k < 4; ++k) {
      std::string want = c.keys[static_cast<std::size_t>(k)];
      // Lower-cased because deviceKey prints lower case while manual entry keeps the case typed,
      // such as Ef.
      for (char& ch : want) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(deviceKey(k), want) << "key " << k + 1;
    }
    // Each Apply causes exactly one restart and shows no message box.
    EXPECT_EQ(restarts(), before + 1);
    EXPECT_TRUE(boxTexts().empty()) << ::testing::PrintToString(boxTexts());
  }
}

TEST_F(WepDialog, AnAccessPointThatStaysAwayIsPolledTenTimesAtMost) {
  device().wepMode = 1;
  expectFailure("SET_WEP_FAIL");
  std::uint64_t requestsWhileWaiting = 0;
  open([&](CWepDlg& d) {
    // DISABLE is chosen so that Apply has a change to write.
    d.item<ComboBox>(1019).select(0);
    d.item<Button>(1024).click();
    // Silenced only after Apply, so the polls that follow go unanswered.
    silence();
    const std::uint64_t before = fleet_->requestsReceived(0);
    // Two minutes of backend time is far more than ten poll intervals of 3000 ms, which add up to
    // 30000 ms.
    ui.advance(120000);
    requestsWhileWaiting = fleet_->requestsReceived(0) - before;
    EXPECT_FALSE(ui.timerDue(d, CWepDlg::kRestartTimer).has_value()) << "the timer is stopped";
    // Ticks that come while a poll still waits fail at once (the access layer is busy) and count.
    EXPECT_GE(d.tickCount(), 10);
    // Once polling gives up, Close and the listed setting controls are enabled again.
    for (int id : {2, 1019, 1020, 1023, 1022, 1021, 1046, 1045}) EXPECT_TRUE(d.item(id).enabled()) << id;
    d.item<Button>(2).click();
  });
  EXPECT_GT(requestsWhileWaiting, 0u);
  EXPECT_LE(requestsWhileWaiting, 40u) << "ten polls of at most four attempts";
}

TEST_F(WepDialog, FailedWriteOrRestart) {
  struct Case {
    const char* what;
    int listIndex;
    std::function<void()> fault;
    const char* message;
  } cases[] = {
      {"64-bit write unanswered", 1, [this] { silence(); }, "SET WEP FAIL"},
      {"128-bit write unanswered", 2, [this] { silence(); }, "SET_WEP_FAIL"},
      {"restart refused", 0, [this] { refuse("sysUpload"); }, "RESET FAIL"},
  };
  ui.responder().alwaysAnswer({.text = "Unexpected Error"});  // the access layer's own report
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    device() = apsim::fleetMemberSettings(0, "pw");
    device().wepMode = c.listIndex == 1 ? 2 : 1;  // a mode change, so that there is something to apply
    expectFailure(c.message);
    open([&](CWepDlg& d) {
      d.item<ComboBox>(1019).select(c.listIndex);
      if (c.listIndex == 2) d.item<RadioButton>(1023).click();
      // The fault is set after the choices are made, so only Apply's write or restart meets it.
      c.fault();
      d.item<Button>(1024).click();
      EXPECT_FALSE(d.item(1024).enabled());
      EXPECT_EQ(d.pendingChanges(), 0u);
      // After a failure Close is usable at once, and the restart timer is never set.
      EXPECT_TRUE(d.item(2).enabled()) << "no restart wait";
      EXPECT_FALSE(ui.timerDue(d, CWepDlg::kRestartTimer).has_value());
      EXPECT_EQ(fieldTexts(d), std::vector<std::string>(20, "**"));
      d.item<Button>(2).click();
    });
    // Every expected message, including this case's failure text, must have been shown.
    EXPECT_EQ(ui.responder().unmet(), std::vector<std::string>{});
    // Fault hooks are removed so the next case starts with an access point that answers, and the
    // clock moves on 5000 ms.
    fleet_->onRequest = nullptr;
    fleet_->faults(0) = {};
    clock.advance(5000);
  }
}

TEST_F(WepDialog, ClosingWithPendingChangesAsks) {
  for (auto answer : {platform::MessageResult::No, platform::MessageResult::Yes}) {
    device() = apsim::fleetMemberSettings(0, "pw");
    device().wepMode = 1;
    const int before = restarts();
    ui.responder().expectMessage({.text = "Do you want to save the change?",
                                  .caption = "SAVE CHANGE",
                                  .icon = platform::MessageIcon::Question,
                                  .buttons = platform::MessageButtons::YesNo,
                                  .answer = answer,
                                  .exactText = true});
    const platform::Millis start = clock.now();
    const int result = open([](CWepDlg& d) {
      // DISABLE leaves a change pending, so Close asks whether to save it.
      d.item<ComboBox>(1019).select(0);
      d.item<Button>(2).click();
    });
    const bool yes = answer == platform::MessageResult::Yes;
    // Yes applies DISABLE, giving result 0, mode 2 and one restart; No keeps mode 1 and result 1.
    EXPECT_EQ(result, yes ? 0 : 1) << "the result follows the mode last applied";
    EXPECT_EQ(device().wepMode, yes ? 2 : 1);
    EXPECT_EQ(restarts(), before + (yes ? 1 : 0));
    EXPECT_LT(clock.now() - start, 6000) << "no wait for the access point after Yes";
    // The clock moves on 3000 ms before the next round.
    clock.advance(3000);
  }
}

TEST_F(WepDialog, TheCloseBoxActsAsTheCloseButton) {
  device().wepMode = 1;
  ui.responder().expectMessage(
      {.text = "Do you want to save the change?", .answer = platform::MessageResult::No, .exactText = true});
  const int result = open([&](CWepDlg& d) {
    d.item<ComboBox>(1019).select(0);
    d.item<Button>(1024).click();  // Apply: the restart wait begins
    d.close();
    EXPECT_EQ(d.modalResult(), modal::none) << "refused while Close is disabled";
    // One beep marks the refused close.
    EXPECT_EQ(ui.beeps(), 1);
    // 3000 ms lets the first poll find the access point, which ends the wait as in
    // closeAfterTheWait.
    ui.advance(3000);
    d.item<ComboBox>(1019).select(1);  // a pending change again
    // Closing now asks about the pending 64BITS choice, and the answer No keeps DISABLE on the
    // device.
    d.close();
  });
  EXPECT_EQ(result, 0) << "the mode last applied was DISABLE";
  EXPECT_EQ(device().wepMode, 2);
}

}  // namespace
}  // namespace manager::test
