/*
 * Writes the registry values a fresh root starts with, and builds a System that owns a root, a
 * file system and a registry over it. create makes the folders with SystemRoot::create, writes the
 * template through a Registry in the machine's own view, saves it, and only then builds the System
 * in the program's view. open builds the System first and then lets the root adopt what
 * readRegistryFacts finds in that registry, so the registry's values override the root's settings.
 * openOrCreate picks between the two, and defaultRootDir picks the folder from the environment.
 */
#include "platform/system/system.h"

#include "platform/system/registry_facts.h"

#include <cstdlib>
#include <string>

namespace platform {
namespace {

// Maps a version to the ProductName text. On 9x, minor 10 and up gives 98 (4.10) and anything
// lower gives 95 (4.0). On NT, majors below 4, major 4, 6.1 and 10 or more have names; 5.x, 6.0,
// 6.2 and 6.3 fall through to plain "Windows".
std::string productName(const WindowsVersion& v) {
  if (!v.isNt()) return v.minor >= 10 ? "Microsoft Windows 98" : "Microsoft Windows 95";
  if (v.major < 4) return "Microsoft Windows NT";
  if (v.major == 4) return "Microsoft Windows NT Workstation";
  if (v.major == 6 && v.minor == 1) return "Microsoft Windows 7";
  // For example, 10.0 gives "Microsoft Windows 10".
  if (v.major >= 10) return "Microsoft Windows " + std::to_string(v.major);
  return "Windows";
}

}  // namespace

// Writes the shell folders first, then the program folders, then the version values (NT or 9x),
// then the profile list when the root uses modern profiles. Every write overwrites, so running it
// again over a root resets these values.
void writeTemplateRegistry(const SystemRoot& root, Registry& registry) {
  const WindowsVersion& v = root.version();
  const RootKey hklm = RootKey::LocalMachine;
  // A 64-bit Windows keeps the Software values a 32-bit program reads under Wow6432Node, with the
  // 32-bit program folder; the version is the same in both views.
  const bool twoViews = root.is64Bit() && v.isNt();
  // "Software\X" as the 64-bit machine keeps it for 32-bit programs.
  auto in32BitView = [](std::string_view softwarePath) {
    // Cuts the leading "Software\" (9 characters) and puts the rest under Wow6432Node, so
    // kExplorerKey becomes "Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Explorer". It
    // expects its argument to start with "Software\", as all three keys passed here do.
    return "Software\\Wow6432Node\\" +
           std::string(softwarePath.substr(std::string_view("Software\\").size()));
  };
  const std::string windows64(kWindowsCurrentVersionKey), windows32 = in32BitView(kWindowsCurrentVersionKey);
  const std::string nt64(kNtCurrentVersionKey), nt32 = in32BitView(kNtCurrentVersionKey);

  // The "(x86)" values go into whichever view is written when the root has two views, so both
  // views name the 32-bit program folder. CommonFilesDir is always the program folder plus
  // "\Common Files".
  auto writeProgramFolders = [&](const std::string& key, const char* programFiles) {
    registry.writeString(hklm, key, "ProgramFilesDir", programFiles);
    registry.writeString(hklm, key, "CommonFilesDir", std::string(programFiles) + "\\Common Files");
    registry.writeString(hklm, key, "SystemRoot", root.windowsDir());
    if (twoViews) {
      registry.writeString(hklm, key, "ProgramFilesDir (x86)", "C:\\Program Files (x86)");
      registry.writeString(hklm, key, "CommonFilesDir (x86)", "C:\\Program Files (x86)\\Common Files");
    }
  };
  // "Shell Folders" always gets the resolved path. "User Shell Folders" gets an entry only for
  // folders with a non-empty unexpanded value, stored as REG_EXPAND_SZ so readers expand it.
  auto writeFolders = [&](RootKey key, const std::string& explorer, const std::vector<ShellFolder>& folders) {
    for (const ShellFolder& f : folders) {
      registry.writeString(key, explorer + "\\Shell Folders", f.name, f.path);
      if (!f.value.empty())
        registry.writeValue(key, explorer + "\\User Shell Folders", f.name,
                            RegistryValue::fromString(f.value, regtype::ExpandSz));
    }
  };
  const std::string explorer64(kExplorerKey);
  // User folders exist once, under HKCU. Common folders go to HKLM, and on a two-view root also
  // into the 32-bit copy under Wow6432Node.
  writeFolders(RootKey::CurrentUser, explorer64, root.templateUserShellFolders());
  writeFolders(hklm, explorer64, root.templateCommonShellFolders());
  if (twoViews) writeFolders(hklm, in32BitView(kExplorerKey), root.templateCommonShellFolders());

  writeProgramFolders(windows64, "C:\\Program Files");
  if (twoViews) writeProgramFolders(windows32, "C:\\Program Files (x86)");

  // CurrentVersion and both build values are always text. The DWORD major and minor pair is
  // written only for major 10 and up, which is the pair versionFromRegistry prefers; a modern root
  // gets "10.0", 10, 0 and "19045" twice.
  auto writeNtVersion = [&](const std::string& key) {
    const std::string build = std::to_string(v.build);
    registry.writeString(hklm, key, "CurrentVersion",
                         std::to_string(v.major) + "." + std::to_string(v.minor));
    registry.writeString(hklm, key, "CurrentBuild", build);
    registry.writeString(hklm, key, "CurrentBuildNumber", build);
    if (v.major >= 10) {
      registry.writeDword(hklm, key, "CurrentMajorVersionNumber", v.major);
      registry.writeDword(hklm, key, "CurrentMinorVersionNumber", v.minor);
    }
    // Written as an empty string, so the value exists and readString finds it even though it holds
    // nothing.
    registry.writeString(hklm, key, "CSDVersion", "");
    registry.writeString(hklm, key, "CurrentType", "Uniprocessor Free");
    registry.writeString(hklm, key, "ProductName", productName(v));
    registry.writeString(hklm, key, "RegisteredOwner", root.userName());
    registry.writeString(hklm, key, "RegisteredOrganization", "");
    registry.writeString(hklm, key, "SystemRoot", root.windowsDir());
  };
  if (v.isNt()) {
    writeNtVersion(nt64);
    if (twoViews) writeNtVersion(nt32);
  } else {
    // Dropping the first 10 characters, "Microsoft ", leaves "Windows 95" or "Windows 98".
    registry.writeString(hklm, windows64, "Version", productName(v).substr(10));
    // Minors below 10 get a leading zero, so 4.0.950 is written as "4.00.950", while 4.10.1998
    // stays "4.10.1998".
    registry.writeString(hklm, windows64, "VersionNumber",
                         std::to_string(v.major) + "." + (v.minor < 10 ? "0" : "") + std::to_string(v.minor) +
                             "." + std::to_string(v.build));
    registry.writeString(hklm, windows64, "ProductName", productName(v));
    registry.writeString(hklm, windows64, "RegisteredOwner", root.userName());
  }
  if (root.hasModernProfiles()) {
    // Where Wine (and Windows) take USERPROFILE, PUBLIC and ProgramData from.
    const std::string users = root.userProfileDir().substr(0, root.userProfileDir().rfind('\\'));
    registry.writeValue(hklm, kProfileListKey, "ProfilesDirectory",
                        RegistryValue::fromString(users, regtype::ExpandSz));
    registry.writeValue(hklm, kProfileListKey, "ProgramData",
                        RegistryValue::fromString(root.programDataDir(), regtype::ExpandSz));
    registry.writeValue(hklm, kProfileListKey, "Public",
                        RegistryValue::fromString(root.publicDir(), regtype::ExpandSz));
    // The per-user entry is keyed by the second subkey name under HKEY_USERS. With fewer than two
    // names, no ProfileImagePath is written at all.
    auto sids = registry.subkeyNames(RootKey::Users, "");
    if (sids.size() > 1) {
      const std::string entry = std::string(kProfileListKey) + "\\" + sids[1];
      registry.writeString(hklm, entry, "ProfileImagePath", root.userProfileDir());
      registry.writeDword(hklm, entry, "Flags", 0);
    }
  }
}

// root_ is declared first and so built first. fs_ and registry_ both take *root_, so reordering
// the members would hand them a null root. A Bits32 program gets the 32-bit file-system and
// registry views; new hives take the root's architecture.
System::System(SystemRoot root, ProgramBits bits)
    : root_(std::make_unique<SystemRoot>(std::move(root))),
      fs_(std::make_unique<FileSystem>(
          *root_, bits == ProgramBits::Bits32 ? FileSystemView::Bits32 : FileSystemView::Native)),
      registry_(std::make_unique<Registry>(
          root_->hostDir(), RegistryOptions{.newHiveArch = root_->arch(),
                                            .view = bits == ProgramBits::Bits32 ? RegistryView::Bits32
                                                                                : RegistryView::Native})) {}

std::unique_ptr<System> System::create(const std::filesystem::path& hostDir, const RootTemplate& tpl,
                                       ProgramBits bits) {
  // The hives are written and saved before the System exists, so the System's own Registry, opened
  // on the same folder afterwards, finds the template in them.
  SystemRoot root = SystemRoot::create(hostDir, tpl);
  {
    // The template names both views' keys itself: it writes in the machine's own view.
    Registry machine(root.hostDir(), RegistryOptions{.newHiveArch = root.arch()});
    writeTemplateRegistry(root, machine);
    machine.save();
  }
  // Uses plain new because the constructor is private and std::make_unique cannot reach it.
  return std::unique_ptr<System>(new System(std::move(root), bits));
}

std::unique_ptr<System> System::open(const std::filesystem::path& hostDir, ProgramBits bits) {
  // SystemRoot::open throws SystemRootError for a folder that is not a root. The facts are read
  // through the program's registry view, then adopted by the root.
  std::unique_ptr<System> system(new System(SystemRoot::open(hostDir), bits));
  // Read in the program's view, as the program itself would (a 64-bit Windows keeps these values
  // for 32-bit programs too).
  system->root().adopt(readRegistryFacts(system->registry(), system->root()));
  return system;
}

std::unique_ptr<System> System::openOrCreate(const std::filesystem::path& hostDir, const RootTemplate& tpl,
                                             ProgramBits bits) {
  std::error_code ec;
  // Only the presence of dosdevices/c: decides between opening and creating. The error_code form
  // keeps exists from throwing; an error reads as "absent", which leads to create.
  if (std::filesystem::exists(hostDir / "dosdevices" / "c:", ec)) return open(hostDir, bits);
  return create(hostDir, tpl, bits);
}

std::filesystem::path System::defaultRootDir() {
  // Each variable counts only when it is set and non-empty. If HOME is unset or empty too, the
  // fallback is /tmp/.local/share/apkit/root.
  if (const char* root = std::getenv("APKIT_ROOT"); root && *root) return root;
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) return prefix;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    return std::filesystem::path(data) / "apkit/root";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local/share/apkit/root";
}

}  // namespace platform
