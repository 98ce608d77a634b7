/*
 * Holds what every control peer shares: a palette helper, the base peer's teardown and sync, and
 * the factory that chooses a peer by control kind. The base sync() copies the bounds, font,
 * enabled state, the kind's own content through syncContent() and the visibility into the widget.
 * It does this with the widget's signals blocked and syncing_ set, so the writes are not taken as
 * user input.
 */
#include "platform/ui/qt/peers.h"

#include <QSignalBlocker>

#include "platform/ui/common_controls.h"
#include "platform/ui/controls.h"
#include "platform/ui/folder_controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/peer_kinds.h"

namespace platform::ui {

void setBackground(QWidget* w, QPalette::ColorRole role, Color c, bool fill) {
  QPalette p = w->palette();
  p.setColor(role, qt::toQt(c));
  w->setPalette(p);
  // fill is used only for the Window role; other roles leave auto-fill as it is.
  if (role == QPalette::Window) w->setAutoFillBackground(fill);
}

QtControlPeer::~QtControlPeer() {
  // The widget is unregistered and the control detached before the widget is hidden and left to
  // the event loop to delete.
  host_.unregisterWidget(widget_);
  control_.setPeer(nullptr);
  widget_->hide();
  widget_->deleteLater();
}

void QtControlPeer::sync() {
  // A call made while a sync is in progress returns at once instead of nesting.
  if (syncing_) return;
  syncing_ = true;
  const QSignalBlocker block(widget_);
  const Rect& r = control_.bounds();
  widget_->setGeometry(r.left, r.top, r.width, r.height);
  widget_->setFont(qt::toQt(control_.font()));
  widget_->setEnabled(control_.enabled());
  syncContent();
  widget_->setVisible(control_.visible());
  // Focus is moved only into an active window, and only when the model's focused control is
  // showing and does not yet have it.
  if (control_.focused() && control_.showing() && !widget_->hasFocus() && widget_->window()->isActiveWindow())
    widget_->setFocus(Qt::OtherFocusReason);
  syncing_ = false;
}

std::unique_ptr<QtControlPeer> makePeer(Control& c, QWidget* parent, PeerHost& h) {
  // Each case casts to the model class that matches the kind.
  switch (c.kind()) {
    case ControlKind::Label:
      return makeLabelPeer(static_cast<Label&>(c), parent, h);
    case ControlKind::Button:
      return makeButtonPeer(static_cast<Button&>(c), parent, h);
    case ControlKind::Edit:
      return makeEditPeer(static_cast<Edit&>(c), parent, h);
    case ControlKind::Memo:
      return makeMemoPeer(static_cast<Memo&>(c), parent, h);
    case ControlKind::CheckBox:
      return makeCheckPeer(static_cast<CheckBox&>(c), parent, h);
    case ControlKind::RadioButton:
      return makeRadioPeer(static_cast<RadioButton&>(c), parent, h);
    case ControlKind::Panel:
      return makePanelPeer(static_cast<Panel&>(c), parent, h);
    case ControlKind::GroupBox:
      return makeGroupPeer(static_cast<GroupBox&>(c), parent, h);
    case ControlKind::Bevel:
      return makeBevelPeer(static_cast<Bevel&>(c), parent, h);
    case ControlKind::Picture:
      return makePicturePeer(static_cast<Picture&>(c), parent, h);
    case ControlKind::ProgressBar:
      return makeProgressPeer(static_cast<ProgressBar&>(c), parent, h);
    case ControlKind::ListBox:
      return makeListBoxPeer(static_cast<ListBox&>(c), parent, h);
    case ControlKind::ComboBox:
      return makeComboPeer(static_cast<ComboBox&>(c), parent, h);
    case ControlKind::ListView:
      return makeListViewPeer(static_cast<ListView&>(c), parent, h);
    case ControlKind::IpAddress:
      return makeIpPeer(static_cast<IpAddress&>(c), parent, h);
    case ControlKind::UpDown:
      return makeUpDownPeer(static_cast<UpDown&>(c), parent, h);
    case ControlKind::DirectoryList:
      return makeDirListPeer(static_cast<DirectoryList&>(c), parent, h);
    case ControlKind::DriveList:
      return makeDrivePeer(static_cast<DriveList&>(c), parent, h);
  }
  // A kind outside the switch gives no peer.
  return nullptr;
}

}  // namespace platform::ui
