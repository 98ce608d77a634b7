// The manager's main dialog: the list of access points found by Find AP, the connection to one
// of them, its status, and the doors to its configuration and to its factory defaults. It owns
// the program's one CAccessPoint and lends it to the dialogs it opens.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/network.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_controls.h"
#include "snmp/access/access_point.h"
#include "snmp/app/app_busy_cursor.h"
#include "snmp/app/splash_wnd.h"

namespace manager {

inline constexpr int IDD_APMANAGER_DIALOG = 102;
inline constexpr int IDC_AP_LIST = 1000;
inline constexpr int IDC_FIND_AP = 1001;
inline constexpr int IDC_ESSID = 1002;
inline constexpr int IDC_ASSOCIATED = 1003;
inline constexpr int IDC_REGULATION = 1004;
inline constexpr int IDC_FIRMWARE = 1005;
inline constexpr int IDC_WEP = 1006;
inline constexpr int IDC_CONNECT_AP = 1049;
inline constexpr int IDC_CONFIGRATION = 1050;
inline constexpr int IDC_HELP_BUTTON = 1053;
inline constexpr int IDC_RELOAD_DEFAULT = 1074;
inline constexpr int IDM_ABOUTBOX = 0x0010;
inline constexpr int IDB_CONFIGRATION = 143;
inline constexpr int IDB_CONNECT_AP = 145;
inline constexpr int IDB_FIND_AP = 147;
inline constexpr int IDB_RELOAD_DEFAULT = 149;
inline constexpr int kHelpMainDialog = 2005;

// The message texts of the main dialog.
inline constexpr const char* kReadConfFail = "READ CONF FAIL";
inline constexpr const char* kReloadFail = "RELOAD FAIL";
inline constexpr const char* kConnectFailed = "Connect AP failed!";
inline constexpr const char* kReadConfigurationFail = "Read AP Confguration fail!";
inline constexpr const char* kRestoreQuestion = "Do you want to restore default values?";

class CApManagerDlg : public platform::ui::Dialog {
 public:
  // Connection status values.
  static constexpr int kStatusUnknown = -1;
  static constexpr int kStatusFailed = 0;
  static constexpr int kStatusConnected = 1;
  static constexpr int kStatusConnecting = 2;
  // Connected index values besides a row.
  static constexpr int kNoRow = -1;
  static constexpr int kTypedAddressRow = 255;
  // Timers.
  static constexpr int kDiscoveryTimer = 101;
  static constexpr int kSplashTimer = 102;
  static constexpr platform::Millis kTimerPeriod = 1000;
  static constexpr platform::Millis kWaitAfterSave = 750;
  static constexpr platform::Millis kWaitAfterReload = 2000;

  // Opens the configuration dialog for a record just read and returns its end result.
  using ConfigurationOpener = std::function<int(CApManagerDlg& owner, const ApConfiguration& configuration)>;

  // `network` (and the application) must outlive the dialog.
  CApManagerDlg(platform::ui::Application& app, platform::Network& network, AccessPointOptions options,
                ConfigurationOpener openConfiguration);
  ~CApManagerDlg() override;

  bool onInitDialog() override;
  std::string tooltipText(int id) const override;

  // Button and list handlers.
  void OnFindAp();
  void OnConnectAp();
  void OnConfigration();
  void OnReloadDefault();
  void OnHelp();
  void OnDblclkApList();
  void OnSysCommand(int command);
  void OnTimer(int id);

  // The status fields from a configuration record; codes not in the tables leave their field.
  void ShowStatus(const ApConfiguration& configuration);
  void ClearStatus();
  // Column State of `row` shows the text of `state`, every other row's is emptied; an existing row
  // sets the connection status, and state 1 enables Configration and Reload Default.
  void SetRowStates(int row, int state);

  static std::string RegulatoryDomainName(int code);  // empty for an unknown code
  static std::string WepStateName(int state);         // empty for an unknown state
  static std::string StateText(int state);

  CAccessPoint& accessPoint() { return *accessPointRef_; }
  int connectedIndex() const { return connectedIndex_; }
  int connectionStatus() const { return connectionStatus_; }
  bool connecting() const { return connecting_; }
  bool typedAddressMode() const { return typedAddressMode_; }
  const std::string& typedAddress() const { return typedAddress_; }
  int listCount() const { return listCount_; }
  int discoveryTicks() const { return discoveryTicks_; }
  const std::array<ApListEntry, CAccessPoint::kMaxListed>& apList() const { return apList_; }
  // The scanning window of the last Find AP (hidden once it closed), or null.
  CSplashWnd* splash() const { return splash_.get(); }

 private:
  void ConnectTypedAddress();
  void ConnectRow(int row);
  // Step 3 of Connect AP: a new attempt unless `row` is already connected.
  void ConnectIfNeeded(int row);
  void EnableSettings(bool on);
  void message(const std::string& text);
  bool AskPassword(std::string& password);

  platform::ui::ListView& list() const;

  ConfigurationOpener openConfiguration_;
  std::string title_;
  AppBusyCursor cursor_;
  platform::ui::FormPtr<CSplashWnd> splash_;
  std::unique_ptr<CAccessPoint> accessPoint_;
  CAccessPoint* accessPointRef_ = nullptr;
  std::array<ApListEntry, CAccessPoint::kMaxListed> apList_{};
  int listCount_ = 0;
  int discoveryTicks_ = 0;
  int connectedIndex_ = kNoRow;
  int connectionStatus_ = kStatusUnknown;
  bool connecting_ = false;
  bool typedAddressMode_ = false;
  std::string typedAddress_;
  std::string messageText_;
  std::string captionText_;
};

}  // namespace manager
