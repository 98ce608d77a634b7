// Any bytes as an uninstall log: the reader never crashes, and what it accepts stays in bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/uninstall/uninstall_plan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<uninstall::UninstallPlan> plan = uninstall::ParseUninstallLog(bytes);
  if (!plan) return 0;
  if (plan->components.size() > 9) std::abort();
  for (const auto& c : plan->components) {
    if (c.number < 1 || c.number > 9 || c.files.size() > static_cast<std::size_t>(uninstall::kMaxListEntries))
      std::abort();
    for (const auto& f : c.files)
      if (f.path.empty()) std::abort();
  }
  if (plan->registry.size() > static_cast<std::size_t>(uninstall::kMaxListEntries)) std::abort();
  return 0;
}
