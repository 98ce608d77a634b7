/*
 * Serves the DDE "PROGMAN" topic by mapping groups to folders and items to .lnk files under the
 * registry's Programs shell folders. Each ProgmanSession keeps its own current group path and
 * passes it by reference into execute. execute parses the command string and runs the commands in
 * order through createGroup, showGroup, addItem, deleteItem or deleteGroup, stopping at the first
 * failure. Names are resolved by groupFolder, which checks each backslash-separated component, and
 * by existingGroup, which tries the common and personal folders in the order the flag selects.
 */
#include "platform/shell/progman_service.h"

#include <algorithm>
#include <charconv>

#include "platform/dde/bus.h"
#include "platform/dde/ddeml.h"
#include "platform/fs/file_system.h"
#include "platform/fs/windows_path.h"
#include "platform/registry/registry.h"
#include "platform/shell/command_line.h"
#include "platform/shell/progman_commands.h"
#include "platform/shell/shell_link.h"
#include "platform/text/ansi.h"

namespace platform {
namespace {

constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A name the service may create: a plain file name that Windows keeps as it is (no trailing dot
// or space, which Windows would drop and so reach another name).
bool isPlainName(std::string_view name) {
  if (!winpath::isValidName(name)) return false;
  // On top of isValidName's checks, a trailing dot or space is refused.
  return name.back() != '.' && name.back() != ' ';
}

std::string fileTitle(std::string_view program) {
  // The name starts after the last backslash, slash or colon. The extension is cut at the last
  // dot: "C:\app\setup.exe" gives "setup", and a name without a dot stays whole because rfind
  // returns npos.
  std::size_t slash = program.find_last_of("\\/:");
  std::string_view name = slash == std::string_view::npos ? program : program.substr(slash + 1);
  return std::string(name.substr(0, name.rfind('.')));
}

class ProgmanSession final : public dde::Session {
 public:
  explicit ProgmanSession(std::shared_ptr<ProgmanService> service) : service_(std::move(service)) {}

  void request(std::string_view item, std::uint32_t format, const dde::Reply& reply) override {
    // Only item GROUPS in text format is answered, with the item name compared without case.
    if (!equalsIgnoreCase(item, "GROUPS") || format != dde::kCfText) {
      reply.refuse();
      return;
    }
    std::string text;
    for (const std::string& group : service_->groups()) text += group + "\r\n";
    reply.answer(std::move(text));
  }

  // currentGroup_ outlives each call, so a CreateGroup in one transaction sets the group for an
  // AddItem in a later one; each session has its own.
  bool execute(std::string_view commands) override { return service_->execute(commands, currentGroup_); }

 private:
  std::shared_ptr<ProgmanService> service_;
  std::string currentGroup_;
};

}  // namespace

ProgmanService::ProgmanService(FileSystem& fs, const Registry& registry) : fs_(fs), registry_(registry) {}

bool ProgmanService::registerOn(dde::Bus& bus, FileSystem& fs, const Registry& registry) {
  return bus.registerService("PROGMAN", std::make_shared<ProgmanService>(fs, registry));
}

std::unique_ptr<dde::Session> ProgmanService::open(std::string_view topic) {
  if (!equalsIgnoreCase(topic, "PROGMAN")) return nullptr;
  // shared_from_this needs the service to be owned by a shared_ptr, as registerOn creates it.
  return std::make_unique<ProgmanSession>(shared_from_this());
}

std::string ProgmanService::programsFolder() const {
  // An unset value becomes empty, and every caller treats empty as "no such folder".
  return registry_.readString(RootKey::CurrentUser, kShellFolders, "Programs").value_or("");
}

std::string ProgmanService::commonProgramsFolder() const {
  return registry_.readString(RootKey::LocalMachine, kShellFolders, "Common Programs").value_or("");
}

std::vector<std::string> ProgmanService::groups() const {
  std::vector<std::string> names;
  // The common folder is listed first, and an unset folder is skipped.
  for (const std::string& programs : {commonProgramsFolder(), programsFolder()}) {
    if (programs.empty()) continue;
    if (std::optional<std::vector<DirEntry>> entries = fs_.listDirectory(programs))
      for (const DirEntry& e : *entries)
        if (e.attributes & kAttrDirectory) names.push_back(e.name);
  }
  // Sorting without case puts "Tools" and "tools" next to each other, so the case-insensitive
  // unique that follows keeps a single entry.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return compareIgnoreCase(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) { return equalsIgnoreCase(a, b); }),
              names.end());
  return names;
}

std::optional<std::string> ProgmanService::groupFolder(std::string_view name, bool common) const {
  std::string programs = common ? commonProgramsFolder() : programsFolder();
  // The raw name length is checked here to fail early; the full path is checked again once it is
  // built.
  if (programs.empty() || name.empty() || name.size() > kMaxLinkPath) return std::nullopt;
  std::string folder = programs;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  std::size_t start = 0;
  // Each component is checked and appended in turn: "a\b" gives the folder plus "\a" plus "\b".
  while (true) {
    std::size_t end = name.find('\\', start);
    std::string_view part =
        name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!isPlainName(part)) return std::nullopt;
    folder += "\\" + std::string(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (folder.size() > kMaxLinkPath) return std::nullopt;
  return folder;
}

std::optional<std::string> ProgmanService::existingGroup(std::string_view name, Flag flag) const {
  std::vector<bool> order;
  // Flag::Bad leaves the order empty, so no group is found.
  if (flag == Flag::Common) order = {true};
  if (flag == Flag::Personal) order = {false};
  if (flag == Flag::None) order = {true, false};
  for (bool common : order) {
    std::optional<std::string> folder = groupFolder(name, common);
    if (folder && fs_.isDirectory(*folder)) return folder;
  }
  return std::nullopt;
}

bool ProgmanService::createGroup(std::string_view name, Flag flag, std::string& currentGroup) {
  std::optional<std::string> folder = existingGroup(name, flag);
  // With no flag, an existing group is reused, and otherwise a personal one is created because
  // common is false. A Bad flag skips creation.
  if (!folder && flag != Flag::Bad) folder = groupFolder(name, flag == Flag::Common);
  if (!folder || !fs_.forceDirectories(*folder)) return false;
  // The current group changes only after the folder was made successfully.
  currentGroup = *folder;
  return true;
}

bool ProgmanService::showGroup(std::string_view name, Flag flag, std::string& currentGroup) {
  std::optional<std::string> folder = existingGroup(name, flag);
  if (!folder) return false;
  currentGroup = *folder;
  return true;
}

bool ProgmanService::addItem(const std::vector<std::string>& params, const std::string& currentGroup) {
  // AddItem needs a current group set earlier in this session by CreateGroup or ShowGroup.
  if (currentGroup.empty() || params.empty()) return false;
  // params[0] is passed with its quotes, because parseCommandLine strips the quotes around the
  // program itself while the arguments keep theirs.
  CommandLine cmd = parseCommandLine(params[0]);
  if (cmd.program.empty()) return false;
  // Returns the unquoted parameter, or empty when it is absent. Index 1 is the name, 2 the icon, 3
  // the icon index and 6 the working folder; 4 and 5 are not read.
  auto param = [&](std::size_t i) { return i < params.size() ? unquote(params[i]) : std::string(); };
  std::string name = param(1);
  if (name.empty()) name = fileTitle(cmd.program);
  if (!isPlainName(name)) return false;
  std::string linkPath = currentGroup + "\\" + name + ".lnk";
  if (linkPath.size() > kMaxLinkPath) return false;

  int iconIndex = 0;
  std::string index = param(3);
  if (!index.empty()) {
    // from_chars must consume the whole text: "3" is accepted, while "3x" or "-" fail the command.
    auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), iconIndex);
    if (ec != std::errc() || end != index.data() + index.size()) return false;
  }
  ShellLink link;
  link.setArguments(cmd.arguments);
  link.setPath(cmd.program);
  link.setWorkingDirectory(param(6));
  // The icon index is used only when an icon path is given.
  if (std::string icon = param(2); !icon.empty()) link.setIconLocation(icon, iconIndex);
  return link.save(fs_, linkPath);
}

bool ProgmanService::deleteItem(std::string_view name, const std::string& currentGroup) {
  if (currentGroup.empty() || !isPlainName(name)) return false;
  return fs_.deleteFile(currentGroup + "\\" + std::string(name) + ".lnk");
}

bool ProgmanService::deleteGroup(std::string_view name, Flag flag, std::string& currentGroup) {
  std::optional<std::string> folder = existingGroup(name, flag);
  if (!folder) return false;
  std::optional<std::vector<DirEntry>> entries = fs_.listDirectory(*folder);
  if (!entries) return false;
  // The group's items go with it; anything else in the folder keeps the group.
  for (const DirEntry& e : *entries) {
    // The name must be longer than 4 characters so that a bare ".lnk" does not count. Every entry
    // is checked before any is deleted, so a folder holding anything else is left untouched.
    bool link = !(e.attributes & kAttrDirectory) && e.name.size() > 4 &&
                equalsIgnoreCase(std::string_view(e.name).substr(e.name.size() - 4), ".lnk");
    if (!link) return false;
  }
  for (const DirEntry& e : *entries) {
    // Deleting stops at the first failure, and items already removed stay removed.
    if (!fs_.deleteFile(*folder + "\\" + e.name)) return false;
  }
  if (!fs_.removeDirectory(*folder)) return false;
  // Clearing the current group makes a later AddItem or DeleteItem in this session fail rather
  // than use the removed path.
  if (equalsIgnoreCase(currentGroup, *folder)) currentGroup.clear();
  return true;
}

bool ProgmanService::execute(std::string_view commands, std::string& currentGroup) {
  std::optional<std::vector<ProgmanCommand>> parsed = parseProgmanCommands(commands);
  if (!parsed) return false;
  // The common flag at `index`; for CreateGroup a parameter that is no flag (an old shell's group
  // file) counts as none.
  auto flagAt = [](const ProgmanCommand& cmd, std::size_t index, bool lenient) {
    // An absent flag is None; a present flag must be exactly "1" or "0" after unquoting.
    if (index >= cmd.params.size()) return Flag::None;
    const std::string value = unquote(cmd.params[index]);
    if (value == "1") return Flag::Common;
    if (value == "0") return Flag::Personal;
    return lenient ? Flag::None : Flag::Bad;
  };
  for (const ProgmanCommand& cmd : *parsed) {
    bool ok = false;
    if (equalsIgnoreCase(cmd.name, "CreateGroup"))
      ok = !cmd.params.empty() && createGroup(unquote(cmd.params[0]), flagAt(cmd, 1, true), currentGroup);
    else if (equalsIgnoreCase(cmd.name, "ShowGroup"))
      ok = !cmd.params.empty() && showGroup(unquote(cmd.params[0]), flagAt(cmd, 2, false), currentGroup);
    else if (equalsIgnoreCase(cmd.name, "AddItem"))
      ok = addItem(cmd.params, currentGroup);
    else if (equalsIgnoreCase(cmd.name, "DeleteItem"))
      ok = !cmd.params.empty() && deleteItem(unquote(cmd.params[0]), currentGroup);
    else if (equalsIgnoreCase(cmd.name, "DeleteGroup"))
      ok = !cmd.params.empty() && deleteGroup(unquote(cmd.params[0]), flagAt(cmd, 1, false), currentGroup);
    // Effects of the commands that already ran are kept.
    if (!ok) return false;
  }
  return true;
}

}  // namespace platform
