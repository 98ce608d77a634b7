// The shell's program-group service "PROGMAN" on the in-process DDE bus. Groups are folders
// under the current user's Programs shell folder (as the root's registry names it under
// "Shell Folders"); items are ".lnk" files in them.
// - Request "GROUPS" (topic "PROGMAN", text): the group names, each followed by CR LF.
// - Execute: [CreateGroup(name)] makes the folder (nested names "a\b" allowed) and makes it the
//   current group; [ShowGroup(name,n)] makes an existing group current; [AddItem(cmdline,name,
//   icon,index,x,y,workdir,...)] writes "<name>.lnk" into the current group (name defaults to the
//   program's file name without extension); [DeleteItem(name)] removes "<name>.lnk" from the
//   current group; [DeleteGroup(name)] removes the group with its items (a group that holds
//   anything but items stays). The commands run in order and processing stops at the
//   first that fails; the transaction then reports failure.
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

  // The Programs folder from the registry; empty when not set.
  std::string programsFolder() const;
  // The groups: folders under the Programs folder, sorted without regard to case.
  std::vector<std::string> groups() const;
  // Runs a command string; `currentGroup` is the conversation's group (a Windows folder path).
  bool execute(std::string_view commands, std::string& currentGroup);

 private:
  bool createGroup(std::string_view name, std::string& currentGroup);
  bool showGroup(std::string_view name, std::string& currentGroup);
  bool addItem(const std::vector<std::string>& params, const std::string& currentGroup);
  bool deleteItem(std::string_view name, const std::string& currentGroup);
  bool deleteGroup(std::string_view name, std::string& currentGroup);
  std::optional<std::string> groupFolder(std::string_view name) const;

  FileSystem& fs_;
  const Registry& registry_;
};

}  // namespace platform
