// CAdvancedDlg (dialog 137): two large buttons that open the MAC address filter and the bridge
// operation dialogs.
#pragma once

#include "platform/ui/dialog.h"
#include "snmp/access/access_point.h"

namespace manager {

class CAdvancedDlg : public platform::ui::Dialog {
 public:
  CAdvancedDlg(platform::ui::Application& app, platform::ui::Form* parent, CAccessPoint* accessPoint);
  bool onInitDialog() override;

 private:
  CAccessPoint* accessPoint_;
};

}  // namespace manager
