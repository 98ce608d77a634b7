/*
 * Builds the password dialog from a fixed template and checks its two entries when OK is pressed.
 * doDataExchange copies both edit fields into newPassword and confirmedPassword; onOK runs that
 * exchange first, then rejects a mismatch before an empty entry, and closes with modal::ok only
 * when both checks pass.
 */
#include "snmp/dialogs/password_config_dlg.h"

#include "platform/ui/application.h"
#include "platform/ui/controls.h"

namespace manager {

using namespace platform::ui;

namespace {

// Items 1048 and 1049 are the two fields read by doDataExchange and onOK; item 3 is Help, wired in
// the constructor.
const DialogTemplate kPasswordConfigTemplate{
    131,
    "Password Configuration",
    {0, 0, 226, 78},
    {
        {-1, ItemKind::Static, "New Password", {8, 12, 86, 9}, style::noWrap},
        {1048, ItemKind::Edit, "", {98, 10, 120, 13}, style::password | style::autoHScroll},
        {-1, ItemKind::Static, "Confirmed Password", {8, 32, 86, 9}, style::noWrap},
        {1049, ItemKind::Edit, "", {98, 30, 120, 13}, style::password | style::autoHScroll},
        {1, ItemKind::DefButton, "OK", {8, 56, 50, 14}},
        {2, ItemKind::Button, "Cancel", {88, 56, 50, 14}},
        {3, ItemKind::Button, "Help", {168, 56, 50, 14}},
    }};

}  // namespace

CPasswordConfigDlg::CPasswordConfigDlg(Application& app, Form* parent)
    : Dialog(app, kPasswordConfigTemplate, parent, "CPasswordConfigDlg") {
  setHelpContext(kHelpContext);
  onCommand(3, [this] { openHelp(); });
}

void CPasswordConfigDlg::doDataExchange(DataExchange& dx) {
  dx.text(1048, newPassword);
  dx.text(1049, confirmedPassword);
}

void CPasswordConfigDlg::onOK() {
  if (!updateData(true)) return;
  // The mismatch check comes first, so two different entries where one is empty get the mismatch
  // message; selecting the first field's text lets the user type over it.
  if (newPassword != confirmedPassword) {
    app().messageBox("Input password is not matched, Please enter it again.", "PASSWORD",
                     platform::MessageButtons::Ok, platform::MessageIcon::Warning);
    auto& field = item<Edit>(1048);
    field.setFocus();
    field.selectAll();
    return;
  }
  // Reached only when both entries are equal, so an empty first entry means both are empty.
  if (newPassword.empty()) {
    app().messageBox("Password can not be empty.", "PASSWORD", platform::MessageButtons::Ok,
                     platform::MessageIcon::Warning);
    focusItem(1048);
    return;
  }
  endDialog(modal::ok);
}

}  // namespace manager
