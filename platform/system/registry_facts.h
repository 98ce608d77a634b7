// What a Windows program learns about the system from the registry: the version (as GetVersion
// reports it), the user's profile and the shell folders (as SHGetFolderPath finds them), read from
// a root's registry so that a Wine prefix reports what Wine itself would.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/fs/system_root.h"
#include "platform/registry/registry.h"

namespace platform {

inline constexpr std::string_view kExplorerKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";
inline constexpr std::string_view kWindowsCurrentVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";
inline constexpr std::string_view kNtCurrentVersionKey = "Software\\Microsoft\\Windows NT\\CurrentVersion";
inline constexpr std::string_view kProfileListKey =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// NT: CurrentMajorVersionNumber and CurrentMinorVersionNumber (DWORDs, both or neither), else
// CurrentVersion "major.minor"; the build from CurrentBuild, else CurrentBuildNumber. Without an
// NT version, the 9x platform's VersionNumber "4.10.1998" under Windows\CurrentVersion. Nothing
// when neither is there or readable.
std::optional<WindowsVersion> versionFromRegistry(const Registry& registry);

// Expands %NAME% as ExpandEnvironmentStrings does with the root's variables (SystemDrive,
// SystemRoot, windir, ProgramData, ALLUSERSPROFILE, PUBLIC, USERPROFILE, USERNAME, APPDATA,
// LOCALAPPDATA, ProgramFiles, CommonProgramFiles; any case); unknown names stay as written.
class RootVariables {
 public:
  RootVariables(const Registry& registry, const SystemRoot& root);
  std::string expand(std::string_view text) const;
  const std::string& userProfile() const { return userProfile_; }

 private:
  void set(std::string name, std::string value);
  std::vector<std::pair<std::string, std::string>> vars_;
  std::string userProfile_;
};

// Everything above together: version, profile, and each shell folder as "User Shell Folders"
// (expanded), else "Shell Folders", else the root's layout has it. Values that do not expand to a
// whole Windows path ("X:\...", at most 259 characters, no '%' left) are passed over, and so is a
// layout folder that would be longer.
RegistryFacts readRegistryFacts(const Registry& registry, const SystemRoot& root);

}  // namespace platform
