// CConfigDlg (dialog 129): the basic configuration of the connected access point, written back
// and followed by a restart with Save; the hub to the password, WEP and advanced dialogs.
//
//   auto dlg = app.createForm<CConfigDlg>(mainDialog, &accessPoint);
//   dlg->apName = conf.apName;  ...  dlg->setChannelRange(conf.regulatoryDomain);
//   if (dlg->doModal() == platform::ui::modal::ok) { /* wait, search again */ }
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/ui/dialog.h"
#include "snmp/access/access_point.h"

namespace manager {

// Lowest and highest radio channel of a regulatory domain; nothing for an unknown code.
std::optional<std::pair<int, int>> ChannelRangeOf(int regulatoryDomain);

class CConfigDlg : public platform::ui::Dialog {
 public:
  static constexpr int kHelpContext = 2004;

  CConfigDlg(platform::ui::Application& app, platform::ui::Form* parent, CAccessPoint* accessPoint);

  // Sets lowestChannel and highestChannel from the domain's range; false (and nothing set) for a
  // domain the table does not know.
  bool setChannelRange(int regulatoryDomain);

  // Copied in by the opener; Save writes the addresses it sent back into them.
  std::string apName;
  std::string ssid;
  int channel = 1;
  int rtsThreshold = 0;
  // Range of the channel's arrows. Without a known domain: every channel there is.
  int lowestChannel = 1;
  int highestChannel = 14;
  std::string ipAddress;
  std::string subnetMask;
  std::string gateway;
  bool dhcpClient = false;

  bool onInitDialog() override;
  void doDataExchange(platform::ui::DataExchange& dx) override;
  std::string tooltipText(int id) const override;

 private:
  void OnDhcpChanged();
  void OnSave();
  void OnPassword();
  void OnWep();
  void OnAdvances();
  void putAddress(int id, const std::string& dotted);
  std::string readAddress(int id, bool correctFirst) const;
  void message(const std::string& text);

  CAccessPoint* accessPoint_;
};

}  // namespace manager
