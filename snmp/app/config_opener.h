// How the main dialog opens the configuration dialog for a record it has just read.
#pragma once

#include "snmp/access/ap_records.h"

namespace manager {

class CApManagerDlg;

// Constructs CConfigDlg over the main dialog's access point, copies the record's values and the
// channel range of its regulatory domain into it and runs it modally; returns its end result.
int OpenConfigDialog(CApManagerDlg& owner, const ApConfiguration& configuration);

}  // namespace manager
