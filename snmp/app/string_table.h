// The manager's string table: the texts it loads by number.
#pragma once

#include "platform/ui/resources.h"

namespace manager {

inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDS_SOCKETS_INIT_FAILED = 103;

// Registers every string of the manager's table in `resources`.
void AddManagerStrings(platform::ui::Resources& resources);

}  // namespace manager
