/*
 * Builds the folder dialog: caption and cancel text from script messages 57 and 56, and a drive
 * list that drives the directory list, both over the root's folders. FormCreate puts the lists at
 * drive C:; Ok keeps the list's folder and closes with modal::ok.
 */
#include "setup/wizard/tdlg_folder.h"

#include "setup/script/script_message.h"

namespace setup {

using namespace platform::ui;

Tdlg_folder::Tdlg_folder(Application& app, SetupContext& context)
    : Form(app, "Tdlg_folder"), context_(context), folders_(context.fs()) {
  setBorderStyle(BorderStyle::Dialog);
  setBorderIcons({.systemMenu = true, .minimize = false, .maximize = false});
  setPosition(FormPosition::ScreenCenter);
  setClientSize({353, 205});
  Btn_ok.setDefault(true);
  Btn_ok.onClick = bind(this, &Tdlg_folder::Btn_okClick);
  Btn_abbr.setCancel(true);
  Btn_abbr.setModalResult(modal::cancel);
  onCreate = bind(this, &Tdlg_folder::FormCreate);
}

void Tdlg_folder::FormCreate() {
  setCaption(ScriptMessage(context_, 57));
  Btn_abbr.setText(ScriptMessage(context_, 56));
  lstdir.setSource(&folders_);
  DriveComboBox1.setSource(&folders_);
  DriveComboBox1.setDirectoryList(&lstdir);
  DriveComboBox1.setDrive('C');
}

void Tdlg_folder::Btn_okClick() {
  // Stored before closing, so chosenFolder already holds it when the modal call returns.
  chosen_ = lstdir.directory();
  setModalResult(modal::ok);
}

}  // namespace setup
