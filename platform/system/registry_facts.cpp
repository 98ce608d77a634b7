/*
 * Reads a root's registry for the Windows version, a profile folder and the shell folders, keeping
 * a value only when it yields a whole Windows path. versionFromRegistry tries the NT numeric
 * values, then the NT dotted string, then the 9x dotted string. readRegistryFacts passes the
 * version into a copy of the root, so that its layout and default folders match, and builds
 * RootVariables from the registry and that copy to expand %names%. It then merges the layout's
 * folder names with the registry's for each hive. Each rejected value falls back to the root's own
 * folder or is dropped.
 */
#include "platform/system/registry_facts.h"

#include <algorithm>
#include <charconv>

#include "platform/text/ansi.h"

namespace platform {
namespace {

// Longest path a shell folder may have (MAX_PATH less the terminating NUL).
constexpr std::size_t kMaxPath = 259;

// A decimal number at the start of `text` (at most `limit`), and the text after it.
std::optional<std::uint32_t> leadingNumber(std::string_view& text, std::uint32_t limit) {
  std::uint32_t n = 0;
  // from_chars reads unsigned digits only, so a leading space or sign fails, and a value too large
  // for 32 bits gives an error rather than wrapping.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || n > limit) return std::nullopt;
  // Text is consumed only on success, which leaves the caller looking at the following '.'.
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return n;
}

// "6.1" -> 6, 1; "4.10.1998" -> 4, 10, 1998 (with wantBuild).
struct Dotted {
  std::uint32_t major = 0, minor = 0, build = 0;
};
// Tracing "4.10.1998" with wantBuild: major 4, then ".10.1998"; minor 10, then ".1998"; build
// 1998. Without wantBuild, anything after the minor is ignored, so "6.1.7601" gives 6 and 1.
std::optional<Dotted> parseDotted(std::string_view text, bool wantBuild) {
  Dotted d;
  auto major = leadingNumber(text, 255);
  if (!major || text.empty() || text[0] != '.') return std::nullopt;
  text.remove_prefix(1);
  auto minor = leadingNumber(text, 255);
  if (!minor) return std::nullopt;
  d.major = *major;
  d.minor = *minor;
  if (wantBuild) {
    if (text.empty() || text[0] != '.') return std::nullopt;
    text.remove_prefix(1);
    auto build = leadingNumber(text, 0xFFFF);
    if (!build) return std::nullopt;
    d.build = *build;
  }
  return d;
}

// A '%' means an unknown or unexpanded variable remains. Control characters, such as a NUL or
// newline from a hive, are rejected as well.
bool isWholeWindowsPath(std::string_view p) {
  return p.size() >= 3 && p.size() <= kMaxPath &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':' && p[2] == '\\' &&
         p.find('%') == std::string_view::npos &&
         std::none_of(p.begin(), p.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Stops at three characters, so "C:\\" becomes "C:\" and a drive root stays intact.
std::string withoutTrailingBackslash(std::string p) {
  while (p.size() > 3 && p.back() == '\\') p.pop_back();
  return p;
}

}  // namespace

// The DWORD pair is used only when both values exist with major 1..255 and minor up to 255;
// otherwise the dotted string is tried.
std::optional<WindowsVersion> versionFromRegistry(const Registry& reg) {
  const RootKey hklm = RootKey::LocalMachine;
  WindowsVersion v;
  v.platform = WindowsPlatform::NT;
  auto major = reg.readDword(hklm, kNtCurrentVersionKey, "CurrentMajorVersionNumber");
  auto minor = reg.readDword(hklm, kNtCurrentVersionKey, "CurrentMinorVersionNumber");
  bool found = false;
  if (major && minor && *major > 0 && *major <= 255 && *minor <= 255) {
    v.major = *major;
    v.minor = *minor;
    found = true;
  } else if (auto text = reg.readString(hklm, kNtCurrentVersionKey, "CurrentVersion")) {
    if (auto d = parseDotted(*text, false); d && d->major > 0) {
      v.major = d->major;
      v.minor = d->minor;
      found = true;
    }
  }
  if (found) {
    v.build = 0;
    for (const char* name : {"CurrentBuild", "CurrentBuildNumber"}) {
      auto text = reg.readString(hklm, kNtCurrentVersionKey, name);
      if (!text) continue;
      std::string_view rest = *text;
      // A build must be a bare number: "7601 SP1" fails and the next name is tried. When neither
      // passes, the build stays 0.
      if (auto b = leadingNumber(rest, 0xFFFF); b && rest.empty()) {
        v.build = *b;
        break;
      }
    }
    return v;
  }
  // Reached only when no NT version was found; the 9x form needs all three parts.
  if (auto text = reg.readString(hklm, kWindowsCurrentVersionKey, "VersionNumber")) {
    if (auto d = parseDotted(*text, true); d && d->major > 0) {
      return WindowsVersion{WindowsPlatform::Windows9x, d->major, d->minor, d->build};
    }
  }
  return std::nullopt;
}

// Order matters: expand sees only the variables set so far, so "%SystemDrive%\Windows" for
// SystemRoot becomes "C:\Windows" because SystemDrive is set first.
RootVariables::RootVariables(const Registry& reg, const SystemRoot& root) {
  const RootKey hklm = RootKey::LocalMachine;
  // A registry value expanded with the variables set so far, when it gives a whole path.
  auto pathFrom = [&](RootKey key, std::string_view path, std::string_view name,
                      std::string fallback) -> std::string {
    if (auto v = reg.readString(key, path, name)) {
      std::string e = withoutTrailingBackslash(expand(*v));
      if (isWholeWindowsPath(e)) return e;
    }
    return fallback;
  };
  set("SystemDrive", "C:");
  std::string windows = pathFrom(hklm, kNtCurrentVersionKey, "SystemRoot", root.windowsDir());
  set("SystemRoot", windows);
  set("windir", windows);
  std::string programData = pathFrom(hklm, kProfileListKey, "ProgramData", root.programDataDir());
  set("ProgramData", programData);
  set("ALLUSERSPROFILE", programData);
  set("PUBLIC", pathFrom(hklm, kProfileListKey, "Public", root.publicDir()));

  // The profile: the current user's entry in the profile list, else the profile folder and the
  // user name, else the root's own idea.
  std::string profile = root.userProfileDir();
  auto users = reg.subkeyNames(RootKey::Users, "");
  // The second subkey name under Users is taken as the user's key; with fewer than two subkeys the
  // ProfilesDirectory branch runs.
  std::string sid = users.size() > 1 ? users[1] : std::string();
  std::string fromList = sid.empty() ? std::string()
                                     : pathFrom(hklm, std::string(kProfileListKey) + "\\" + sid,
                                                "ProfileImagePath", std::string());
  // A drive root such as "C:\" is not accepted as a profile.
  if (!fromList.empty() && fromList.size() > 3) {
    profile = fromList;
  } else {
    std::string dir = pathFrom(hklm, kProfileListKey, "ProfilesDirectory", std::string());
    if (!dir.empty() && dir.size() + 1 + root.userName().size() <= kMaxPath)
      profile = withoutTrailingBackslash(dir) + "\\" + root.userName();
  }
  userProfile_ = profile;
  set("USERPROFILE", profile);
  set("USERNAME", profile.substr(profile.rfind('\\') + 1));
  const std::string userShellFolders = std::string(kExplorerKey) + "\\User Shell Folders";
  set("APPDATA",
      pathFrom(RootKey::CurrentUser, userShellFolders, "AppData",
               profile + (root.hasModernProfiles() ? "\\AppData\\Roaming" : "\\Application Data")));
  set("LOCALAPPDATA",
      pathFrom(RootKey::CurrentUser, userShellFolders, "Local AppData",
               profile + (root.hasModernProfiles() ? "\\AppData\\Local" : "\\Local Settings")));
  set("ProgramFiles", pathFrom(hklm, kWindowsCurrentVersionKey, "ProgramFilesDir", "C:\\Program Files"));
  set("CommonProgramFiles",
      pathFrom(hklm, kWindowsCurrentVersionKey, "CommonFilesDir", "C:\\Program Files\\Common Files"));
}

// Names match case-insensitively, so set("WINDIR", ...) replaces "windir"'s value and keeps the
// first spelling.
void RootVariables::set(std::string name, std::string value) {
  for (auto& [n, v] : vars_) {
    if (equalsIgnoreCase(n, name)) {
      v = std::move(value);
      return;
    }
  }
  vars_.emplace_back(std::move(name), std::move(value));
}

// Tracing "%windir%\x" gives "C:\Windows\x". A lone '%' with no closing partner ends the loop, and
// the rest is copied verbatim, so "50%" stays "50%".
std::string RootVariables::expand(std::string_view text) const {
  std::string out;
  while (!text.empty()) {
    std::size_t open = text.find('%');
    std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(0, open));
    std::string_view name = text.substr(open + 1, close - open - 1);
    const std::string* value = nullptr;
    for (const auto& [n, v] : vars_) {
      if (equalsIgnoreCase(n, name)) value = &v;
    }
    if (value) {
      out += *value;
      text.remove_prefix(close + 1);
    } else {
      // Not a variable: the first '%' stays, and the second may open the next name.
      out.append(text.substr(open, close - open));
      // Keeping the closing '%' lets "%a%b%" with a unknown and b known yield "%a" followed by b's
      // value.
      text.remove_prefix(close);
    }
  }
  out.append(text);
  return out;
}

RegistryFacts readRegistryFacts(const Registry& reg, const SystemRoot& root) {
  RegistryFacts facts;
  facts.version = versionFromRegistry(reg);
  // The layout and the variables follow the version found.
  SystemRoot probe = root;
  // The probe copy gets the version, so templateUserShellFolders and hasModernProfiles follow it
  // and not the root's original guess.
  if (facts.version) probe.adopt({facts.version, {}, {}, {}});
  RootVariables vars(reg, probe);
  // profileDir stays empty when the registry agrees with the root, which leaves the root's
  // default. Adopting it next puts layout paths under the registry's profile.
  if (vars.userProfile() != probe.userProfileDir()) facts.profileDir = vars.userProfile();
  probe.adopt({std::nullopt, facts.profileDir, {}, {}});

  // For each name, the expanded User Shell Folders value wins, then the literal Shell Folders
  // value, then the layout's entry. The value field keeps the unexpanded text only in the first
  // case.
  auto folders = [&](RootKey key, std::vector<ShellFolder> layout) {
    const std::string userKey = std::string(kExplorerKey) + "\\User Shell Folders";
    const std::string plainKey = std::string(kExplorerKey) + "\\Shell Folders";
    // Every name the layout or the registry knows, in that order.
    std::vector<std::string> names;
    auto add = [&](const std::string& n) {
      for (const auto& have : names) {
        if (equalsIgnoreCase(have, n)) return;
      }
      names.push_back(n);
    };
    for (const auto& f : layout) add(f.name);
    for (const auto& n : reg.valueNames(key, userKey)) add(n);
    for (const auto& n : reg.valueNames(key, plainKey)) add(n);

    std::vector<ShellFolder> out;
    for (const std::string& name : names) {
      // The unnamed default value of a key carries no folder name.
      if (name.empty()) continue;
      ShellFolder f{name, {}, {}};
      if (auto v = reg.readString(key, userKey, name)) {
        std::string e = withoutTrailingBackslash(vars.expand(*v));
        if (isWholeWindowsPath(e)) {
          f.path = e;
          f.value = *v;
        }
      }
      if (f.path.empty()) {
        if (auto v = reg.readString(key, plainKey, name)) {
          std::string p = withoutTrailingBackslash(*v);
          if (isWholeWindowsPath(p)) f.path = p;
        }
      }
      if (f.path.empty()) {
        for (const auto& l : layout) {
          // No break: if the layout repeats a name, its last entry wins.
          if (equalsIgnoreCase(l.name, name)) f = l;
        }
      }
      // A layout folder under a profile too long for it is passed over as well.
      if (isWholeWindowsPath(f.path)) out.push_back(std::move(f));
    }
    return out;
  };
  facts.userFolders = folders(RootKey::CurrentUser, probe.templateUserShellFolders());
  // Common folders are read only for NT versions and are otherwise left empty.
  if (probe.version().isNt())
    facts.commonFolders = folders(RootKey::LocalMachine, probe.templateCommonShellFolders());
  return facts;
}

}  // namespace platform
