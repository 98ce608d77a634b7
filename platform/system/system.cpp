#include "platform/system/system.h"

#include "platform/system/registry_facts.h"

#include <cstdlib>
#include <string>

namespace platform {
namespace {

std::string productName(const WindowsVersion& v) {
  if (!v.isNt()) return v.minor >= 10 ? "Microsoft Windows 98" : "Microsoft Windows 95";
  if (v.major < 4) return "Microsoft Windows NT";
  if (v.major == 4) return "Microsoft Windows NT Workstation";
  if (v.major == 6 && v.minor == 1) return "Microsoft Windows 7";
  if (v.major >= 10) return "Microsoft Windows " + std::to_string(v.major);
  return "Windows";
}

}  // namespace

void writeTemplateRegistry(const SystemRoot& root, Registry& registry) {
  const std::string shellFolders = std::string(kExplorerKey) + "\\Shell Folders";
  const std::string userShellFolders = std::string(kExplorerKey) + "\\User Shell Folders";
  auto writeFolders = [&](RootKey key, const std::vector<ShellFolder>& folders) {
    for (const ShellFolder& f : folders) {
      registry.writeString(key, shellFolders, f.name, f.path);
      if (!f.value.empty())
        registry.writeValue(key, userShellFolders, f.name,
                            RegistryValue::fromString(f.value, regtype::ExpandSz));
    }
  };
  writeFolders(RootKey::CurrentUser, root.templateUserShellFolders());
  writeFolders(RootKey::LocalMachine, root.templateCommonShellFolders());

  const WindowsVersion& v = root.version();
  const RootKey hklm = RootKey::LocalMachine;
  registry.writeString(hklm, kWindowsCurrentVersionKey, "ProgramFilesDir", "C:\\Program Files");
  registry.writeString(hklm, kWindowsCurrentVersionKey, "CommonFilesDir", "C:\\Program Files\\Common Files");
  registry.writeString(hklm, kWindowsCurrentVersionKey, "SystemRoot", root.windowsDir());
  if (v.isNt()) {
    const std::string build = std::to_string(v.build);
    registry.writeString(hklm, kNtCurrentVersionKey, "CurrentVersion",
                         std::to_string(v.major) + "." + std::to_string(v.minor));
    registry.writeString(hklm, kNtCurrentVersionKey, "CurrentBuild", build);
    registry.writeString(hklm, kNtCurrentVersionKey, "CurrentBuildNumber", build);
    if (v.major >= 10) {
      registry.writeDword(hklm, kNtCurrentVersionKey, "CurrentMajorVersionNumber", v.major);
      registry.writeDword(hklm, kNtCurrentVersionKey, "CurrentMinorVersionNumber", v.minor);
    }
    registry.writeString(hklm, kNtCurrentVersionKey, "CSDVersion", "");
    registry.writeString(hklm, kNtCurrentVersionKey, "CurrentType", "Uniprocessor Free");
    registry.writeString(hklm, kNtCurrentVersionKey, "ProductName", productName(v));
    registry.writeString(hklm, kNtCurrentVersionKey, "RegisteredOwner", root.userName());
    registry.writeString(hklm, kNtCurrentVersionKey, "RegisteredOrganization", "");
    registry.writeString(hklm, kNtCurrentVersionKey, "SystemRoot", root.windowsDir());
  } else {
    registry.writeString(hklm, kWindowsCurrentVersionKey, "Version", productName(v).substr(10));
    registry.writeString(hklm, kWindowsCurrentVersionKey, "VersionNumber",
                         std::to_string(v.major) + "." + (v.minor < 10 ? "0" : "") + std::to_string(v.minor) +
                             "." + std::to_string(v.build));
    registry.writeString(hklm, kWindowsCurrentVersionKey, "ProductName", productName(v));
    registry.writeString(hklm, kWindowsCurrentVersionKey, "RegisteredOwner", root.userName());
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
    auto sids = registry.subkeyNames(RootKey::Users, "");
    if (sids.size() > 1) {
      const std::string entry = std::string(kProfileListKey) + "\\" + sids[1];
      registry.writeString(hklm, entry, "ProfileImagePath", root.userProfileDir());
      registry.writeDword(hklm, entry, "Flags", 0);
    }
  }
}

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
  SystemRoot root = SystemRoot::create(hostDir, tpl);
  {
    Registry machine(root.hostDir(), RegistryOptions{.newHiveArch = root.arch()});
    writeTemplateRegistry(root, machine);
    machine.save();
  }
  if (root.is64Bit()) {
    // A 64-bit Windows keeps the same settings for its 32-bit programs (under Wow6432Node).
    Registry view32(root.hostDir(),
                    RegistryOptions{.newHiveArch = root.arch(), .view = RegistryView::Bits32});
    writeTemplateRegistry(root, view32);
    view32.save();
  }
  return std::unique_ptr<System>(new System(std::move(root), bits));
}

std::unique_ptr<System> System::open(const std::filesystem::path& hostDir, ProgramBits bits) {
  std::unique_ptr<System> system(new System(SystemRoot::open(hostDir), bits));
  system->root().adopt(readRegistryFacts(system->registry(), system->root()));
  return system;
}

std::unique_ptr<System> System::openOrCreate(const std::filesystem::path& hostDir, const RootTemplate& tpl,
                                             ProgramBits bits) {
  std::error_code ec;
  if (std::filesystem::exists(hostDir / "dosdevices" / "c:", ec)) return open(hostDir, bits);
  return create(hostDir, tpl, bits);
}

std::filesystem::path System::defaultRootDir() {
  if (const char* root = std::getenv("APKIT_ROOT"); root && *root) return root;
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) return prefix;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    return std::filesystem::path(data) / "apkit/root";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local/share/apkit/root";
}

}  // namespace platform
