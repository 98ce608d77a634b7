// CBridgeDlg (dialog 138): switches the access point between access-point operation and wireless
// bridge operation, point to point (with the remote bridge's address) or point to multipoint.
#pragma once

#include <string>

#include "platform/ui/dialog.h"
#include "snmp/access/access_point.h"

namespace manager {

class CBridgeDlg : public platform::ui::Dialog {
 public:
  CBridgeDlg(platform::ui::Application& app, platform::ui::Form* parent, CAccessPoint* accessPoint);

  // The mode chosen (1, 2 or 4; 0 while none is known) and the remote address without ":".
  int bridgeMode = 0;
  std::string remoteAddress;

  bool onInitDialog() override;
  void doDataExchange(platform::ui::DataExchange& dx) override;
  void onOK() override;

 private:
  void OnAccessPoint();
  void OnWirelessBridge();
  void OnPointToPoint();
  void OnPointToMultipoint();

  CAccessPoint* accessPoint_;
};

}  // namespace manager
