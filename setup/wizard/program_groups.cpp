/*
 * Finds the Start menu programs folder through a chain of registry lookups and lists its
 * subfolders as candidate program-group names. When that folder does not exist, a caller-supplied
 * list is used instead, capped at the same count.
 */
#include "setup/wizard/program_groups.h"

#include "platform/text/ansi.h"
#include "setup/script/backslash.h"
#include "setup/script/registry_string.h"

namespace setup {

namespace {

constexpr const char* kShellFolders =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Tests every offset; an empty part matches at offset 0.
bool containsIgnoreCase(const std::string& text, const std::string& part) {
  if (part.size() > text.size()) return false;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
    if (platform::equalsIgnoreCase(text.substr(i, part.size()), part)) return true;
  return false;
}

}  // namespace

std::string ProgramsFolder(const SetupContext& context) {
  // "_" means not found; each later lookup runs only while nothing has been found.
  std::string f = ReadRegistryString(context, 4, kShellFolders, "Common Programs", "_");
  if (f == "_")
    f = ReadRegistryString(context, 5, std::string("\\.Default") + kShellFolders, "Programs", "_");
  if (f == "_") f = ReadRegistryString(context, 5, kShellFolders, "Programs", "_");
  if (f == "_") f = ReadRegistryString(context, 3, kShellFolders, "Programs", "_");
  f = EnsureTrailingBackslash(f);
  // When every lookup failed, "_" has become "_\" and is replaced by the marker "vtu_~nix", which
  // ProgramGroupNames then tests as a folder like any other.
  if (f == "_\\") f = "vtu_~nix";
  return f;
}

std::vector<std::string> ProgramGroupNames(const SetupContext& context, const GroupListRequest& request) {
  std::vector<std::string> names;
  const std::string folder = ProgramsFolder(context);
  if (context.fs().isDirectory(folder)) {
    const auto entries = context.fs().findFiles(folder + "*.*");
    // A folder that exists but cannot be listed gives an empty list, and the request is not used.
    if (!entries) return names;
    for (const auto& e : *entries) {
      if (names.size() >= kMaxGroupNames) break;
      if (!(e.attributes & platform::kAttrDirectory) || e.name == "." || e.name == "..") continue;
      // Folders whose names contain ".lnk" or ".pif" anywhere, in any case, are skipped.
      if (containsIgnoreCase(e.name, ".lnk") || containsIgnoreCase(e.name, ".pif")) continue;
      names.push_back(e.name);
    }
    return names;
  }
  if (!request) return names;
  names = request();
  // The caller's list is cut to the same cap as the folder scan.
  if (names.size() > kMaxGroupNames) names.resize(kMaxGroupNames);
  return names;
}

}  // namespace setup
