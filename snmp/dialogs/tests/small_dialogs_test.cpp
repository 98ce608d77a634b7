// The password, advanced and bridge dialogs.
#include "snmp/dialogs/advanced_dlg.h"
#include "snmp/dialogs/bridge_dlg.h"
#include "snmp/dialogs/password_config_dlg.h"
#include "snmp/dialogs/tests/dialog_fixture.h"

namespace manager::test {
namespace {

using namespace platform::ui;

class PasswordDialog : public DialogTest {};

TEST_F(PasswordDialog, BothEntriesMustBeEqualAndNotEmpty) {
  struct Case {
    const char* typed;
    const char* confirmed;
    const char* message;  // nullptr: ends with OK
  } cases[] = {
      {"", "x", "Input password is not matched, Please enter it again."},
      {"abc", "ABC", "Input password is not matched, Please enter it again."},
      {"abc", "abc ", "Input password is not matched, Please enter it again."},
      {"", "", "Password can not be empty."},
      {"new one", "new one", nullptr},
  };
  // A mismatch is reported before emptiness: "" against "x" gives the mismatch message, and only
  // two empty entries give the empty-password one.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " / " + c.confirmed);
    // The expected warning is registered before the dialog opens, with its caption, icon and exact
    // text.
    if (c.message)
      ui.responder().expectMessage({.text = c.message,
                                    .caption = "PASSWORD",
                                    .icon = platform::MessageIcon::Warning,
                                    .exactText = true});
    // A new dialog for each case, so no typed text carries over from the previous one.
    auto dlg = app.createForm<CPasswordConfigDlg>(nullptr);
    ui.responder().onModal("CPasswordConfigDlg", [&](Form&) {
      EXPECT_EQ(dlg->caption(), "Password Configuration");
      // A non-zero password character means both entries mask what is typed.
      EXPECT_NE(dlg->item<Edit>(1048).passwordChar(), 0);
      EXPECT_NE(dlg->item<Edit>(1049).passwordChar(), 0);
      dlg->item<Edit>(1048).type(c.typed);
      dlg->item<Edit>(1049).type(c.confirmed);
      // Button 1 is OK; in the accepted case it ends the modal loop, so the script returns at
      // once.
      dlg->item<Button>(1).click();
      if (!c.message) return;
      // After a warning the dialog stays open and puts focus back on the first entry.
      EXPECT_EQ(dlg->modalResult(), modal::none);
      EXPECT_TRUE(dlg->item(1048).focused());
      // On a mismatch the first entry's text is also selected so it can be typed over; the empty
      // case only checks focus.
      if (std::string(c.message).starts_with("Input")) {
        EXPECT_EQ(dlg->item<Edit>(1048).selectedText(), c.typed);
      }
      // Button 2 cancels, which is why rejected cases end with cancel.
      dlg->item<Button>(2).click();
    });
    EXPECT_EQ(dlg->doModal(), c.message ? modal::cancel : modal::ok);
    if (!c.message) {
      // newPassword carries the accepted entry for the caller.
      EXPECT_EQ(dlg->newPassword, c.typed);
    }
  }
  // Checked once after all cases, the accepted one included.
  EXPECT_EQ(device().password, "pw") << "the dialog never writes by itself";
}

// The Help button and F1 each record context 2003, so two entries are expected; handleKey
// returning true means the key was handled.
TEST_F(PasswordDialog, HelpAndF1OpenItsContext) {
  auto dlg = app.createForm<CPasswordConfigDlg>(nullptr);
  ui.responder().onModal("CPasswordConfigDlg", [&](Form&) {
    dlg->item<Button>(3).click();
    EXPECT_TRUE(dlg->handleKey(dlg->focusedControl(), Key::F1, {}));
    dlg->item<Button>(2).click();
  });
  dlg->doModal();
  EXPECT_EQ(ui.helpContexts(), (std::vector<int>{2003, 2003}));
}

TEST_F(PasswordDialog, AdvancedDialogOpensTheFilterAndTheBridgeDialogs) {
  // Each child dialog records its caption and cancels, so control returns to the advanced dialog's
  // script, which then closes with OK.
  auto dlg = app.createForm<CAdvancedDlg>(nullptr, ap.get());
  std::vector<std::string> opened;
  for (const char* name : {"CMacFilterDlg", "CBridgeDlg"})
    ui.responder().onModal(name, [&opened](Form& f) {
      opened.push_back(f.caption());
      f.setModalResult(modal::cancel);
    });
  ui.responder().onModal("CAdvancedDlg", [&](Form&) {
    EXPECT_EQ(dlg->itemText(1075), "Mac Address Filiter");
    EXPECT_EQ(dlg->itemText(1076), "Bridge Setting");
    dlg->item<Button>(1075).click();
    dlg->item<Button>(1076).click();
    dlg->item<Button>(1).click();
  });
  EXPECT_EQ(dlg->doModal(), modal::ok);
  // Captions arrive in click order: the filter button first, then the bridge button.
  EXPECT_EQ(opened, (std::vector<std::string>{"MAC Address Filter", "Bridge Operation"}));
}

class BridgeDialog : public DialogTest {
 protected:
  // The four checked states come first, then the enabled states of the two bridge-type radios and
  // the address field, then the field's text.
  struct State {
    bool accessPoint, bridge, pointToPoint, multipoint;  // checked
    bool p2pEnabled, multipointEnabled, fieldEnabled;
    std::string field;
  };
  // Radios 1077, 1076, 1078 and 1079 are read in the order of State's first four fields.
  static State stateOf(CBridgeDlg& d) {
    return {d.item<RadioButton>(1077).checked(),
            d.item<RadioButton>(1076).checked(),
            d.item<RadioButton>(1078).checked(),
            d.item<RadioButton>(1079).checked(),
            d.item(1078).enabled(),
            d.item(1079).enabled(),
            d.item(1080).enabled(),
            d.itemText(1080)};
  }
  static void expectState(CBridgeDlg& d, const State& want) {
    const State got = stateOf(d);
    EXPECT_EQ(got.accessPoint, want.accessPoint);
    EXPECT_EQ(got.bridge, want.bridge);
    EXPECT_EQ(got.pointToPoint, want.pointToPoint);
    EXPECT_EQ(got.multipoint, want.multipoint);
    EXPECT_EQ(got.p2pEnabled, want.p2pEnabled);
    EXPECT_EQ(got.multipointEnabled, want.multipointEnabled);
    EXPECT_EQ(got.fieldEnabled, want.fieldEnabled);
    EXPECT_EQ(got.field, want.field);
  }
  // Creates a fresh dialog, runs the script inside its modal loop and returns the modal result;
  // the loop finishes before run returns, so the captured reference to dlg stays valid.
  int run(std::function<void(CBridgeDlg&)> script) {
    auto dlg = app.createForm<CBridgeDlg>(nullptr, ap.get());
    ui.responder().onModal("CBridgeDlg", [&](Form&) { script(*dlg); });
    return dlg->doModal();
  }
};

TEST_F(BridgeDialog, OpeningShowsTheModeReadFromTheAccessPoint) {
  // Mode 1 checks Wireless Bridge with point to multipoint, mode 2 checks Access Point with both
  // bridge-type radios disabled, and mode 4 checks Wireless Bridge with point to point and an
  // enabled address field.
  struct Case {
    int mode;
    State state;
  } cases[] = {
      {1, {false, true, false, true, true, true, false, ""}},
      {2, {true, false, false, false, false, false, false, ""}},
      {4,
       {false, true, true, false, true, true, true,
        "000A1B2C3D4E"}},  // the ":" gone; digits as the access layer writes them
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    device().bridgeMode = c.mode;
    device().remoteBridge = {0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E};
    run([&](CBridgeDlg& d) {
      EXPECT_EQ(d.caption(), "Bridge Operation");
      expectState(d, c.state);
      // The address field takes at most 12 characters, one per hex digit.
      EXPECT_EQ(d.item<Edit>(1080).maxLength(), 12u);
      d.item<Button>(2).click();
    });
  }
}

TEST_F(BridgeDialog, ClicksAndOkWriteTheChosenMode) {
  struct Case {
    const char* what;
    int modeBefore;
    std::function<void(CBridgeDlg&)> clicks;
    int modeAfter;
    apsim::Mac remoteAfter;
  } cases[] = {
      {"point to point, then Access Point: mode 2 with an empty address",
       4,
       [](CBridgeDlg& d) { d.item<RadioButton>(1077).click(); },
       2,
       {}},
      {"Wireless Bridge while Point to Point is still checked keeps point to point",
       4,
       [](CBridgeDlg& d) {
         // Access Point disables the address field; going back to Wireless Bridge enables it again
         // with point to point still checked, and the dialog's bridgeMode stays 4 throughout.
         d.item<RadioButton>(1077).click();
         EXPECT_FALSE(d.item(1080).enabled());
         d.item<RadioButton>(1076).click();
         EXPECT_TRUE(d.item(1080).enabled());
         EXPECT_EQ(d.bridgeMode, 4);
         // Emptied first, so the typed digits become the field's whole text.
         d.item<Edit>(1080).setText("");
         d.item<Edit>(1080).type("0050F2aabbcc");
       },
       4,
       {0x00, 0x50, 0xF2, 0xAA, 0xBB, 0xCC}},
      {"Wireless Bridge from access point mode chooses point to multipoint",
       2,
       [](CBridgeDlg& d) {
         // From mode 2 no bridge-type radio was checked, so Wireless Bridge picks point to
         // multipoint and keeps the field disabled.
         d.item<RadioButton>(1076).click();
         EXPECT_TRUE(d.item<RadioButton>(1079).checked());
         EXPECT_FALSE(d.item(1080).enabled());
       },
       1,
       {}},
      {"Point to Point after multipoint takes the typed address",
       1,
       [](CBridgeDlg& d) {
         // The twelve digits that fit, 0A0B0C0D0E0F, become the remote address that is written.
         d.item<RadioButton>(1078).click();
         EXPECT_TRUE(d.item(1080).enabled());
         EXPECT_FALSE(d.item<Edit>(1080).type("0A0B0C0D0E0F0"));  // the 13th does not go in
       },
       4,
       {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    device().bridgeMode = c.modeBefore;
    device().remoteBridge = {0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E};
    EXPECT_EQ(run([&](CBridgeDlg& d) {
                c.clicks(d);
                d.item<Button>(1).click();
              }),
              modal::ok);
    EXPECT_EQ(device().bridgeMode, c.modeAfter);
    // The remote address is compared only for mode 4; the other cases give no address to check.
    if (c.modeAfter == 4) {
      EXPECT_EQ(device().remoteBridge, c.remoteAfter);
    }
  }
  EXPECT_EQ(restarts(), 0) << "a bridge write is not followed by a restart";
}

TEST_F(BridgeDialog, ABadRemoteAddressIsSelectedAndNothingIsWritten) {
  // An 11-digit token, a 12-character token with a non-hex digit, and a 12-character colon form
  // that holds only four pairs.
  for (const char* typed : {"000a1b2c3d4", "000a1b2c3d4g", "00:0a:1b:2c:"}) {
    SCOPED_TRACE(typed);
    device().bridgeMode = 4;
    device().remoteBridge = {0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E};
    EXPECT_EQ(run([&](CBridgeDlg& d) {
                d.item<Edit>(1080).setText("");
                d.item<Edit>(1080).type(typed);
                d.item<Button>(1).click();
                // A bad address keeps the dialog open, focuses the field and selects its text from
                // the start.
                EXPECT_EQ(d.modalResult(), modal::none);
                EXPECT_TRUE(d.item(1080).focused());
                EXPECT_EQ(d.item<Edit>(1080).selectionStart(), 0u);
                // substr(0, 12) matches the field's limit; all three inputs already fit in 12
                // characters.
                EXPECT_EQ(d.item<Edit>(1080).selectedText(), std::string(typed).substr(0, 12));
                d.item<Button>(2).click();
              }),
              modal::cancel);
    // Cancelling after the refusal leaves the stored remote address as it was set before opening.
    EXPECT_EQ(device().remoteBridge, (apsim::Mac{0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E}));
  }
}

TEST_F(BridgeDialog, AnAccessPointThatDoesNotAnswerLeavesNothingChecked) {
  // The access point is silenced before opening, so the mode read fails with the expected message.
  silence();
  expectFailure("Get Bridge Operational Mode fail!!");
  EXPECT_EQ(run([&](CBridgeDlg& d) {
              // No radio is checked, while the two bridge-type radios and the address field stay
              // enabled.
              expectState(d, {false, false, false, false, true, true, true, ""});
              // Without a mode OK writes nothing and the dialog waits for a choice.
              d.item<Button>(1).click();
              EXPECT_EQ(d.modalResult(), modal::none);
              d.item<Button>(2).click();
            }),
            modal::cancel);
  // The whole run produces exactly one beep.
  EXPECT_EQ(ui.beeps(), 1);
}

}  // namespace
}  // namespace manager::test
