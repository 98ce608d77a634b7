/*
 * Defines the two Connect AP prompts from in-code templates: an IP address control or a password
 * edit, each above OK (item 1, the default button) and Cancel (item 2) in a 186 by 54 frame. Each
 * dialog fills its public string through data exchange when the dialog saves its controls.
 */
#include "snmp/app/input_dialogs.h"

#include "platform/ui/common_controls.h"

namespace manager {

using namespace platform::ui;

namespace {

const DialogTemplate kInputIp{IDD_INPUT_IP,
                              "Input IP Address",
                              {0, 0, 186, 54},
                              {
                                  {IDC_IPADDRESS, ItemKind::IpAddress, "", {7, 10, 120, 14}},
                                  {1, ItemKind::DefButton, "OK", {7, 33, 50, 14}},
                                  {2, ItemKind::Button, "Cancel", {129, 33, 50, 14}},
                              }};

const DialogTemplate kInputPassword{
    IDD_INPUT_PASSWORD,
    "Input PassWord",
    {0, 0, 186, 54},
    {
        {IDC_PASSWORD, ItemKind::Edit, "", {7, 10, 172, 14}, style::password | style::autoHScroll},
        {1, ItemKind::DefButton, "OK", {7, 33, 50, 14}},
        {2, ItemKind::Button, "Cancel", {129, 33, 50, 14}},
    }};

}  // namespace

CInputIpDlg::CInputIpDlg(Application& app, Form* parent) : Dialog(app, kInputIp, parent, "CInputIpDlg") {}

// Bounds are set per field before the base initialisation runs: the first field 1 to 223, the
// middle two 0 to 255, the last 0 to 254, so a first field of 0 or 224 is outside its range.
bool CInputIpDlg::onInitDialog() {
  auto& ip = item<IpAddress>(IDC_IPADDRESS);
  ip.setRange(0, 1, 223);
  ip.setRange(1, 0, 255);
  ip.setRange(2, 0, 255);
  ip.setRange(3, 0, 254);
  return Dialog::onInitDialog();
}

// Only the saving direction is handled, so nothing from an earlier address is copied back into the
// control.
void CInputIpDlg::doDataExchange(DataExchange& dx) {
  if (dx.saving()) address = item<IpAddress>(IDC_IPADDRESS).dotted();
}

CInputPasswordDlg::CInputPasswordDlg(Application& app, Form* parent)
    : Dialog(app, kInputPassword, parent, "CInputPasswordDlg") {}

// dx.text carries the edit's text in whichever direction the exchange runs.
void CInputPasswordDlg::doDataExchange(DataExchange& dx) {
  dx.text(IDC_PASSWORD, password);
}

}  // namespace manager
