/*
 * Drives the main window. Discovery calls CAccessPoint::FindAccessPoints into a fixed-size array,
 * once at once and again on each one-second timer tick, and on the fourth tick copies the array
 * into the list view. Connecting takes the IP address from the selected row or, with no selection,
 * from a typed-address dialog, then asks for a password and calls Connect. connectedIndex_,
 * connectionStatus_ and typedAddressMode_ carry which row is connected from one handler to the
 * next. connecting_ is raised around blocking access point calls; while it is set, ConnectRow and
 * OnConfigration return at once.
 */
#include "snmp/app/ap_manager_dlg.h"

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/resources.h"
#include "snmp/app/about_dlg.h"
#include "snmp/app/input_dialogs.h"
#include "snmp/app/splash_wnd.h"
#include "snmp/app/string_table.h"

namespace manager {

using namespace platform::ui;

namespace {

// Items that are never addressed (statics and group boxes) share this id.
constexpr int kNoId = -1;

const DialogTemplate kMainDialog{
    IDD_APMANAGER_DIALOG,
    "Access Point SNMP Manager (D) V2.01",
    {0, 0, 331, 275},
    {
        {IDC_AP_LIST, ItemKind::ListView, "", {7, 7, 317, 118}, style::fullRow},
        {kNoId, ItemKind::GroupBox, "Connect", {7, 131, 72, 116}},
        {IDC_FIND_AP, ItemKind::BitmapButton, "Find AP", {13, 143, 60, 44}},
        {IDC_CONNECT_AP, ItemKind::BitmapButton, "Connect AP", {13, 195, 60, 44}},
        {kNoId, ItemKind::Static, "ESSID", {86, 140, 80, 8}, style::noWrap},
        {IDC_ESSID, ItemKind::Edit, "", {168, 138, 72, 13}, style::readOnly | style::autoHScroll},
        {kNoId, ItemKind::Static, "Associated Stations", {86, 162, 80, 8}, style::noWrap},
        {IDC_ASSOCIATED, ItemKind::Edit, "", {168, 160, 72, 13}, style::readOnly | style::autoHScroll},
        {kNoId, ItemKind::Static, "Regulation Domain", {86, 184, 80, 8}, style::noWrap},
        {IDC_REGULATION, ItemKind::Edit, "", {168, 182, 72, 13}, style::readOnly | style::autoHScroll},
        {kNoId, ItemKind::Static, "Firmware Version", {86, 206, 80, 8}, style::noWrap},
        {IDC_FIRMWARE, ItemKind::Edit, "", {168, 204, 72, 13}, style::readOnly | style::autoHScroll},
        {kNoId, ItemKind::Static, "WEP", {86, 228, 80, 8}, style::noWrap},
        {IDC_WEP, ItemKind::Edit, "", {168, 226, 72, 13}, style::readOnly | style::autoHScroll},
        {kNoId, ItemKind::GroupBox, "Setting", {252, 131, 72, 116}},
        {IDC_CONFIGRATION, ItemKind::BitmapButton, "Configration", {258, 143, 60, 44}},
        {IDC_RELOAD_DEFAULT, ItemKind::BitmapButton, "Reload Default", {258, 195, 60, 44}},
        {IDC_HELP_BUTTON, ItemKind::Button, "Help", {7, 254, 50, 14}},
        {2, ItemKind::Button, "Cancel", {274, 254, 50, 14}},
    }};

struct NamedCode {
  int code;
  const char* name;
};

// Lookup tables for the status fields; a code missing from a table yields an empty name, and
// ShowStatus then leaves that field as it was.
constexpr NamedCode kRegulatoryDomains[] = {{0x10, "FCC"},   {0x20, "DOC"},    {0x30, "ETSI"},
                                            {0x31, "SPAIN"}, {0x32, "FRANCE"}, {0x41, "MKK1"}};
constexpr NamedCode kWepStates[] = {{kWep64, "64 Bits"}, {kWepDisabled, "Disable"}, {kWep128, "128 Bits"}};

// Linear search over a table whose size the template deduces; for example
// nameOf(kRegulatoryDomains, 0x30) gives "ETSI", while 0x99 gives an empty string.
template <std::size_t N>
std::string nameOf(const NamedCode (&table)[N], int code) {
  for (const auto& entry : table)
    if (entry.code == code) return entry.name;
  return {};
}

}  // namespace

CApManagerDlg::CApManagerDlg(Application& app, platform::Network& network, AccessPointOptions options,
                             ConfigurationOpener openConfiguration)
    : Dialog(app, kMainDialog, nullptr, "CApManagerDlg"),
      openConfiguration_(std::move(openConfiguration)),
      title_(options.applicationTitle),
      cursor_(app) {
  // cursor_ is a member constructed before this body runs, so the access point gets a live wait
  // cursor. Every handler calls through accessPointRef_, which points at this owned object.
  accessPoint_ =
      std::make_unique<CAccessPoint>(AccessPointServices{network, app, &app, &cursor_}, std::move(options));
  accessPointRef_ = accessPoint_.get();
  onTimer = [this](int id) { OnTimer(id); };
  onSystemCommand = [this](int command) { OnSysCommand(command); };
  onCommand(IDC_FIND_AP, [this] { OnFindAp(); });
  onCommand(IDC_CONNECT_AP, [this] { OnConnectAp(); });
  onCommand(IDC_CONFIGRATION, [this] { OnConfigration(); });
  onCommand(IDC_RELOAD_DEFAULT, [this] { OnReloadDefault(); });
  onCommand(IDC_HELP_BUTTON, [this] { OnHelp(); });
  setHelpContext(kHelpMainDialog);
  onNotification(IDC_AP_LIST, [this](Notify n) {
    if (n == Notify::DoubleClick) OnDblclkApList();
  });
}

CApManagerDlg::~CApManagerDlg() = default;

ListView& CApManagerDlg::list() const {
  return item<ListView>(IDC_AP_LIST);
}

bool CApManagerDlg::onInitDialog() {
  Dialog::onInitDialog();
  const std::string about = LoadStringResource(app(), IDS_ABOUTBOX);
  // A separator and the About entry are added only when the window has a system menu and the About
  // string resource is not empty.
  if (borderIcons().systemMenu && !about.empty()) {
    appendSystemMenu(0, "");
    appendSystemMenu(IDM_ABOUTBOX, about);
  }
  const std::pair<int, int> buttons[] = {{IDC_CONFIGRATION, IDB_CONFIGRATION},
                                         {IDC_CONNECT_AP, IDB_CONNECT_AP},
                                         {IDC_FIND_AP, IDB_FIND_AP},
                                         {IDC_RELOAD_DEFAULT, IDB_RELOAD_DEFAULT}};
  // A button whose bitmap resource fails to load keeps its text caption.
  for (const auto& [id, bitmap] : buttons)
    if (auto b = LoadBitmapResource(app(), bitmap)) item<Button>(id).setBitmap(*b);

  // The first discovery starts from initialisation, so the dialog opens already scanning, with
  // Configration and Reload Default disabled until a connection succeeds.
  typedAddressMode_ = false;
  ListView& l = list();
  l.addColumn("Name", 90);
  l.addColumn("BSSID", 122);
  l.addColumn("IP Address", 122);
  l.addColumn("State", 114);
  discoveryTicks_ = 0;
  EnableSettings(false);
  OnFindAp();
  return true;
}

std::string CApManagerDlg::tooltipText(int id) const {
  switch (id) {
    case IDC_FIND_AP:
      return "Find AP";
    case IDC_CONNECT_AP:
      return "Connect AP";
    case IDC_CONFIGRATION:
      return "Setting Configuration";
    case IDC_RELOAD_DEFAULT:
      return "Reload Default Values";
    default:
      return {};
  }
}

void CApManagerDlg::OnSysCommand(int command) {
  // The low four bits of the command are masked off before comparing with IDM_ABOUTBOX (0x0010);
  // so 0x0013 still opens the About box, while 0x0020 is ignored.
  if ((command & 0xFFF0) != IDM_ABOUTBOX) return;
  auto about = app().createForm<CAboutDlg>(this);
  about->doModal();
}

void CApManagerDlg::EnableSettings(bool on) {
  enableItem(IDC_CONFIGRATION, on);
  enableItem(IDC_RELOAD_DEFAULT, on);
}

// The last text and caption shown are kept in members, and the box uses only an OK button with no
// icon.
void CApManagerDlg::message(const std::string& text) {
  messageText_ = text;
  captionText_ = title_;
  app().messageBox(messageText_, captionText_, platform::MessageButtons::Ok, platform::MessageIcon::None);
}

std::string CApManagerDlg::RegulatoryDomainName(int code) {
  return nameOf(kRegulatoryDomains, code);
}
std::string CApManagerDlg::WepStateName(int state) {
  return nameOf(kWepStates, state);
}

std::string CApManagerDlg::StateText(int state) {
  switch (state) {
    case kStatusFailed:
      return "CONNECTION FAIL";
    case kStatusConnected:
      return "CONNECTED";
    case kStatusConnecting:
      return "CONNECTING";
    default:
      return {};
  }
}

void CApManagerDlg::ShowStatus(const ApConfiguration& c) {
  setItemText(IDC_ESSID, c.essid);
  setItemText(IDC_ASSOCIATED, std::to_string(c.associatedStations));
  if (auto name = RegulatoryDomainName(c.regulatoryDomain); !name.empty()) setItemText(IDC_REGULATION, name);
  setItemText(IDC_FIRMWARE, c.firmwareVersion);
  if (auto name = WepStateName(c.wepState); !name.empty()) setItemText(IDC_WEP, name);
}

void CApManagerDlg::ClearStatus() {
  for (int id : {IDC_ESSID, IDC_ASSOCIATED, IDC_REGULATION, IDC_FIRMWARE, IDC_WEP}) setItemText(id, "");
}

// Example: with three rows, SetRowStates(1, kStatusConnected) writes "CONNECTED" into column 3 of
// row 1, empties rows 0 and 2, stores status 1 and enables the settings buttons. With kNoRow every
// State cell is emptied, but connectionStatus_ keeps its value.
void CApManagerDlg::SetRowStates(int row, int state) {
  ListView& l = list();
  for (int r = 0; r < l.rowCount(); ++r) l.setCell(r, 3, r == row ? StateText(state) : std::string());
  if (row < 0 || row >= l.rowCount()) return;
  connectionStatus_ = state;
  if (state == kStatusConnected) EnableSettings(true);
}

// ---- Find AP ----

void CApManagerDlg::OnFindAp() {
  // Everything from an earlier search or connection is reset before scanning. Both timers get the
  // same one-second period, but the splash timer kills itself on its first tick.
  EnableSettings(false);
  connectedIndex_ = kNoRow;
  listCount_ = 0;
  list().clear();
  ClearStatus();
  setTimer(kDiscoveryTimer, kTimerPeriod);
  setTimer(kSplashTimer, kTimerPeriod);
  // The first search runs at once; the discovery timer repeats it on each of the following ticks.
  accessPointRef_->FindAccessPoints(listCount_, apList_);
}

void CApManagerDlg::OnTimer(int id) {
  if (id == kSplashTimer) {
    killTimer(kSplashTimer);
    // The scanning window keeps the user out of the dialog as a modal one would, but without a
    // loop of its own: the tick may come while a discovery waits for its answers, and a nested
    // loop would hold that discovery until the window closed, losing what it found.
    splash_ = app().createForm<CSplashWnd>(this);
    // The dialog is disabled while the scanning window is up and enabled again only from this
    // callback.
    splash_->onClosed = [this] { setEnabled(true); };
    // Initialisation is called by hand because the window is shown with show() rather than
    // doModal().
    splash_->onInitDialog();
    setEnabled(false);
    splash_->show();
    return;
  }
  if (id != kDiscoveryTimer) return;
  accessPointRef_->FindAccessPoints(listCount_, apList_);
  // Ticks 1 to 3 only search again; tick 4 searches, stops the timer, resets the counter and fills
  // the list. FindAccessPoints thus runs five times per Find AP, including the call in OnFindAp.
  if (++discoveryTicks_ <= 3) return;
  killTimer(kDiscoveryTimer);
  discoveryTicks_ = 0;
  ListView& l = list();
  // Only the first listCount_ entries become rows, and their State column starts empty.
  for (int i = 0; i < listCount_; ++i)
    l.addRow({apList_[i].name, apList_[i].bssid, apList_[i].ipAddress, ""});
}

// ---- Connect AP ----

void CApManagerDlg::OnConnectAp() {
  // With no selected row the user types an address. Cancelling that dialog returns with every
  // member unchanged.
  const int row = list().focusedSelectedRow();
  if (row < 0) {
    auto dlg = app().createForm<CInputIpDlg>(this);
    if (dlg->doModal() != modal::ok) return;
    typedAddress_ = dlg->address;
    typedAddressMode_ = true;
    // 255 marks a typed address rather than a list row. row stays -1, so ConnectIfNeeded chooses
    // by typedAddressMode_.
    connectedIndex_ = kTypedAddressRow;
  }
  ConnectIfNeeded(row);
}

// Typed mode is cleared so a double-clicked row never falls through to an earlier typed address.
void CApManagerDlg::OnDblclkApList() {
  const int row = list().focusedSelectedRow();
  if (row < 0) return;
  typedAddressMode_ = false;
  ConnectIfNeeded(row);
}

void CApManagerDlg::ConnectIfNeeded(int row) {
  // A row that is already connected is not connected again. A typed address always gets a new
  // attempt, because row is -1 while connectedIndex_ holds a row or 255.
  if (row == connectedIndex_ && connectionStatus_ == kStatusConnected) return;
  if (typedAddressMode_)
    ConnectTypedAddress();
  else if (row >= 0)
    ConnectRow(row);
}

// `password` is written only when the dialog ends with OK; cancel returns false and leaves it as
// it was.
bool CApManagerDlg::AskPassword(std::string& password) {
  auto dlg = app().createForm<CInputPasswordDlg>(this);
  if (dlg->doModal() != modal::ok) return false;
  password = dlg->password;
  return true;
}

void CApManagerDlg::ConnectTypedAddress() {
  std::string password;
  if (!AskPassword(password)) return;

  // connecting_ brackets each blocking access point call in turn: Connect first, then
  // VerifyWriteAccess.
  connecting_ = true;
  bool ok = accessPointRef_->Connect(typedAddress_, password);
  connecting_ = false;
  if (!ok) {
    connectedIndex_ = kNoRow;
    message(kConnectFailed);
    typedAddressMode_ = false;
    return;
  }
  connecting_ = true;
  ok = accessPointRef_->VerifyWriteAccess();
  connecting_ = false;
  if (!ok) {
    // kNoRow empties every State cell and keeps connectedIndex_ and connectionStatus_ as they
    // were.
    SetRowStates(kNoRow, kStatusFailed);
    return;
  }
  ApConfiguration configuration;
  if (!accessPointRef_->GetConfiguration(configuration)) {
    message(kReadConfigurationFail);
    return;
  }

  ListView& l = list();
  // listCount_ is resynchronised with the rows actually shown before a new row may be appended to
  // apList_.
  listCount_ = l.rowCount();
  int found = kNoRow;
  // A row matches only when name, BSSID and IP address all equal the record's; the first match
  // ends the loop.
  for (int r = 0; r < l.rowCount() && found == kNoRow; ++r) {
    if (l.cell(r, 0) == configuration.apName && l.cell(r, 1) == configuration.macAddress &&
        l.cell(r, 2) == configuration.ipAddress)
      found = r;
  }
  if (found != kNoRow) {
    SetRowStates(found, kStatusConnected);
    connectedIndex_ = found;
    l.setSelected(found, true);
  } else {
    // Without a matching row the record is appended. connectionStatus_ is set directly, not
    // through SetRowStates, so other rows' State cells are left alone.
    const int row =
        l.addRow({configuration.apName, configuration.macAddress, configuration.ipAddress, "Connected"});
    connectedIndex_ = row;
    connectionStatus_ = kStatusConnected;
    // The list of found access points has a fixed size; a row beyond it is shown but not kept.
    if (listCount_ < CAccessPoint::kMaxListed) {
      apList_[listCount_].name = configuration.apName;
      apList_[listCount_].bssid = configuration.macAddress;
      apList_[listCount_].ipAddress = configuration.ipAddress;
      ++listCount_;
    }
    l.setSelected(row, true);
  }
  typedAddressMode_ = false;
}

void CApManagerDlg::ConnectRow(int row) {
  // Nothing happens, not even the password prompt, while another access point call is running.
  if (connecting_) return;
  std::string password;
  if (!AskPassword(password)) return;

  connecting_ = true;
  // The row shows CONNECTING before the blocking call; the address comes from column 2, the IP
  // Address column.
  SetRowStates(row, kStatusConnecting);
  const bool ok = accessPointRef_->Connect(list().cell(row, 2), password);
  connecting_ = false;
  if (ok) {
    SetRowStates(row, kStatusConnected);
    connectedIndex_ = row;
    ApConfiguration configuration;
    // The status fields are filled from the record as it stands after this read.
    accessPointRef_->GetConfiguration(configuration);
    ShowStatus(configuration);
  } else {
    SetRowStates(row, kStatusFailed);
    connectedIndex_ = kNoRow;
  }
}

// ---- Configration, Reload Default, Help ----

void CApManagerDlg::OnConfigration() {
  if (connecting_) return;
  connecting_ = true;
  ApConfiguration configuration;
  const bool ok = accessPointRef_->GetConfiguration(configuration);
  connecting_ = false;
  if (!ok) {
    message(kReadConfFail);
    return;
  }
  // Without an opener, or when the configuration dialog ends other than with OK, nothing more
  // happens. After OK the dialog waits 750 ms, then rediscovers.
  if (!openConfiguration_ || openConfiguration_(*this, configuration) != modal::ok) return;
  app().clock().sleepFor(kWaitAfterSave);
  OnFindAp();
}

void CApManagerDlg::OnReloadDefault() {
  if (app().messageBox(kRestoreQuestion, "CONFIRM", platform::MessageButtons::YesNo,
                       platform::MessageIcon::Question) != platform::MessageResult::Yes)
    return;
  // Runs only after the user answers Yes; a failed reload shows a message and leaves the list and
  // connection state untouched.
  if (!accessPointRef_->LoadDefaults()) {
    message(kReloadFail);
    return;
  }
  // After a 2000 ms wait the list is cleared, connectedIndex_ becomes 255 and the status unknown.
  // FindAccessPoints runs here and again inside OnFindAp, which resets the list, listCount_ and
  // connectedIndex_ once more.
  app().clock().sleepFor(kWaitAfterReload);
  list().clear();
  connectedIndex_ = kTypedAddressRow;
  connectionStatus_ = kStatusUnknown;
  listCount_ = 0;
  accessPointRef_->FindAccessPoints(listCount_, apList_);
  OnFindAp();
}

void CApManagerDlg::OnHelp() {
  openHelp();
}

}  // namespace manager
