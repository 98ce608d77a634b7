// The folder dialog: a directory list and a drive list over the system root's drives. Made once
// at start-up with its list at drive C:, it keeps its place in the folder tree between openings.
#pragma once

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/folder_controls.h"
#include "platform/ui/form.h"
#include "setup/script/setup_context.h"
#include "setup/wizard/root_folders.h"

namespace setup {

class Tdlg_folder : public platform::ui::Form {
 public:
  Tdlg_folder(platform::ui::Application& app, SetupContext& context);

  platform::ui::DirectoryList lstdir{*this, "lstdir", {7, 5, 237, 148}};
  platform::ui::DriveList DriveComboBox1{*this, "DriveComboBox1", {66, 157, 179, 19}};
  platform::ui::Button Btn_ok{*this, "Btn_ok", {257, 5, 89, 25}, "&Ok"};
  platform::ui::Button Btn_abbr{*this, "Btn_abbr", {257, 36, 89, 25}};

  void FormCreate();
  void Btn_okClick();

  // The folder chosen with Ok, read by the wizard after the dialog closed with modal::ok.
  const std::string& chosenFolder() const { return chosen_; }

 private:
  SetupContext& context_;
  RootFolders folders_;
  std::string chosen_;
};

}  // namespace setup
