#include "tools/uninstall/uninstaller.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "platform/ini/ini_file.h"
#include "platform/shell/progman_service.h"
#include "platform/shell/self_registration.h"
#include "platform/system/guarded_paths.h"
#include "platform/system/system.h"
#include "platform/text/ansi.h"

namespace uninstall {
namespace {

using platform::RootKey;
using Kind = Step::Kind;

constexpr std::string_view kSharedDlls = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr std::string_view kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The records of the copies that wait for the next start, and the start-once value that runs the
// deferred-copy program.
constexpr std::string_view kVendorKey = "Software\\vq";
constexpr std::string_view kCopyFilesKey = "Software\\vq\\CopyFiles";
constexpr std::string_view kRunServicesOnceKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce";

// A registry name taken from the log for a key name: one plain component.
bool plainKeyName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

class Run {
 public:
  Run(platform::System& system, platform::IniFile& log, const UninstallPlan& plan,
      const UninstallOptions& options)
      : system_(system),
        fs_(system.fs()),
        reg_(system.registry()),
        log_(log),
        plan_(plan),
        options_(options) {
    for (const LoggedComponent& c : plan_.components)
      for (const LoggedFile& f : c.files)
        if (f.selfRegistered) selfRegistered_.insert(lowerPath(f.path));
  }

  UninstallReport go() {
    progress(0, "program group");
    programGroup();
    progress(10, "shared libraries");
    sharedLibraries();
    progress(20, "files");
    files();
    deferredCopies();
    progress(60, "associations");
    associations();
    progress(70, "registry");
    registryValues();
    checkDirectories();
    const bool clean = report_.count(Kind::Failed) == 0 && report_.count(Kind::Refused) == 0;
    if (clean) uninstallEntry();
    try {
      reg_.save();
    } catch (const std::system_error& e) {
      add(Kind::Failed, "registry", e.what());
    }
    if (clean && report_.count(Kind::Failed) == 0) {
      progress(90, "log");
      removeOwnFiles();
    } else {
      try {
        if (log_.modified()) log_.save();  // with the marks of the counts already lowered
      } catch (const std::system_error&) {
      }
    }
    progress(95, "folders");
    directories();
    progress(100, "");
    return std::move(report_);
  }

 private:
  void progress(int percent, const std::string& what) {
    if (options_.progress) options_.progress(percent, what);
  }
  void add(Kind kind, std::string what, std::string reason = {}) {
    report_.steps.push_back({kind, std::move(what), std::move(reason)});
  }
  std::optional<platform::GuardedPath> guarded(const std::string& path) {
    std::string why;
    std::optional<platform::GuardedPath> g = platform::CheckModifiablePath(system_, path, &why);
    if (!g) add(Kind::Refused, path, why);
    return g;
  }

  void programGroup() {
    if (plan_.programGroup.empty()) return;
    platform::ProgmanService progman(fs_, reg_);
    const std::string group = plan_.programGroup;
    std::vector<std::string> items;
    for (const LoggedComponent& c : plan_.components)
      items.insert(items.end(), c.groupItems.begin(), c.groupItems.end());
    if (!plan_.uninstallItem.empty()) items.push_back(plan_.uninstallItem);
    // Names the service can be sent in quotes, plain file names (a group may be nested "a\b").
    auto plainPart = [](std::string_view s) {
      return !s.empty() && s != "." && s != ".." && s.find_first_of("\"/:") == std::string_view::npos &&
             std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    };
    bool groupOk = true;
    for (std::size_t start = 0;;) {
      std::size_t end = group.find('\\', start);
      groupOk = groupOk && plainPart(std::string_view(group).substr(
                               start, end == std::string::npos ? end : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    if (!groupOk) {
      add(Kind::Refused, "group " + group, "not a group name");
      return;
    }
    // The group the installation used: the common or the personal one of that name, whichever
    // holds its items (the program-group service takes an existing common group first).
    std::optional<std::string> folder;
    bool common = false;
    for (bool holdsItems : {true, false}) {
      for (bool c : {true, false}) {
        std::optional<std::string> f = progman.groupFolder(group, c);
        if (folder || !f || !fs_.isDirectory(*f)) continue;
        if (holdsItems && std::none_of(items.begin(), items.end(), [&](const std::string& item) {
              return plainPart(item) && fs_.isFile(*f + "\\" + item + ".lnk");
            }))
          continue;
        folder = f;
        common = c;
      }
    }
    if (!folder) {
      for (const std::string& item : items) add(Kind::AlreadyGone, "group item " + group + "\\" + item);
      add(Kind::AlreadyGone, "group " + group);
      return;
    }
    const std::string flag = common ? "1" : "0";
    for (const std::string& item : items) {
      const std::string what = "group item " + group + "\\" + item;
      if (!plainPart(item) || item.find('\\') != std::string::npos) {
        add(Kind::Refused, what, "not an item name");
        continue;
      }
      if (!fs_.isFile(*folder + "\\" + item + ".lnk")) {
        add(Kind::AlreadyGone, what);
        continue;
      }
      std::string current;
      bool ok = progman.execute("[ShowGroup(\"" + group + "\",1," + flag + ")][DeleteItem(\"" + item + "\")]",
                                current);
      add(ok ? Kind::Removed : Kind::Failed, what, ok ? "" : "the program-group service refused it");
    }
    std::optional<std::vector<platform::DirEntry>> left = fs_.listDirectory(*folder);
    if (!left) {
      add(Kind::AlreadyGone, "group " + group);
    } else if (!left->empty()) {
      add(Kind::Kept, "group " + group, "it holds other items");
    } else {
      std::string current;
      bool ok = progman.execute("[DeleteGroup(\"" + group + "\"," + flag + ")]", current);
      add(ok ? Kind::Removed : Kind::Failed, "group " + group,
          ok ? "" : "the program-group service refused it");
    }
  }

  // Removes a file named by the log.
  void removeFile(const std::string& path) {
    std::optional<platform::GuardedPath> g = guarded(path);
    if (!g) return;
    // Whatever becomes of the file now, no copy waiting for the next start may bring it back.
    const std::string lower = platform::toLowerAnsi(g->winPath);  // normalised already
    goneTargets_.insert(lower);
    if (!fs_.exists(g->winPath)) {
      add(Kind::AlreadyGone, g->winPath);
      return;
    }
    if (fs_.isDirectory(g->winPath)) {
      add(Kind::Refused, g->winPath, "a folder, not a file");
      return;
    }
    if (fs_.isInUse(g->winPath)) {
      add(Kind::Failed, g->winPath, "in use");
      return;
    }
    if (selfRegistered_.count(lower)) unregister(g->winPath);
    if (auto a = fs_.attributes(g->winPath); a && (*a & platform::kAttrReadOnly))
      fs_.setAttributes(g->winPath, *a & ~platform::kAttrReadOnly);
    bool ok = fs_.deleteFile(g->winPath);
    add(ok ? Kind::Removed : Kind::Failed, g->winPath, ok ? "" : "cannot be deleted");
  }

  // A library the installation registered (x<n>) takes its registration back before it goes. A
  // failure is reported and the file goes anyway; a library this host cannot load (a Windows
  // image) could not have been registered here either.
  void unregister(const std::string& path) {
    switch (platform::UnregisterServer(fs_, path)) {
      case platform::RegisterServerResult::Registered:
        add(Kind::Removed, "registration of " + path);
        break;
      case platform::RegisterServerResult::Failed:
        add(Kind::Kept, "registration of " + path, "its DllUnregisterServer failed");
        break;
      case platform::RegisterServerResult::NotLoaded:
      case platform::RegisterServerResult::NoEntryPoint:
        break;
    }
  }

  std::string lowerPath(const std::string& path) const {
    return platform::toLowerAnsi(fs_.normalize(path).value_or(path));
  }

  void sharedLibraries() {
    // Counts are lowered only while the installation is still registered: once its uninstall
    // entry is gone, a copy of its log run again must not take counts from other products.
    const bool registered =
        plan_.entryName.empty() || !plainKeyName(plan_.entryName) ||
        reg_.keyExists(RootKey::LocalMachine, std::string(kUninstallKey) + plan_.entryName);
    for (const UninstallPlan::SharedLibrary& lib : plan_.sharedLibraries) {
      std::optional<platform::GuardedPath> g = guarded(lib.path);
      if (!g) continue;
      shared_.insert(platform::toLowerAnsi(g->winPath));
      if (!registered) {
        add(Kind::AlreadyGone, "shared count of " + lib.path);
        continue;
      }
      // The count is named by the path as the installer wrote it.
      std::optional<std::uint32_t> count = reg_.readDword(RootKey::LocalMachine, kSharedDlls, lib.path);
      if (lib.lowered) {
        // An earlier run lowered it already; the library goes only when that left no count.
        if (!count) removeFile(lib.path);
        continue;
      }
      if (!count || *count <= 1) {
        if (count) reg_.deleteValue(RootKey::LocalMachine, kSharedDlls, lib.path);
        log_.writeString("SharedDLLs", "lowered" + std::to_string(lib.number), "1");
        if (count) add(Kind::Removed, "shared count of " + lib.path);
        removeFile(lib.path);
      } else {
        reg_.writeDword(RootKey::LocalMachine, kSharedDlls, lib.path, *count - 1);
        log_.writeString("SharedDLLs", "lowered" + std::to_string(lib.number), "1");
        add(Kind::Lowered, "shared count of " + lib.path, std::to_string(*count - 1) + " left");
        add(Kind::Kept, lib.path, "still used by other installations");
      }
    }
  }

  void files() {
    const std::string self = lowerPath(options_.selfPath);
    const std::string logPath = lowerPath(options_.logPath);
    for (const LoggedComponent& c : plan_.components) {
      for (const LoggedFile& f : c.files) {
        const std::string key = lowerPath(f.path);
        if (shared_.count(key) || key == self || key == logPath) continue;  // handled elsewhere
        removeFile(f.path);
      }
    }
  }

  // Copies of the installation's files that wait for the next start (a file was in use during
  // the installation) would put a removed file back: their pairs go, with the waiting copy. When
  // no pair is left, the records and the deferred-copy program's start-once value go too.
  void deferredCopies() {
    const RootKey lm = RootKey::LocalMachine;
    if (goneTargets_.empty() || !reg_.keyExists(lm, kCopyFilesKey)) return;
    const std::string tempDir = platform::toLowerAnsi(system_.root().tempDir()) + "\\~";
    for (const std::string& name : reg_.valueNames(lm, kCopyFilesKey)) {
      if (name.size() < 2 || (name[0] != 'd' && name[0] != 'D') ||
          name.find_first_not_of("0123456789", 1) != std::string::npos)
        continue;
      const std::string number = name.substr(1);
      const std::optional<std::string> target = reg_.readString(lm, kCopyFilesKey, name);
      const std::optional<std::string> normal = target ? fs_.normalize(*target) : std::nullopt;
      if (!normal || !goneTargets_.count(platform::toLowerAnsi(*normal))) continue;
      if (const auto waiting = reg_.readString(lm, kCopyFilesKey, "s" + number)) {
        // Only a waiting copy where the installer puts them: "~name" directly in the temp folder.
        const std::optional<std::string> w = fs_.normalize(*waiting);
        const std::string lower = w ? platform::toLowerAnsi(*w) : std::string();
        if (lower.rfind(tempDir, 0) == 0 && lower.find('\\', tempDir.size()) == std::string::npos &&
            fs_.isFile(*w))
          fs_.deleteFile(*w);
        reg_.deleteValue(lm, kCopyFilesKey, "s" + number);
      }
      reg_.deleteValue(lm, kCopyFilesKey, name);
      add(Kind::Removed, "copy waiting for the next start to " + *target);
    }
    for (const std::string& name : reg_.valueNames(lm, kCopyFilesKey))
      if (!name.empty() && name.find_first_not_of("0123456789", 1) == std::string::npos &&
          (name[0] == 's' || name[0] == 'S' || name[0] == 'd' || name[0] == 'D'))
        return;  // other pairs still wait
    reg_.deleteKey(lm, kCopyFilesKey);
    if (reg_.valueNames(lm, kVendorKey).empty() && reg_.subkeyNames(lm, kVendorKey).empty())
      reg_.deleteKey(lm, kVendorKey);
    const std::string self = "\"" + system_.root().windowsDir() + "\\gendel32.exe\"";
    if (auto once = reg_.readString(lm, kRunServicesOnceKey, "vt300");
        once && platform::equalsIgnoreCase(*once, self))
      reg_.deleteValue(lm, kRunServicesOnceKey, "vt300");
  }

  void associations() {
    const RootKey cr = RootKey::ClassesRoot;
    for (const LoggedComponent& c : plan_.components) {
      for (const LoggedExtension& x : c.extensions) {
        const std::string type = x.extension + "autofile";
        const std::string what = "association ." + x.extension;
        if (!plainKeyName(x.extension) || !plainKeyName(type)) {
          add(Kind::Refused, what, "not an extension");
          continue;
        }
        if (!reg_.keyExists(cr, type)) {
          add(Kind::AlreadyGone, what);
          continue;
        }
        if (x.hadPrevious) {
          // Files of this type open again as they did before: the previous type's description,
          // icon and command, on the type the extension now names.
          bool changed = restore(cr, type, x.description);
          changed = restore(cr, type + "\\DefaultIcon", x.icon) || changed;
          changed = restore(cr, type + "\\shell\\open\\command", x.command) || changed;
          add(changed ? Kind::Restored : Kind::AlreadyGone, what);
          continue;
        }
        std::string dotKey = "." + x.extension;
        if (reg_.readString(cr, dotKey, "") == type) {
          reg_.deleteValue(cr, dotKey, "");
          if (reg_.valueNames(cr, dotKey).empty() && reg_.subkeyNames(cr, dotKey).empty())
            reg_.deleteKey(cr, dotKey);
        }
        reg_.deleteKey(cr, type);
        add(Kind::Removed, what);
      }
    }
  }
  // Puts a default value back as it was; true when that changed anything.
  bool restore(RootKey root, const std::string& key, const std::optional<std::string>& value) {
    if (!value) return reg_.deleteValue(root, key, "");
    if (reg_.readString(root, key, "") == *value) return false;
    return reg_.writeString(root, key, "", *value);
  }

  void registryValues() {
    for (const LoggedValue& v : plan_.registry) {
      std::optional<RootKey> root = platform::rootFromCode(v.rootCode);
      std::string key = v.key;
      while (!key.empty() && key.front() == '\\') key.erase(0, 1);
      const std::string what = "registry " + std::to_string(v.rootCode) + " " + key + " \"" + v.name + "\"";
      if (!root || key.empty()) {
        add(Kind::Refused, what, "no such registry root or key");
        continue;
      }
      if (v.oldValue) {
        if (reg_.readString(*root, key, v.name) == *v.oldValue) {
          add(Kind::AlreadyGone, what);
        } else {
          reg_.writeString(*root, key, v.name, *v.oldValue);
          add(Kind::Restored, what);
        }
      } else {
        bool ok = reg_.deleteValue(*root, key, v.name);
        add(ok ? Kind::Removed : Kind::AlreadyGone, what);
      }
      if (plan_.removeKeys && key.find('\\') != std::string::npos && reg_.keyExists(*root, key) &&
          reg_.valueNames(*root, key).empty() && reg_.subkeyNames(*root, key).empty()) {
        reg_.deleteKey(*root, key);
        add(Kind::Removed, "registry key " + key);
      }
    }
  }

  void uninstallEntry() {
    if (plan_.entryName.empty()) return;
    const std::string key = std::string(kUninstallKey) + plan_.entryName;
    if (!plainKeyName(plan_.entryName)) {
      add(Kind::Refused, "HKLM\\" + key, "not a key name");
      return;
    }
    bool ok = reg_.deleteKey(RootKey::LocalMachine, key);
    add(ok ? Kind::Removed : Kind::AlreadyGone, "HKLM\\" + key);
  }

  void removeOwnFiles() {
    for (const std::string& path : {options_.logPath, options_.selfPath}) {
      if (path.empty()) continue;
      std::optional<platform::GuardedPath> g = guarded(path);
      if (!g) continue;
      if (!fs_.exists(g->winPath)) continue;
      if (auto a = fs_.attributes(g->winPath); a && (*a & platform::kAttrReadOnly))
        fs_.setAttributes(g->winPath, *a & ~platform::kAttrReadOnly);
      std::error_code ec;
      // The uninstaller runs from its own file: the host lets it go, as Windows' delayed
      // delete of a running program would.
      bool ok = std::filesystem::remove(g->host, ec);
      add(ok ? Kind::Removed : Kind::Failed, g->winPath, ok ? "" : ec.message());
      if (ok && path == options_.logPath) report_.logRemoved = true;
    }
  }

  // The folders are judged before anything of the installation's own goes, so a log that names
  // one it may not touch keeps the log.
  void checkDirectories() {
    std::vector<std::string> dirs;
    for (const LoggedComponent& c : plan_.components)
      dirs.insert(dirs.end(), c.directories.begin(), c.directories.end());
    if (!plan_.installDir.empty()) dirs.push_back(plan_.installDir);
    std::set<std::string> seen;
    for (const std::string& d : dirs) {
      // The installer logs the folder of every link, the Desktop among them: a system folder
      // named as a folder the installation used stays, without counting against the log.
      std::string why;
      bool systemFolder = false;
      std::optional<platform::GuardedPath> g = platform::CheckModifiablePath(system_, d, &why, &systemFolder);
      if (!g) {
        add(systemFolder && fs_.isDirectory(d) ? Kind::Kept : Kind::Refused, d, why);
        continue;
      }
      if (seen.insert(platform::toLowerAnsi(g->winPath)).second) dirs_.push_back(*g);
    }
  }

  void directories() {
    std::size_t slash = options_.logPath.rfind('\\');
    if (report_.logRemoved && slash != std::string::npos) {
      if (auto g = guarded(options_.logPath.substr(0, slash))) dirs_.push_back(*g);
    }
    std::sort(dirs_.begin(), dirs_.end(), [](const platform::GuardedPath& a, const platform::GuardedPath& b) {
      return a.winPath.size() > b.winPath.size();
    });
    std::set<std::string> done;
    for (const platform::GuardedPath& g : dirs_) {
      if (!done.insert(platform::toLowerAnsi(g.winPath)).second) continue;
      if (!fs_.isDirectory(g.winPath)) {
        add(Kind::AlreadyGone, g.winPath);
        continue;
      }
      std::optional<std::vector<platform::DirEntry>> entries = fs_.listDirectory(g.winPath);
      if (!entries || !entries->empty()) {
        add(Kind::Kept, g.winPath, "not empty");
        continue;
      }
      bool ok = fs_.removeDirectory(g.winPath);
      add(ok ? Kind::Removed : Kind::Failed, g.winPath, ok ? "" : "cannot be removed");
    }
  }

  platform::System& system_;
  platform::FileSystem& fs_;
  platform::Registry& reg_;
  platform::IniFile& log_;
  const UninstallPlan& plan_;
  const UninstallOptions& options_;
  std::set<std::string> shared_;
  std::set<std::string> goneTargets_;     // lower-case paths of the files removed or found gone
  std::set<std::string> selfRegistered_;  // lower-case paths of the files with x<n>
  std::vector<platform::GuardedPath> dirs_;
  UninstallReport report_;
};

}  // namespace

int UninstallReport::count(Step::Kind kind) const {
  return static_cast<int>(
      std::count_if(steps.begin(), steps.end(), [&](const Step& s) { return s.kind == kind; }));
}

bool UninstallReport::changedAnything() const {
  return count(Kind::Removed) + count(Kind::Restored) + count(Kind::Lowered) > 0;
}

std::string_view KindText(Step::Kind kind) {
  switch (kind) {
    case Kind::Removed:
      return "removed";
    case Kind::Restored:
      return "restored";
    case Kind::Lowered:
      return "lowered";
    case Kind::Kept:
      return "kept";
    case Kind::AlreadyGone:
      return "already gone";
    case Kind::Refused:
      return "refused";
    case Kind::Failed:
      return "failed";
  }
  return "?";
}

UninstallReport Uninstall(platform::System& system, platform::IniFile& log, const UninstallPlan& plan,
                          const UninstallOptions& options) {
  return Run(system, log, plan, options).go();
}

}  // namespace uninstall
