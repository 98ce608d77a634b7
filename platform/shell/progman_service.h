// The shell's program-group service "PROGMAN" on the in-process DDE bus. Groups are folders
// under one of two Programs shell folders, as the root's registry names them under "Shell
// Folders": the current user's "Programs" (personal groups) and the machine's "Common Programs"
// (common groups, on roots that have them); items are ".lnk" files in them.
// - Request "GROUPS" (topic "PROGMAN", text): the names of the common and the personal groups,
//   sorted without regard to case, each once, each followed by CR LF.
// - Execute: [CreateGroup(name[,common])] makes the folder (nested names "a\b" allowed) and makes
//   it the current group; [ShowGroup(name,n[,common])] makes an existing group current;
//   [AddItem(cmdline,name,icon,index,x,y,workdir,...)] writes "<name>.lnk" into the current group
//   (name defaults to the program's file name without extension); [DeleteItem(name)] removes
//   "<name>.lnk" from the current group; [DeleteGroup(name[,common])] removes the group with its
//   items (a group that holds anything but items stays). The commands run in order and
//   processing stops at the first that fails; the transaction then reports failure.
// The common flag: 1 is the common group (failing on a root without a Common Programs folder), 0
// the personal one. Without it a command takes the existing group of that name, the common one
// first; CreateGroup makes a new group personal. (A second CreateGroup parameter that is no flag,
// such as the group file of old shells, is ignored.)
// Names are confined: every group component and item name must be a plain file name (no drive,
// "." or "..", separators, device names or forbidden characters), and the link path stays within
// the shell's path length.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dde/service.h"

namespace platform {

class FileSystem;
class Registry;
namespace dde {
class Bus;
}

class ProgmanService final : public dde::Service, public std::enable_shared_from_this<ProgmanService> {
 public:
  static constexpr std::size_t kMaxLinkPath = 259;

  ProgmanService(FileSystem& fs, const Registry& registry);

  // Makes a service over the root and registers it as "PROGMAN"; false when the name is taken.
  static bool registerOn(dde::Bus& bus, FileSystem& fs, const Registry& registry);

  std::vector<std::string> topics() const override { return {"PROGMAN"}; }
  std::unique_ptr<dde::Session> open(std::string_view topic) override;

  // The personal and the common Programs folder from the registry; empty when not set.
  std::string programsFolder() const;
  std::string commonProgramsFolder() const;
  // The groups: folders under both Programs folders, sorted without regard to case.
  std::vector<std::string> groups() const;
  // The folder of the personal or common group `name` (whether or not it exists); nothing when
  // the name is not a group name or that Programs folder is not set.
  std::optional<std::string> groupFolder(std::string_view name, bool common) const;
  // Runs a command string; `currentGroup` is the conversation's group (a Windows folder path).
  bool execute(std::string_view commands, std::string& currentGroup);

 private:
  // The common flag of a command: 1 common, 0 personal, nothing when not given.
  enum class Flag { None, Personal, Common, Bad };
  bool createGroup(std::string_view name, Flag flag, std::string& currentGroup);
  bool showGroup(std::string_view name, Flag flag, std::string& currentGroup);
  bool addItem(const std::vector<std::string>& params, const std::string& currentGroup);
  bool deleteItem(std::string_view name, const std::string& currentGroup);
  bool deleteGroup(std::string_view name, Flag flag, std::string& currentGroup);
  // The folder of an existing group: the one the flag names, else the common one, else the
  // personal one.
  std::optional<std::string> existingGroup(std::string_view name, Flag flag) const;

  FileSystem& fs_;
  const Registry& registry_;
};

}  // namespace platform
