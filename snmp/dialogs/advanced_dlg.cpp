/*
 * Shows dialog 137, whose two bitmap buttons each open a modal child dialog for the same access
 * point this dialog was given. OK and Cancel only close it. The constructor wires the two buttons,
 * and onInitDialog puts their bitmaps on once the controls exist.
 */
#include "snmp/dialogs/advanced_dlg.h"

#include "platform/ui/application.h"
#include "snmp/dialogs/bridge_dlg.h"
#include "snmp/dialogs/dialog_support.h"
#include "snmp/dialogs/mac_filter_dlg.h"

namespace manager {

using namespace platform::ui;

namespace {

const DialogTemplate kAdvancedTemplate{
    137,
    "Advances Setting",
    {0, 0, 250, 96},
    {
        {1075, ItemKind::BitmapButton, "Mac Address Filiter", {10, 10, 110, 56}},
        {1076, ItemKind::BitmapButton, "Bridge Setting", {130, 10, 110, 56}},
        {1, ItemKind::DefButton, "OK", {70, 74, 50, 14}},
        {2, ItemKind::Button, "Cancel", {130, 74, 50, 14}},
    }};

}  // namespace

CAdvancedDlg::CAdvancedDlg(Application& app, Form* parent, CAccessPoint* accessPoint)
    : Dialog(app, kAdvancedTemplate, parent, "CAdvancedDlg"), accessPoint_(accessPoint) {
  // Each click creates a new child form with this dialog as its parent and waits in doModal. The
  // child gets the same access point pointer, so it works on this dialog's access point.
  onCommand(1075, [this] { this->app().createForm<CMacFilterDlg>(this, accessPoint_)->doModal(); });
  onCommand(1076, [this] { this->app().createForm<CBridgeDlg>(this, accessPoint_)->doModal(); });
}

bool CAdvancedDlg::onInitDialog() {
  // The base call comes first so that items 1075 and 1076 exist before their bitmaps are set.
  Dialog::onInitDialog();
  PutBitmap(*this, 1075, 146);
  PutBitmap(*this, 1076, 144);
  return true;
}

}  // namespace manager
