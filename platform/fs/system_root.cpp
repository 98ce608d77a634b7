/*
 * Builds and reopens a system root: a host folder holding drive_c, the dosdevices/c: link and the
 * settings file .kit/system.ini. create() lays out the folders the template's version,
 * architecture and user call for, then saves the settings; open() requires drive C: and load()
 * first guesses the Windows folder, system folder and user from disk, then lets system.ini and the
 * system hive override them. Shell folder lists come from facts given to adopt() when present,
 * else from templates built from the version and profile folder.
 */
#include "platform/fs/system_root.h"

#include "platform/fs/host_file.h"
#include "platform/text/ansi.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

// E.g. NT 4.0 build 1381 (0x565) packs to 0x05650004; Windows 95 4.0 packs to 0x80000004, the high
// bit standing in for the build.
std::uint32_t WindowsVersion::packed() const {
  std::uint32_t low = (major & 0xFF) | ((minor & 0xFF) << 8);
  if (isNt()) return low | ((build & 0x7FFF) << 16);
  return low | 0x80000000u;
}

RootTemplate RootTemplate::windows95() {
  RootTemplate t;
  t.version = {WindowsPlatform::Windows9x, 4, 0, 950};
  return t;
}
RootTemplate RootTemplate::nt351() {
  RootTemplate t;
  t.version = {WindowsPlatform::NT, 3, 51, 1057};
  return t;
}
RootTemplate RootTemplate::nt4() {
  RootTemplate t;
  t.version = {WindowsPlatform::NT, 4, 0, 1381};
  return t;
}
RootTemplate RootTemplate::modernNt() {
  return RootTemplate{};
}

std::string RootTemplate::hostUserName() {
  // A name is usable with 1 to 64 characters, when it is not "." or ".." and holds no control
  // character and no character a Windows file name forbids.
  auto usable = [](std::string_view n) {
    return !n.empty() && n.size() <= 64 && n != "." && n != ".." &&
           std::none_of(n.begin(), n.end(), [](char c) {
             return static_cast<unsigned char>(c) < 0x20 ||
                    std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
           });
  };
  // The USER variable comes first, then the account of the real user id, then the fixed "user".
  if (const char* user = std::getenv("USER"); user && usable(user)) return utf8ToAnsi(user);
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && usable(pw->pw_name))
    return utf8ToAnsi(pw->pw_name);
  return "user";
}

namespace {

// "C:\a\b" -> ROOT/drive_c/a/b. Only for the template's own folders, which are all on C:.
fs::path onDriveC(const fs::path& root, std::string_view winPath) {
  fs::path p = root / "drive_c";
  // The path must start with a three-character drive prefix; e.g. "C:\windows\system32" gives
  // ROOT/drive_c/windows/system32, and a bare "C:\" gives ROOT/drive_c.
  std::string_view rest = winPath.substr(3);  // past "C:\"
  while (!rest.empty()) {
    std::size_t k = rest.find('\\');
    p /= ansiToUtf8(rest.substr(0, k));
    if (k == std::string_view::npos) break;
    rest.remove_prefix(k + 1);
  }
  return p;
}

void makeDirs(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec) throw SystemRootError("cannot create folder " + p.string() + ": " + ec.message());
}

std::map<std::string, std::string> readIni(const fs::path& file) {
  std::map<std::string, std::string> values;
  std::optional<HostFileContents> read;
  try {
    read = readHostFile(file, 64 * 1024);  // a few lines of our own; anything larger is not ours
  } catch (const std::system_error&) {
  }
  // A missing, unreadable or oversized file gives no values, so load() keeps its defaults.
  if (!read) return values;
  std::istringstream in(read->bytes);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // The whole line must match, so only the [System] section is read, and a header with
      // trailing blanks ends it.
      inSection = equalsIgnoreCase(line, "[System]");
      continue;
    }
    std::size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos) continue;
    // Keys are lowered but not trimmed, so "Major = 4" is stored under "major " and not found; a
    // key given twice keeps its last value.
    values[toLowerAnsi(line.substr(0, eq))] = line.substr(eq + 1);
  }
  return values;
}

std::optional<std::uint32_t> number(const std::map<std::string, std::string>& v, const char* key) {
  auto it = v.find(key);
  if (it == v.end()) return std::nullopt;
  try {
    std::size_t used = 0;
    unsigned long n = std::stoul(it->second, &used, 10);
    // The whole value must be digits: "1381" gives 1381, "13x" gives nothing.
    if (used != it->second.size()) return std::nullopt;
    return static_cast<std::uint32_t>(n);
  } catch (...) {
    return std::nullopt;
  }
}

// A folder of a Wine prefix found without regard to case, or the name as given.
std::string spelledAs(const fs::path& dir, std::string_view name) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string n = utf8ToAnsi(e.path().filename().string());
    // An exact match is looked for first, so of "Windows" and "windows" the exact one wins;
    // otherwise the first case-blind match in directory order. A folder that cannot be listed
    // gives the name as given.
    if (n == name) return n;
  }
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string n = utf8ToAnsi(e.path().filename().string());
    if (equalsIgnoreCase(n, name)) return n;
  }
  return std::string(name);
}

}  // namespace

SystemRoot SystemRoot::create(const fs::path& hostDir, const RootTemplate& tpl) {
  // The user name becomes a folder name, so it may not be empty or hold a character a Windows file
  // name forbids.
  if (tpl.userName.empty() || tpl.userName.find_first_of("\\/:*?\"<>|") != std::string::npos) {
    throw SystemRootError("invalid user name for a system root");
  }
  SystemRoot r;
  std::error_code ec;
  r.hostDir_ = fs::absolute(hostDir, ec);
  if (ec) throw SystemRootError("invalid root folder " + hostDir.string());
  r.hostDir_ = r.hostDir_.lexically_normal();
  // lexically_normal keeps a trailing separator; e.g. "/srv/root/" has no filename and becomes
  // "/srv/root".
  if (r.hostDir_.has_filename() == false) r.hostDir_ = r.hostDir_.parent_path();
  r.version_ = tpl.version;
  r.userName_ = tpl.userName;
  r.arch_ = tpl.arch;
  r.windowsDir_ = "C:\\windows";
  r.systemDir_ = tpl.version.isNt() ? "C:\\windows\\system32" : "C:\\windows\\system";

  makeDirs(r.hostDir_ / "drive_c");
  makeDirs(r.dosDevicesDir());
  fs::path link = r.dosDevicesDir() / "c:";
  // A c: entry already there, even a dangling link, is left as it is; the new link is relative to
  // dosdevices, so the root folder can be moved.
  if (!fs::exists(fs::symlink_status(link, ec))) {
    fs::create_directory_symlink("../drive_c", link, ec);
    if (ec) throw SystemRootError("cannot create drive link " + link.string() + ": " + ec.message());
  }
  // The folders are made below drive_c directly, not through the c: link.
  makeDirs(onDriveC(r.hostDir_, r.systemDir_));
  makeDirs(onDriveC(r.hostDir_, r.fontsDir()));
  makeDirs(onDriveC(r.hostDir_, r.tempDir()));
  makeDirs(onDriveC(r.hostDir_, "C:\\Program Files"));
  if (r.is64Bit() && r.version_.isNt()) makeDirs(onDriveC(r.hostDir_, "C:\\Program Files (x86)"));
  for (const auto& f : r.templateUserShellFolders()) makeDirs(onDriveC(r.hostDir_, f.path));
  for (const auto& f : r.templateCommonShellFolders()) makeDirs(onDriveC(r.hostDir_, f.path));
  if (r.hasModernProfiles()) makeDirs(onDriveC(r.hostDir_, r.userProfileDir() + "\\AppData\\LocalLow"));
  // Saving last means system.ini appears only once the folders are in place.
  r.save();
  return r;
}

SystemRoot SystemRoot::open(const fs::path& hostDir) {
  SystemRoot r;
  std::error_code ec;
  r.hostDir_ = fs::absolute(hostDir, ec).lexically_normal();
  if (ec) throw SystemRootError("invalid root folder " + hostDir.string());
  if (!r.hostDir_.has_filename()) r.hostDir_ = r.hostDir_.parent_path();
  // is_directory follows the link, so a c: link whose target is gone also fails.
  if (!fs::is_directory(r.dosDevicesDir() / "c:", ec)) {
    throw SystemRootError("not a system root (no drive C:): " + r.hostDir_.string());
  }
  r.load();
  return r;
}

void SystemRoot::load() {
  fs::path driveC = dosDevicesDir() / "c:";
  // Defaults for a prefix without our file: what Wine sets up.
  windowsDir_ = "C:\\" + spelledAs(driveC, "windows");
  fs::path win = driveC / ansiToUtf8(windowsDir_.substr(3));
  std::error_code ec;
  // system32 is taken when it exists or when neither folder does; the plain system folder only
  // when it alone is there.
  if (fs::is_directory(win / "system32", ec) || !fs::is_directory(win / "system", ec)) {
    systemDir_ = windowsDir_ + "\\" + spelledAs(win, "system32");
  } else {
    systemDir_ = windowsDir_ + "\\" + spelledAs(win, "system");
  }
  std::vector<std::string> users;
  for (const auto& e : fs::directory_iterator(driveC / "users", ec)) {
    std::string n = utf8ToAnsi(e.path().filename().string());
    // Entries that are not folders, and the shared Public and Default profiles, are skipped.
    if (e.is_directory(ec) && !equalsIgnoreCase(n, "Public") && !equalsIgnoreCase(n, "Default")) {
      users.push_back(n);
    }
  }
  // Sorting makes the pick stable: the first name in byte order, upper case before lower.
  std::sort(users.begin(), users.end());
  if (!users.empty()) userName_ = users.front();

  auto v = readIni(hostDir_ / ".kit" / "system.ini");
  if (auto it = v.find("platform"); it != v.end()) {
    // Only "9x", in any case, gives the 9x platform; any other value gives NT.
    version_.platform = equalsIgnoreCase(it->second, "9x") ? WindowsPlatform::Windows9x : WindowsPlatform::NT;
  }
  if (auto n = number(v, "major")) version_.major = *n;
  if (auto n = number(v, "minor")) version_.minor = *n;
  if (auto n = number(v, "build")) version_.build = *n;
  if (auto it = v.find("user"); it != v.end() && !it->second.empty()) userName_ = it->second;
  if (auto it = v.find("windowsdir"); it != v.end() && it->second.size() > 3) windowsDir_ = it->second;
  if (auto it = v.find("systemdir"); it != v.end() && it->second.size() > 3) systemDir_ = it->second;
  if (auto it = v.find("arch"); it != v.end()) {
    if (auto a = hiveArchOfLine("#arch=" + it->second)) arch_ = *a;
  }
  // The architecture in the system hive wins over the one in system.ini.
  if (auto a = readHiveArch(systemHive())) arch_ = *a;
}

void SystemRoot::save() const {
  fs::path dir = hostDir_ / ".kit";
  makeDirs(dir);
  std::ostringstream out;
  // The Arch value drops the first six characters of the hive line, the length of the "#arch="
  // that load() puts back before parsing.
  out << "[System]\n"
      << "Platform=" << (version_.isNt() ? "NT" : "9x") << "\n"
      << "Major=" << version_.major << "\n"
      << "Minor=" << version_.minor << "\n"
      << "Build=" << version_.build << "\n"
      << "User=" << userName_ << "\n"
      << "WindowsDir=" << windowsDir_ << "\n"
      << "SystemDir=" << systemDir_ << "\n"
      << "Arch=" << hiveArchLine(arch_).substr(6) << "\n";
  try {
    replaceHostFile(dir / "system.ini", out.str());
  } catch (const std::system_error& e) {
    // Callers see one error type, carrying the message of the system_error.
    throw SystemRootError(e.what());
  }
}

void SystemRoot::setVersion(const WindowsVersion& v) {
  version_ = v;
  save();
}

std::string SystemRoot::fontsDir() const {
  return windowsDir_ + "\\Fonts";
}
std::string SystemRoot::userProfileDir() const {
  return profileDir_.empty() ? "C:\\users\\" + userName_ : profileDir_;
}

void SystemRoot::adopt(const RegistryFacts& facts) {
  if (facts.version) version_ = *facts.version;
  if (facts.profileDir.size() > 3) {
    profileDir_ = facts.profileDir;
    userName_ = profileDir_.substr(profileDir_.rfind('\\') + 1);
  }
  // Empty lists from the registry leave the current ones, so the templates still apply.
  if (!facts.userFolders.empty()) userFolders_ = facts.userFolders;
  if (!facts.commonFolders.empty()) commonFolders_ = facts.commonFolders;
}

std::vector<ShellFolder> SystemRoot::userShellFolders() const {
  return userFolders_ ? *userFolders_ : templateUserShellFolders();
}

std::vector<ShellFolder> SystemRoot::commonShellFolders() const {
  // A 9x root has no common folders, adopted or not.
  if (!version_.isNt()) return {};
  return commonFolders_ ? *commonFolders_ : templateCommonShellFolders();
}

std::vector<ShellFolder> SystemRoot::templateUserShellFolders() const {
  const std::string u = userProfileDir();
  if (!hasModernProfiles()) {
    return {
        {"Desktop", u + "\\Desktop"},
        {"Programs", u + "\\Start Menu\\Programs"},
        {"Start Menu", u + "\\Start Menu"},
        {"Startup", u + "\\Start Menu\\Programs\\Startup"},
        {"Fonts", fontsDir()},
        {"Personal", u + "\\My Documents"},
        {"Favorites", u + "\\Favorites"},
        {"SendTo", u + "\\SendTo"},
        {"Recent", u + "\\Recent"},
        {"Templates", u + "\\Templates"},
        {"AppData", u + "\\Application Data"},
        {"NetHood", u + "\\NetHood"},
        {"PrintHood", u + "\\PrintHood"},
    };
  }
  // As Wine 8 lays out a profile: the folder below the profile, and what follows %USERPROFILE%.
  static const std::pair<const char*, const char*> inProfile[] = {
      {"Desktop", "Desktop"},
      {"Personal", "Documents"},
      {"Favorites", "Favorites"},
      {"My Music", "Music"},
      {"My Pictures", "Pictures"},
      {"My Videos", "Videos"},
      {"AppData", "AppData\\Roaming"},
      {"Local AppData", "AppData\\Local"},
      {"Start Menu", "AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
      {"Programs", "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
      {"StartUp", "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
      {"Administrative Tools",
       "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Administrative Tools"},
      {"SendTo", "AppData\\Roaming\\Microsoft\\Windows\\SendTo"},
      {"Recent", "AppData\\Roaming\\Microsoft\\Windows\\Recent"},
      {"Templates", "AppData\\Roaming\\Microsoft\\Windows\\Templates"},
      {"NetHood", "AppData\\Roaming\\Microsoft\\Windows\\Network Shortcuts"},
      {"PrintHood", "AppData\\Roaming\\Microsoft\\Windows\\Printer Shortcuts"},
      {"Cache", "AppData\\Local\\Microsoft\\Windows\\INetCache"},
      {"Cookies", "AppData\\Local\\Microsoft\\Windows\\INetCookies"},
      {"History", "AppData\\Local\\Microsoft\\Windows\\History"},
  };
  std::vector<ShellFolder> out;
  for (const auto& [name, rel] : inProfile)
    out.push_back({name, u + "\\" + rel, std::string("%USERPROFILE%\\") + rel});
  out.push_back({"Fonts", fontsDir(), fontsDir()});
  return out;
}

std::vector<ShellFolder> SystemRoot::templateCommonShellFolders() const {
  if (!version_.isNt()) return {};
  if (!hasModernProfiles()) {
    const std::string p = publicDir();
    return {
        {"Common Desktop", p + "\\Desktop"},
        {"Common Programs", p + "\\Start Menu\\Programs"},
        {"Common Start Menu", p + "\\Start Menu"},
        {"Common Startup", p + "\\Start Menu\\Programs\\Startup"},
    };
  }
  struct Row {
    const char* name;
    bool inProgramData;  // else in the public profile
    const char* rel;
  };
  static const Row rows[] = {
      {"Common AppData", true, ""},
      {"Common Start Menu", true, "\\Microsoft\\Windows\\Start Menu"},
      {"Common Programs", true, "\\Microsoft\\Windows\\Start Menu\\Programs"},
      {"Common StartUp", true, "\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
      {"Common Administrative Tools", true,
       "\\Microsoft\\Windows\\Start Menu\\Programs\\Administrative Tools"},
      {"Common Templates", true, "\\Microsoft\\Windows\\Templates"},
      {"Common Desktop", false, "\\Desktop"},
      {"Common Documents", false, "\\Documents"},
      {"CommonMusic", false, "\\Music"},
      {"CommonPictures", false, "\\Pictures"},
      {"CommonVideo", false, "\\Videos"},
  };
  std::vector<ShellFolder> out;
  for (const Row& r : rows) {
    // Common AppData has an empty rel, so it is the program data folder itself, with
    // "%ProgramData%" as its second form.
    out.push_back({r.name, (r.inProgramData ? programDataDir() : publicDir()) + r.rel,
                   std::string(r.inProgramData ? "%ProgramData%" : "%PUBLIC%") + r.rel});
  }
  return out;
}

std::string SystemRoot::shellFolder(std::string_view name) const {
  // User folders are searched before common ones, names compared without regard to case; an
  // unknown name gives an empty string.
  for (const auto& f : userShellFolders()) {
    if (equalsIgnoreCase(f.name, name)) return f.path;
  }
  for (const auto& f : commonShellFolders()) {
    if (equalsIgnoreCase(f.name, name)) return f.path;
  }
  return {};
}

}  // namespace platform
