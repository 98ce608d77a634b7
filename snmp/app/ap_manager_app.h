// The manager's application object: prepares the sockets, then runs the main dialog modally; the
// program ends when the main dialog closes.
#pragma once

#include <functional>

#include "platform/net/network.h"
#include "platform/ui/application.h"
#include "snmp/app/ap_manager_dlg.h"

namespace manager {

class CApManagerApp {
 public:
  // `network` and `app` must outlive the object.
  CApManagerApp(platform::ui::Application& app, platform::Network& network, AccessPointOptions options,
                CApManagerDlg::ConfigurationOpener openConfiguration);

  // Runs the program: 0 once the main dialog has closed; 1 when the sockets cannot be prepared
  // (after the message "Windows sockets initialization failed."). `onCreated` sees the main dialog
  // before it initialises (tests and screenshots).
  int InitInstance(const std::function<void(CApManagerDlg&)>& onCreated = {});

 private:
  // Opens and closes one UDP socket; false when the network refuses.
  bool SocketsStartup();

  platform::ui::Application& app_;
  platform::Network& network_;
  AccessPointOptions options_;
  CApManagerDlg::ConfigurationOpener openConfiguration_;
};

}  // namespace manager
