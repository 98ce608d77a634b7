// The system root: one host folder laid out like a Wine prefix, which is the whole world the
// installer sees. Drive letters are symlinks in ROOT/dosdevices ("c:" -> "../drive_c"), UNC shares
// are folders ROOT/dosdevices/unc/SERVER/SHARE, and the Windows folder, temp folder and the user's
// shell folders live under ROOT/drive_c.
//
// What the root reports about itself (platform, version, user, shell folders) is what its registry
// says, as a Windows program reads it; the layer that owns both the root and its registry (System)
// reads it and hands it over with adopt(). Where the registry says nothing, the root falls back to
// ROOT/.kit/system.ini, a small INI file of our own written when the kit makes a root:
//
//   [System]
//   Platform=NT            NT or 9x
//   Major=4
//   Minor=0
//   Build=1381
//   User=user
//   WindowsDir=C:\windows
//   SystemDir=C:\windows\system32
//   Arch=win64             used only while the root has no system.reg
//
// A real Wine prefix has no such file (and gets none); without registry facts it opens as a
// modern NT with the user found under drive_c/users.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/hive_arch.h"

namespace platform {

// Raised when a root cannot be created or opened.
class SystemRootError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class WindowsPlatform { Windows9x, NT };

struct WindowsVersion {
  WindowsPlatform platform = WindowsPlatform::NT;
  std::uint32_t major = 10;
  std::uint32_t minor = 0;
  std::uint32_t build = 19045;

  // The packed form GetVersion returns: low byte major, next byte minor; on NT the high word is the
  // build number (15 bits), on the 9x platform the top bit is set and the build is not reported.
  std::uint32_t packed() const;
  bool isNt() const { return platform == WindowsPlatform::NT; }
  bool operator==(const WindowsVersion&) const = default;
};

// A shell folder: its value name under "...\Explorer\Shell Folders" and its Windows path.
struct ShellFolder {
  std::string name;  // "Desktop", "Programs", "Common Programs" ...
  std::string path;  // "C:\users\user\Desktop"
  // The form "...\Explorer\User Shell Folders" keeps ("%USERPROFILE%\Desktop"); empty for a
  // layout that has no such key.
  std::string value = {};
};

// What the root's registry says about the system (see the file comment). Each part that is
// missing leaves the root's own idea in place.
struct RegistryFacts {
  std::optional<WindowsVersion> version;
  std::string profileDir;  // "C:\users\alice"; empty when unknown
  std::vector<ShellFolder> userFolders, commonFolders;
};

// What a fresh root looks like.
struct RootTemplate {
  WindowsVersion version;
  // The profile's name is the host's login name, as Wine names it (so that Wine, started on the
  // root, finds the profile the kit made instead of making a second one).
  std::string userName = hostUserName();
  // The machine: a 64-bit Windows (what a 64-bit Wine accepts) unless a 32-bit one is asked for.
  HiveArch arch = HiveArch::Win64;

  // Windows 95 (4.0.950, 9x platform): the system folder is C:\windows\system.
  static RootTemplate windows95();
  // Windows NT 3.51 (3.51.1057): NT below 4, system folder C:\windows\system32.
  static RootTemplate nt351();
  // Windows NT 4.0 (4.0.1381).
  static RootTemplate nt4();
  // A modern NT (10.0.19045), the default.
  static RootTemplate modernNt();

  // $USER, else the login name of the process's user, as Wine takes it; "user" when neither is a
  // name Windows can have as a folder.
  static std::string hostUserName();
};

class SystemRoot {
 public:
  // Makes a fresh root in hostDir (created if missing; an existing root there is overwritten only
  // in its .kit/system.ini and missing folders). Throws SystemRootError.
  static SystemRoot create(const std::filesystem::path& hostDir, const RootTemplate& tpl);
  // Opens an existing root (ours or a Wine prefix: it must have dosdevices/c:). Throws SystemRootError.
  static SystemRoot open(const std::filesystem::path& hostDir);

  // The root folder on the host (absolute).
  const std::filesystem::path& hostDir() const { return hostDir_; }
  std::filesystem::path dosDevicesDir() const { return hostDir_ / "dosdevices"; }
  // The registry hives beside the drives: system.reg (HKLM), user.reg (HKCU), userdef.reg (HKU\.Default).
  std::filesystem::path systemHive() const { return hostDir_ / "system.reg"; }
  std::filesystem::path userHive() const { return hostDir_ / "user.reg"; }
  std::filesystem::path userDefaultHive() const { return hostDir_ / "userdef.reg"; }

  const WindowsVersion& version() const { return version_; }
  // Changes the reported platform and version and writes them to .kit/system.ini. Changing the
  // platform does not move the system folder. Throws SystemRootError when the file cannot be written.
  void setVersion(const WindowsVersion& v);

  // Takes what the registry says over the root's own settings, in memory only.
  void adopt(const RegistryFacts& facts);

  const std::string& userName() const { return userName_; }

  // The machine the root stands for, as the "#arch=" line of system.reg names it (a hive without
  // the line is win32, as Wine reads it); a root without hives yet keeps what it was made with.
  HiveArch arch() const { return arch_; }
  bool is64Bit() const { return arch_ == HiveArch::Win64; }

  // Windows paths, no trailing backslash.
  const std::string& windowsDir() const { return windowsDir_; }  // "C:\windows"
  const std::string& systemDir() const { return systemDir_; }    // "C:\windows\system32" or "...\system"
  std::string fontsDir() const;                                  // "C:\windows\Fonts"
  std::string tempDir() const { return "C:\\temp"; }
  std::string userProfileDir() const;  // "C:\users\<user>"
  // Where the all-users data and the public profile live (NT 6 and later): "C:\ProgramData" and
  // "C:\users\Public".
  std::string programDataDir() const { return "C:\\ProgramData"; }
  std::string publicDir() const { return "C:\\users\\Public"; }

  // Whether the root has the profile layout of NT 6 and later, as Wine 8 makes it (AppData\Roaming,
  // Documents, the start menu under AppData\Roaming\Microsoft\Windows and ProgramData), with
  // "User Shell Folders"; older systems have the earlier layout (Start Menu, My Documents and
  // Application Data in the profile) and only "Shell Folders".
  bool hasModernProfiles() const { return version_.isNt() && version_.major >= 6; }

  // The per-user shell folders (HKCU ...\Explorer\Shell Folders): Desktop, Programs, Start Menu,
  // StartUp, Fonts, Personal, Favorites, SendTo, Recent, Templates, AppData, NetHood, PrintHood,
  // and on the modern layout Local AppData, My Music, My Pictures, My Videos, Cache, Cookies,
  // History, Administrative Tools. What the registry says when adopted, else the layout's.
  std::vector<ShellFolder> userShellFolders() const;
  // The all-users folders (HKLM ...\Explorer\Shell Folders: Common Desktop, Common Programs,
  // Common Start Menu, Common StartUp, and on the modern layout Common AppData, Common Documents,
  // Common Templates, Common Administrative Tools, CommonMusic, CommonPictures, CommonVideo);
  // none on the 9x platform.
  std::vector<ShellFolder> commonShellFolders() const;
  // The folders of a fresh root of this version and user, whatever the registry says.
  std::vector<ShellFolder> templateUserShellFolders() const;
  std::vector<ShellFolder> templateCommonShellFolders() const;
  // The path of a user or common shell folder by value name (case-insensitive); empty when unknown.
  std::string shellFolder(std::string_view name) const;

 private:
  SystemRoot() = default;
  void load();
  void save() const;

  std::filesystem::path hostDir_;
  WindowsVersion version_;
  std::string userName_ = "user";
  HiveArch arch_ = HiveArch::Win64;
  std::string profileDir_;  // from the registry; empty: C:\users\<user>
  std::optional<std::vector<ShellFolder>> userFolders_, commonFolders_;  // from the registry
  std::string windowsDir_ = "C:\\windows";
  std::string systemDir_ = "C:\\windows\\system32";
};

}  // namespace platform
