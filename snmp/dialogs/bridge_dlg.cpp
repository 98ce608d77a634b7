/*
 * Switches the access point between access-point operation and wireless bridge operation, either
 * point to point or point to multipoint. onInitDialog reads the current settings and checks the
 * matching radios. The four radio handlers keep bridgeMode in step with the user's choice and
 * enable only the controls that mode uses. onOK checks the remote address when the mode is point
 * to point, writes the mode and address to the access point, and closes. bridgeMode is the state
 * all of these share.
 */
#include "snmp/dialogs/bridge_dlg.h"

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "snmp/dialogs/dialog_support.h"

namespace manager {

using namespace platform::ui;

namespace {

constexpr int kAccessPointRadio = 1077;
constexpr int kBridgeRadio = 1076;
constexpr int kPointToPointRadio = 1078;
constexpr int kPointToMultipointRadio = 1079;
constexpr int kRemoteField = 1080;

const DialogTemplate kBridgeTemplate{
    138,
    "Bridge Operation",
    {0, 0, 210, 132},
    {
        {-1, ItemKind::GroupBox, "Operational Mode", {8, 4, 194, 28}},
        {kAccessPointRadio,
         ItemKind::Radio,
         "Access Point",
         {16, 16, 80, 10},
         style::group | style::autoRadio},
        {kBridgeRadio, ItemKind::Radio, "Wireless Bridge", {108, 16, 88, 10}, style::autoRadio},
        {-1, ItemKind::GroupBox, "Wireless Bridge", {8, 38, 194, 66}},
        {kPointToPointRadio,
         ItemKind::Radio,
         "Point to Point",
         {16, 50, 80, 10},
         style::group | style::autoRadio},
        {kPointToMultipointRadio,
         ItemKind::Radio,
         "Point to MultiPoint",
         {108, 50, 88, 10},
         style::autoRadio},
        {-1, ItemKind::Static, "Remote MAC Address", {16, 70, 80, 9}, style::noWrap},
        {kRemoteField, ItemKind::Edit, "", {16, 82, 90, 13}, style::autoHScroll},
        {1, ItemKind::DefButton, "OK", {44, 112, 50, 14}},
        {2, ItemKind::Button, "Cancel", {116, 112, 50, 14}},
    }};

}  // namespace

CBridgeDlg::CBridgeDlg(Application& app, Form* parent, CAccessPoint* accessPoint)
    : Dialog(app, kBridgeTemplate, parent, "CBridgeDlg"), accessPoint_(accessPoint) {
  onCommand(kAccessPointRadio, [this] { OnAccessPoint(); });
  onCommand(kBridgeRadio, [this] { OnWirelessBridge(); });
  onCommand(kPointToPointRadio, [this] { OnPointToPoint(); });
  onCommand(kPointToMultipointRadio, [this] { OnPointToMultipoint(); });
}

// Pairs the edit field with remoteAddress and caps it at twelve characters, which are the digits
// of an address with no separators.
void CBridgeDlg::doDataExchange(DataExchange& dx) {
  dx.text(kRemoteField, remoteAddress);
  dx.maxChars(kRemoteField, kMacAddressDigits);
}

bool CBridgeDlg::onInitDialog() {
  Dialog::onInitDialog();
  // Also limits typing in the control itself, not only during the data exchange.
  item<Edit>(kRemoteField).setMaxLength(kMacAddressDigits);
  // When the read fails, the dialog stays open with no radio checked and bridgeMode left at 0, and
  // onOK refuses 0 until the user picks a mode.
  if (!accessPoint_->GetBridgeSettings()) {
    ShowFailure(*this, "Get Bridge Operational Mode fail!!");
    return true;
  }
  bridgeMode = accessPoint_->BridgeMode;
  remoteAddress.clear();
  // Drops every ':', so "00:0A:1B:2C:3D:4E" becomes "000A1B2C3D4E", twelve digits that fit the
  // field's limit.
  for (char c : accessPoint_->RemoteBridgeBssid)
    if (c != ':') remoteAddress += c;
  // Only the point-to-point case puts the address into the field. A mode outside the three cases
  // leaves every radio unchecked and that value in bridgeMode, which onOK then rejects.
  switch (bridgeMode) {
    case kBridgePointToMultipoint:
      item<RadioButton>(kBridgeRadio).setChecked(true);
      item<RadioButton>(kPointToMultipointRadio).setChecked(true);
      // The two bridge radios stay enabled in this mode. Only the address field is disabled,
      // because point to multipoint does not use it.
      enableItem(kRemoteField, false);
      break;
    case kBridgeAccessPoint:
      item<RadioButton>(kAccessPointRadio).setChecked(true);
      enableItem(kPointToPointRadio, false);
      enableItem(kPointToMultipointRadio, false);
      enableItem(kRemoteField, false);
      break;
    case kBridgePointToPoint:
      item<RadioButton>(kBridgeRadio).setChecked(true);
      item<RadioButton>(kPointToPointRadio).setChecked(true);
      enableItem(kRemoteField, true);
      setItemText(kRemoteField, remoteAddress);
      break;
    default:
      break;
  }
  return true;
}

void CBridgeDlg::OnAccessPoint() {
  item<RadioButton>(kAccessPointRadio).setChecked(true);
  enableItem(kPointToPointRadio, false);
  enableItem(kPointToMultipointRadio, false);
  enableItem(kRemoteField, false);
  bridgeMode = kBridgeAccessPoint;
}

// Keeps a point-to-point choice that is already checked. Otherwise it checks point to multipoint,
// so after this call bridgeMode is one of the two bridge values.
void CBridgeDlg::OnWirelessBridge() {
  enableItem(kPointToPointRadio, true);
  enableItem(kPointToMultipointRadio, true);
  if (item<RadioButton>(kPointToPointRadio).checked()) {
    enableItem(kRemoteField, true);
    bridgeMode = kBridgePointToPoint;
  } else {
    item<RadioButton>(kPointToMultipointRadio).setChecked(true);
    bridgeMode = kBridgePointToMultipoint;
  }
}

void CBridgeDlg::OnPointToPoint() {
  enableItem(kRemoteField, true);
  bridgeMode = kBridgePointToPoint;
}

void CBridgeDlg::OnPointToMultipoint() {
  enableItem(kRemoteField, false);
  bridgeMode = kBridgePointToMultipoint;
}

// In point-to-point mode, the first twelve characters must be hex digits. Otherwise they are
// selected for correction and the dialog stays open.
void CBridgeDlg::onOK() {
  const std::string text = itemText(kRemoteField);
  if (bridgeMode == kBridgePointToPoint) {
    if (!StartsWithMacAddress(text)) {
      auto& field = item<Edit>(kRemoteField);
      field.setFocus();
      field.setSelection(0, kMacAddressDigits);
      return;
    }
  }
  if (bridgeMode != kBridgeAccessPoint && bridgeMode != kBridgePointToMultipoint &&
      bridgeMode != kBridgePointToPoint) {
    // The mode could not be read and none has been chosen: there is nothing sound to write.
    app().beep();
    focusItem(kAccessPointRadio);
    return;
  }
  // Point to point stores only the first twelve characters, so "000A1B2C3D4Exyz" is sent as
  // "000A1B2C3D4E". The other modes send an empty address.
  accessPoint_->RemoteBridgeBssid =
      bridgeMode == kBridgePointToPoint ? text.substr(0, kMacAddressDigits) : std::string();
  accessPoint_->BridgeMode = bridgeMode;
  // The dialog goes on to close whatever SetBridgeSettings returns.
  accessPoint_->SetBridgeSettings();
  updateData(true);
  endDialog(modal::ok);
}

}  // namespace manager
