/*
 * Builds the About box from a fixed template holding a picture item, one static version line and a
 * default OK button. When the dialog initialises, the main-frame bitmap is put into the picture
 * item, and only if that resource loads.
 */
#include "snmp/app/about_dlg.h"

#include "platform/ui/controls.h"
#include "platform/ui/resources.h"

namespace manager {

using namespace platform::ui;

namespace {

const DialogTemplate kAbout{IDD_ABOUTBOX,
                            "About SNMP",
                            {0, 0, 170, 62},
                            {
                                {IDC_ABOUT_ICON, ItemKind::Picture, "", {11, 14, 21, 20}},
                                {-1, ItemKind::Static, "SNMP Version 2.01", {40, 20, 119, 8}, style::noWrap},
                                {1, ItemKind::DefButton, "OK", {113, 41, 50, 14}, style::group},
                            }};

}  // namespace

CAboutDlg::CAboutDlg(Application& app, Form* parent) : Dialog(app, kAbout, parent, "CAboutDlg") {}

bool CAboutDlg::onInitDialog() {
  Dialog::onInitDialog();
  if (auto icon = LoadBitmapResource(app(), IDR_MAINFRAME)) item<Picture>(IDC_ABOUT_ICON).setBitmap(*icon);
  return true;
}

}  // namespace manager
