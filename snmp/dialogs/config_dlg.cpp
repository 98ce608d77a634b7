/*
 * Shows the access point's basic configuration in dialog 129 and, on Save, sends it back and
 * restarts the access point. The opener fills the public members and the channel range before
 * doModal. doDataExchange moves the name, SSID, channel and RTS threshold between the members and
 * the fields. onInitDialog puts the three dotted addresses and the DHCP choice into their controls
 * directly. OnSave collects everything into an ApConfiguration. The Password, WEP and Advanced
 * buttons open further dialogs on the same access point.
 */
#include "snmp/dialogs/config_dlg.h"

#include "platform/ui/application.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "snmp/dialogs/advanced_dlg.h"
#include "snmp/dialogs/dialog_support.h"
#include "snmp/dialogs/password_config_dlg.h"
#include "snmp/dialogs/wep_dlg.h"

namespace manager {

using namespace platform::ui;

namespace {

// Labels and the group box share this ID because no handler or exchange ever looks them up.
constexpr int kStatic = -1;

const DialogTemplate kConfigTemplate{
    129,
    "Access Point Configuration Setting",
    {0, 0, 300, 186},
    {
        {kStatic, ItemKind::Static, "AP Name", {10, 12, 62, 9}, style::noWrap},
        {1007, ItemKind::Edit, "", {76, 10, 110, 13}, style::autoHScroll},
        {kStatic, ItemKind::Static, "SSID", {10, 30, 62, 9}, style::noWrap},
        {1008, ItemKind::Edit, "", {76, 28, 110, 13}, style::autoHScroll},
        {kStatic, ItemKind::Static, "Channel", {10, 48, 62, 9}, style::noWrap},
        {1009, ItemKind::Edit, "", {76, 46, 36, 13}, style::number},
        {1010, ItemKind::Spin, "", {112, 46, 10, 13}},
        {kStatic, ItemKind::Static, "RTS Threshold", {10, 66, 62, 9}, style::noWrap},
        {1011, ItemKind::Edit, "", {76, 64, 36, 13}, style::number},
        {1012, ItemKind::Spin, "", {112, 64, 10, 13}},
        {1013, ItemKind::CheckBox, "Accept \"ANY\" SSID", {130, 64, 60, 12}, style::hidden | style::disabled},
        {kStatic, ItemKind::Static, "IP Address", {10, 84, 62, 9}, style::noWrap},
        {1014, ItemKind::IpAddress, "", {76, 82, 110, 13}},
        {kStatic, ItemKind::Static, "Subnet Mask", {10, 102, 62, 9}, style::noWrap},
        {1015, ItemKind::IpAddress, "", {76, 100, 110, 13}},
        {kStatic, ItemKind::Static, "Default Gateway", {10, 120, 62, 9}, style::noWrap},
        {1016, ItemKind::IpAddress, "", {76, 118, 110, 13}},
        {kStatic, ItemKind::Static, "DHCP Client", {10, 138, 62, 9}, style::noWrap},
        {1017, ItemKind::ComboList, "", {76, 136, 60, 40}},
        {kStatic, ItemKind::GroupBox, "Option", {196, 4, 96, 150}},
        {1020, ItemKind::BitmapButton, "Password", {204, 16, 36, 32}},
        {kStatic, ItemKind::Static, "Change Password", {200, 50, 44, 18}, style::centre},
        {1018, ItemKind::BitmapButton, " (WEP)", {248, 16, 36, 32}},
        {kStatic, ItemKind::Static, "Encryption  (WEP)", {244, 50, 44, 18}, style::centre},
        {1021, ItemKind::BitmapButton, "Advances", {204, 84, 36, 32}},
        {kStatic, ItemKind::Static, "Advance Setting", {200, 118, 44, 18}, style::centre},
        {1019, ItemKind::BitmapButton, "Save", {248, 84, 36, 32}},
        {kStatic, ItemKind::Static, "  Save   Setting", {244, 118, 44, 18}, style::centre},
        {3, ItemKind::Button, "Help", {186, 164, 50, 14}},
        {2, ItemKind::Button, "Cancel", {242, 164, 50, 14}},
    }};

}  // namespace

// Maps a regulatory domain code to its lowest and highest channel; for example, 0x31 gives 10 to
// 11. Any code not listed gives nothing.
std::optional<std::pair<int, int>> ChannelRangeOf(int regulatoryDomain) {
  switch (regulatoryDomain) {
    case 0x10:
      return std::pair{1, 11};
    case 0x20:
      return std::pair{1, 11};
    case 0x30:
      return std::pair{1, 13};
    case 0x31:
      return std::pair{10, 11};
    case 0x32:
      return std::pair{10, 13};
    case 0x41:
      return std::pair{1, 14};
    default:
      return std::nullopt;
  }
}

CConfigDlg::CConfigDlg(Application& app, Form* parent, CAccessPoint* accessPoint)
    : Dialog(app, kConfigTemplate, parent, "CConfigDlg"), accessPoint_(accessPoint) {
  onChange(1017, [this] { OnDhcpChanged(); });
  onCommand(1019, [this] { OnSave(); });
  onCommand(1020, [this] { OnPassword(); });
  onCommand(1018, [this] { OnWep(); });
  onCommand(1021, [this] { OnAdvances(); });
  setHelpContext(kHelpContext);
  onCommand(3, [this] { openHelp(); });
}

// On an unknown domain the 1 to 14 defaults stand. The range must be set before onInitDialog,
// because that is where the spin control takes it.
bool CConfigDlg::setChannelRange(int regulatoryDomain) {
  auto range = ChannelRangeOf(regulatoryDomain);
  if (!range) return false;
  lowestChannel = range->first;
  highestChannel = range->second;
  return true;
}

void CConfigDlg::doDataExchange(DataExchange& dx) {
  dx.text(1007, apName);
  dx.text(1008, ssid);
  dx.number(1009, channel);
  dx.number(1011, rtsThreshold);
}

bool CConfigDlg::onInitDialog() {
  Dialog::onInitDialog();
  item<Edit>(1008).setMaxLength(31);
  auto& channelSpin = item<UpDown>(1010);
  // The buddy link makes the arrows step the number in edit 1009 within lowestChannel to
  // highestChannel.
  channelSpin.setRange(lowestChannel, highestChannel);
  channelSpin.setBuddy(&item<Edit>(1009));
  auto& rtsSpin = item<UpDown>(1012);
  // The RTS threshold runs from 0 to 2346, and the four-character limit fits the largest value.
  rtsSpin.setRange(0, 2346);
  rtsSpin.setBuddy(&item<Edit>(1011));
  item<Edit>(1011).setMaxLength(4);

  putAddress(1014, ipAddress);
  putAddress(1015, subnetMask);
  // An empty gateway leaves its control blank. The IP and mask are put even when empty, and then
  // ParseDotted reads nothing and they show 0.0.0.0.
  if (!gateway.empty()) putAddress(1016, gateway);

  auto& dhcpList = item<ComboBox>(1017);
  dhcpList.clear();
  dhcpList.addItem("DISABLE");
  dhcpList.addItem("ENABLE");
  // Index 0 is DISABLE and index 1 is ENABLE. OnDhcpChanged is called directly so the address
  // fields start enabled or disabled to match the initial choice.
  dhcpList.setItemIndex(dhcpClient ? 1 : 0);
  OnDhcpChanged();

  auto& ip = item<IpAddress>(1014);
  // The first IP octet is held to 1–223 and the last to 1–254. The mask and gateway allow 0 in
  // every part and cap their last part at 254.
  ip.setRange(0, 1, 223);
  ip.setRange(1, 0, 255);
  ip.setRange(2, 0, 255);
  ip.setRange(3, 1, 254);
  auto& mask = item<IpAddress>(1015);
  for (int i = 0; i < 3; ++i) mask.setRange(i, 0, 255);
  mask.setRange(3, 0, 254);
  auto& gw = item<IpAddress>(1016);
  gw.setRange(0, 0, 223);
  gw.setRange(1, 0, 255);
  gw.setRange(2, 0, 255);
  gw.setRange(3, 0, 254);

  PutBitmap(*this, 1020, 148);
  PutBitmap(*this, 1018, 141);
  PutBitmap(*this, 1021, 152);
  PutBitmap(*this, 1019, 150);
  return true;
}

// Supplies hover text for the four bitmap buttons and empty text for any other item.
std::string CConfigDlg::tooltipText(int id) const {
  switch (id) {
    case 1018:
      return "Encryption (WEP)";
    case 1019:
      return "SAVE Setting";
    case 1020:
      return "Change Password";
    case 1021:
      return "Advance Setting";
    default:
      return {};
  }
}

// The parse result is not checked, so parts that do not read stay 0; for example, "10.1" shows as
// 10.1.0.0.
void CConfigDlg::putAddress(int id, const std::string& dotted) {
  std::array<int, 4> n{};
  ParseDotted(dotted, n);
  item<IpAddress>(id).setAddress(n[0], n[1], n[2], n[3]);
}

std::string CConfigDlg::readAddress(int id, bool correctFirst) const {
  std::array<int, 4> n{};
  item<IpAddress>(id).address(n);
  if (correctFirst && (n[0] == 0 || n[0] > 223)) n[0] = 223;
  return FormatDotted(n);
}

void CConfigDlg::OnDhcpChanged() {
  // The three address fields can be edited only while DHCP is DISABLE.
  const bool fixed = item<ComboBox>(1017).selectedText() == "DISABLE";
  for (int id : {1014, 1015, 1016}) enableItem(id, fixed);
}

void CConfigDlg::message(const std::string& text) {
  ShowFailure(*this, text);
}

void CConfigDlg::OnSave() {
  // A field the exchange cannot take has been reported; Save goes on with what the members hold.
  updateData(true);
  // updateData has already run, so the members hold the field values that are copied into conf.
  ApConfiguration conf;
  conf.channel = channel;
  conf.essid = ssid;
  conf.apName = apName;
  conf.rtsThreshold = rtsThreshold;
  // An empty SSID returns with the dialog open and nothing sent, although the members already hold
  // the edited values.
  if (ssid.empty()) {
    app().messageBox("You have to set value in SSID.", "WARNING", platform::MessageButtons::Ok,
                     platform::MessageIcon::Warning);
    focusItem(1008);
    return;
  }
  // The addresses read back are stored in the members too, so the opener sees what was sent.
  ipAddress = readAddress(1014, true);
  subnetMask = readAddress(1015, false);
  gateway = readAddress(1016, false);
  conf.ipAddress = ipAddress;
  conf.subnetMask = subnetMask;
  conf.gateway = gateway;
  conf.dhcp = item<ComboBox>(1017).selectedText() != "DISABLE";
  conf.acceptAnySsid = item<CheckBox>(1013).checked();
  // The restart runs only after the configuration is accepted. Past the SSID check the dialog ends
  // with ok either way, and a failure is shown only in the message box.
  if (!accessPoint_->SetConfiguration(conf)) {
    message("SET CONFIGURATION FAIL");
  } else if (!accessPoint_->RestartAccessPoint()) {
    message("RESET_FAIL");
  }
  endDialog(modal::ok);
}

void CConfigDlg::OnPassword() {
  auto dlg = app().createForm<CPasswordConfigDlg>(this);
  // The password is sent only when the password dialog ends with OK. A failed send is reported,
  // and this dialog stays open.
  if (dlg->doModal() != modal::ok) return;
  if (!accessPoint_->SetPassword(dlg->newPassword)) message("SET PASSWORD FAILED");
}

void CConfigDlg::OnWep() {
  OpenWepDialog(app(), this, accessPoint_);
}

void CConfigDlg::OnAdvances() {
  const auto answer =
      app().messageBox("Please refer the menu setting instruction !!!\n  Do you want to continue ?",
                       app().title(), platform::MessageButtons::YesNo, platform::MessageIcon::Question);
  // The advanced dialog opens only after the user answers Yes to the warning.
  if (answer != platform::MessageResult::Yes) return;
  auto dlg = app().createForm<CAdvancedDlg>(this, accessPoint_);
  dlg->doModal();
}

}  // namespace manager
