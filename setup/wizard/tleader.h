// The wizard: up to eight pages (welcome, readme, folder, setup type, components, program group,
// user name, summary) and the progress layout of the installation run. Which pages show is
// decided by the script and by earlier choices; Next and Back pass over the others silently.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "setup/script/setup_context.h"
#include "setup/wizard/tdlg_folder.h"
#include "setup/wizard/wizard_links.h"

namespace setup {

// The installer's version text and the two lines after it in the F12 box.
extern const char* const kInstallerInfo;

class Tleader : public platform::ui::Form {
  using Label = platform::ui::Label;
  using Button = platform::ui::Button;
  using Panel = platform::ui::Panel;
  using CheckBox = platform::ui::CheckBox;
  using RadioButton = platform::ui::RadioButton;

 public:
  Tleader(platform::ui::Application& app, SetupContext& context, Tdlg_folder& folderDialog,
          WizardLinks links);

  // ---- frame ----
  platform::ui::Picture Img_Setup{*this, "Img_Setup", {8, 6, 120, 259}};
  platform::ui::Bevel strich{*this, "strich", {132, 260, 319, 5}, platform::ui::BevelShape::BottomLine};
  Panel p_ref{*this, "p_ref", {500, -70, 100, 17}};

  // ---- page 1: welcome ----
  Panel Ebn_welcome{*this, "Ebn_welcome", {144, 5, 314, 255}};
  Label Lbl_1{Ebn_welcome, "Lbl_1", {2, 2, 300, 65}};
  Label Label1{Ebn_welcome, "Label1", {2, 80, 300, 105}};
  Label Lbl_3{Ebn_welcome, "Lbl_3", {2, 205, 300, 47}};

  // ---- page 2: readme ----
  Panel Ebn_readme{*this, "Ebn_readme", {144, 5, 314, 255}};
  Label Lbl_7{Ebn_readme, "Lbl_7", {1, 1, 300, 39}};
  platform::ui::Memo memo{Ebn_readme, "memo", {1, 45, 300, 162}};

  // ---- page 3: folder ----
  Panel Ebn_folder{*this, "Ebn_folder", {144, 5, 314, 255}};
  Label Lbl_6{Ebn_folder, "Lbl_6", {2, 2, 300, 65}};
  platform::ui::Edit edt_verz{Ebn_folder, "edt_verz", {2, 95, 300, 21}};
  Button Btn_folder{Ebn_folder, "Btn_folder", {208, 119, 94, 26}};

  // ---- page 4: setup type ----
  Panel Ebn_configuration{*this, "Ebn_configuration", {144, 5, 314, 255}};
  Label Lbl_4{Ebn_configuration, "Lbl_4", {2, 2, 300, 39}};
  Panel Panel1{Ebn_configuration, "Panel1", {2, 45, 300, 162}};
  RadioButton cf_standard{Panel1, "cf_standard", {2, 2, 88, 17}};
  RadioButton cf_min{Panel1, "cf_min", {2, 55, 89, 17}};
  RadioButton cf_custom{Panel1, "cf_custom", {2, 108, 103, 17}};
  Label cfl_standard{Panel1, "cfl_standard", {106, 3, 193, 52}};
  Label cfl_min{Panel1, "cfl_min", {106, 56, 193, 52}};
  Label cfl_custom{Panel1, "cfl_custom", {106, 109, 193, 52}};
  Label Lbl_need2{Ebn_configuration, "Lbl_need2", {2, 225, 160, 13}};
  Label Lbl_need2z{Ebn_configuration, "Lbl_need2z", {163, 225, 57, 13}, "---"};
  Label Mb3{Ebn_configuration, "Mb3", {223, 225, 20, 13}, "MB"};
  Label Lbl_free2{Ebn_configuration, "Lbl_free2", {2, 239, 160, 13}};
  Label Lbl_free2z{Ebn_configuration, "Lbl_free2z", {163, 239, 57, 13}, "---"};
  Label mb4{Ebn_configuration, "mb4", {223, 239, 20, 13}, "MB"};

  // ---- page 5: components ----
  Panel Ebn_components{*this, "Ebn_components", {144, 5, 314, 255}};
  Label Lbl_8{Ebn_components, "Lbl_8", {2, 2, 300, 52}};
  Label Lbl_9{Ebn_components, "Lbl_9", {2, 65, 300, 13}};
  Panel Group{Ebn_components, "Group", {4, 80, 225, 139}};
  CheckBox Opt_1{Group, "Opt_1", {5, 3, 217, 17}};
  CheckBox Opt_2{Group, "Opt_2", {5, 17, 217, 17}};
  CheckBox Opt_3{Group, "Opt_3", {5, 32, 217, 17}};
  CheckBox Opt_4{Group, "Opt_4", {5, 47, 217, 17}};
  CheckBox Opt_5{Group, "Opt_5", {5, 61, 217, 17}};
  CheckBox Opt_6{Group, "Opt_6", {5, 75, 217, 17}};
  CheckBox Opt_7{Group, "Opt_7", {5, 90, 217, 17}};
  CheckBox Opt_8{Group, "Opt_8", {5, 105, 217, 17}};
  CheckBox Opt_9{Group, "Opt_9", {5, 120, 217, 17}};
  Label Lbl_need{Ebn_components, "Lbl_need", {2, 225, 160, 13}};
  Label Lbl_needz{Ebn_components, "Lbl_needz", {163, 225, 57, 13}, "---"};
  Label Mb1{Ebn_components, "Mb1", {223, 225, 20, 13}, "MB"};
  Label Lbl_free{Ebn_components, "Lbl_free", {2, 239, 160, 13}};
  Label Lbl_freez{Ebn_components, "Lbl_freez", {163, 239, 57, 13}, "---"};
  Label Mb2{Ebn_components, "Mb2", {223, 239, 20, 13}, "MB"};

  // ---- page 6: program group ----
  Panel Ebn_prggroup{*this, "Ebn_prggroup", {144, 5, 314, 255}};
  Label Lbl_10{Ebn_prggroup, "Lbl_10", {1, 1, 300, 39}};
  platform::ui::Edit Edt_prggroup{Ebn_prggroup, "Edt_prggroup", {2, 67, 300, 21}};
  Label Lbl_11{Ebn_prggroup, "Lbl_11", {2, 98, 300, 15}};
  platform::ui::ListBox lstprggrp{Ebn_prggroup, "lstprggrp", {2, 115, 225, 110}};

  // ---- page 7: user ----
  Panel ebn_reg{*this, "ebn_reg", {144, 5, 314, 255}};
  Label Label2{ebn_reg, "Label2", {1, 1, 300, 39}};
  Label Label4{ebn_reg, "Label4", {1, 52, 300, 13}};
  platform::ui::Edit Edit1{ebn_reg, "Edit1", {1, 67, 300, 21}};

  // ---- page 8: summary ----
  Panel Ebn_start{*this, "Ebn_start", {144, 5, 314, 255}};
  Label Lbl_12{Ebn_start, "Lbl_12", {2, 2, 300, 55}};
  Label Lbl_13{Ebn_start, "Lbl_13", {2, 65, 300, 13}};
  platform::ui::Memo m_start{Ebn_start, "m_start", {2, 80, 300, 125}};
  Label Lbl_14{Ebn_start, "Lbl_14", {3, 213, 286, 39}};

  // ---- page 9: progress of the installation run ----
  Panel P_copy{*this, "P_copy", {-1, -2, 362, 90}};
  Label Lbl_o{P_copy, "Lbl_o", {8, 3, 344, 13}};
  platform::ui::ProgressBar Pr_o{P_copy, "Pr_o", {8, 17, 344, 10}};
  Label Lbl_u{P_copy, "Lbl_u", {8, 29, 220, 13}};
  platform::ui::ProgressBar Pr_u{P_copy, "Pr_u", {8, 43, 344, 10}};
  Button btn_exit2{P_copy, "btn_exit2", {232, 55, 120, 20}};

  // ---- buttons ----
  Button Btn_back{*this, "Btn_back", {145, 283, 85, 25}};
  Button Btn_weiter{*this, "Btn_weiter", {233, 283, 85, 25}};
  Button Btn_exit{*this, "Btn_exit", {366, 283, 85, 25}};

  // ---- handlers ----
  void FormCreate();
  void FormActivate();
  void pUpdate();
  void Btn_weiterClick();
  void Btn_backClick();
  void Btn_exitClick();
  void Btn_weiterKeyDown(platform::ui::Control& sender, platform::ui::Key& key,
                         platform::ui::ShiftState shift);
  void Btn_folderClick();
  void edt_verzChange();
  void lstprggrpClick();
  void Opt_1Click();
  void cf_standardClick();

  // ---- steps of creation and of the Next chain ----
  void SetUpOptions();
  void ArrangeSetupTypes();
  void FillGroupList();
  bool CheckFolderField();
  void ShowSpaceFigures();
  void ApplySetupType();
  void CollectSelection();
  bool CheckGroupField();

  CheckBox& option(int i);  // Opt_1 ... Opt_9 by number 1 ... 9
  int ref() const { return p_ref.width(); }
  SetupContext& context() const { return context_; }
  // The files the expansion of opt.dat made in C:\temp (not those it replaced), which the
  // wizard's close-down removes.
  const std::vector<std::string>& temporaryFiles() const { return temporaryFiles_; }

 protected:
  bool defaultKeyHandling(platform::ui::Key k, platform::ui::ShiftState s) override;

 private:
  void wizardKey(platform::ui::Key& key);
  void setOptionChecked(int i, bool checked);
  void checkType(RadioButton& r);
  void expandOptArchive();
  void loadReadme();
  void narrowLayout();
  void startMedia();
  void writeSummary();
  int R(double x) const;
  Panel* pagePanel(int page);
  std::string message(int n) const;

  SetupContext& context_;
  Tdlg_folder& folderDialog_;
  WizardLinks links_;
  bool activatedOnce_ = false;
  std::vector<std::string> temporaryFiles_;
};

// Where an entry of opt.dat is written while the installer starts: C:\temp\ followed by the
// entry's own file name. Entry names that carry no plain file name (empty, "." or "..", a
// drive, or a name the file system rejects) give the empty path, so the entry is skipped.
std::string OptEntryTarget(const platform::FileSystem& fs, const std::string& entryPath);

}  // namespace setup
