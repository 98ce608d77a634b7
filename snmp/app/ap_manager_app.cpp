/*
 * Starts the manager. It registers the string resources and sets the title. It then checks once
 * that the network will open a UDP socket, and only after that creates the main dialog and runs it
 * modally. A refused socket ends the run with a message box and code 1, before any dialog exists.
 */
#include "snmp/app/ap_manager_app.h"

#include "platform/net/datagram.h"
#include "snmp/app/string_table.h"

namespace manager {

CApManagerApp::CApManagerApp(platform::ui::Application& app, platform::Network& network,
                             AccessPointOptions options, CApManagerDlg::ConfigurationOpener openConfiguration)
    : app_(app),
      network_(network),
      options_(std::move(options)),
      openConfiguration_(std::move(openConfiguration)) {}

bool CApManagerApp::SocketsStartup() {
  try {
    // Any address and port 0 are enough to prove the network opens sockets at all. Both a thrown
    // NetError and a null result count as failure.
    auto socket = network_.openUdp({platform::kAnyAddress, 0});
    return socket != nullptr;
  } catch (const platform::NetError&) {
    return false;
  }
}

int CApManagerApp::InitInstance(const std::function<void(CApManagerDlg&)>& onCreated) {
  AddManagerStrings(app_.resources());
  app_.setTitle(options_.applicationTitle);
  if (!SocketsStartup()) {
    app_.messageBox(LoadStringResource(app_, IDS_SOCKETS_INIT_FAILED), options_.applicationTitle);
    return 1;
  }
  auto dialog =
      platform::ui::FormPtr<CApManagerDlg>(new CApManagerDlg(app_, network_, options_, openConfiguration_));
  // The hook runs after construction but before doModal, so a caller can inspect or adjust the
  // dialog before onInitDialog starts the first discovery.
  if (onCreated) onCreated(*dialog);
  dialog->doModal();
  return 0;
}

}  // namespace manager
