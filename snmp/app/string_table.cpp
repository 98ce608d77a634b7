/*
 * Fills the given resource table with the manager's fixed texts, each under the number it is
 * loaded by.
 */
#include "snmp/app/string_table.h"

namespace manager {

void AddManagerStrings(platform::ui::Resources& resources) {
  resources.addString(101, "&About LumoSNMP...");
  resources.addString(103, "Windows sockets initialization failed.");
  resources.addString(104, "Cannot create Manager");
  resources.addString(105, "Cannot create Mib");
  resources.addString(106, "Input password is not valid.");
  resources.addString(107, "Invalid Password");
  resources.addString(108, "Not expected DeafultWepKeys1");
  resources.addString(112, "Not expected DefaultWepKeyID");
}

}  // namespace manager
