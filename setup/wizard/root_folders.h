// The folder tree of the system root as the drive list and the directory list of the folder
// dialog see it: the root's drives and their folders.
#pragma once

#include "platform/fs/file_system.h"
#include "platform/ui/folder_controls.h"

namespace setup {

class RootFolders final : public platform::ui::FolderSource {
 public:
  explicit RootFolders(const platform::FileSystem& fs) : fs_(fs) {}
  std::vector<char> drives() const override { return fs_.drives(); }
  std::vector<std::string> subfolders(const std::string& windowsPath) const override;
  bool folderExists(const std::string& windowsPath) const override { return fs_.isDirectory(windowsPath); }

 private:
  const platform::FileSystem& fs_;
};

}  // namespace setup
