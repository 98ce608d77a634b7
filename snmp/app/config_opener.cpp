/*
 * Copies one configuration record into a new CConfigDlg field by field (the record's essid becomes
 * ssid, dhcp becomes dhcpClient), sets its channel limits from the regulatory domain, and hands
 * back whatever doModal ends with.
 */
#include "snmp/app/config_opener.h"

#include "snmp/app/ap_manager_dlg.h"
#include "snmp/dialogs/config_dlg.h"

namespace manager {

int OpenConfigDialog(CApManagerDlg& owner, const ApConfiguration& configuration) {
  auto dlg = owner.app().createForm<CConfigDlg>(&owner, &owner.accessPoint());
  dlg->apName = configuration.apName;
  dlg->ssid = configuration.essid;
  dlg->channel = configuration.channel;
  dlg->rtsThreshold = configuration.rtsThreshold;
  dlg->ipAddress = configuration.ipAddress;
  dlg->subnetMask = configuration.subnetMask;
  dlg->gateway = configuration.gateway;
  dlg->dhcpClient = configuration.dhcp;
  dlg->setChannelRange(configuration.regulatoryDomain);
  return dlg->doModal();
}

}  // namespace manager
