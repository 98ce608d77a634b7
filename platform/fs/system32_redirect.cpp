/*
 * Rewrites in place the path component that names the system folder, as a 32-bit program sees it;
 * kShared lists the subfolders that stay where they are.
 */
#include "platform/fs/system32_redirect.h"

#include <string_view>

#include "platform/text/ansi.h"

namespace platform {

namespace {

// Below system32, shared by both kinds of program.
const std::vector<std::vector<std::string_view>> kShared = {
    {"catroot"}, {"catroot2"}, {"driverstore"}, {"drivers", "etc"}, {"logfiles"}, {"spool"},
};

}  // namespace

std::optional<std::size_t> redirectSystemFolder(std::vector<std::string>& path,
                                                const std::vector<std::string>& windowsDir) {
  const std::size_t at = windowsDir.size();
  if (path.size() <= at) return std::nullopt;
  for (std::size_t i = 0; i < at; ++i) {
    if (!equalsIgnoreCase(path[i], windowsDir[i])) return std::nullopt;
  }
  if (equalsIgnoreCase(path[at], "sysnative")) {
    path[at] = "system32";
    return at;
  }
  if (!equalsIgnoreCase(path[at], "system32")) return std::nullopt;
  for (const auto& shared : kShared) {
    if (path.size() - at - 1 < shared.size()) continue;
    bool match = true;
    for (std::size_t j = 0; j < shared.size(); ++j)
      match = match && equalsIgnoreCase(path[at + 1 + j], shared[j]);
    // E.g. with windowsDir {"windows"}, windows\system32\drivers\etc\hosts stays, while
    // windows\System32\kernel32.dll becomes windows\syswow64\kernel32.dll and the result is 1.
    if (match) return std::nullopt;
  }
  path[at] = "syswow64";
  return at;
}

}  // namespace platform
