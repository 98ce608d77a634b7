/*
 * Ties a form model to one top-level QWidget: FormWindow passes painting, closing, the context
 * menu, activation and moves to the form, while QtFormPeer owns that window and a peer per
 * control, keyed by the control. Control peers are built parent first, each widget inside its
 * parent's widget, and registered with the host. sync() writes the form's window state, and
 * syncAll() also syncs every control peer.
 */
#include "platform/ui/qt/form_window.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include "platform/ui/application.h"
#include "platform/ui/canvas.h"
#include "platform/ui/qt/convert.h"

namespace platform::ui {

using qt::toQt;

// ---- the window

FormWindow::FormWindow(Form& f, PeerHost& h) : QWidget(nullptr), form_(f), host_(h) {
  // The peer owns and deletes the window, so closing must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void FormWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Without a paint handler only the form's colour is filled; otherwise the form paints into a
  // window-sized bitmap that is prefilled with that colour.
  if (!form_.onPaint) {
    p.fillRect(rect(), qt::toQt(form_.color()));
    return;
  }
  Bitmap surface(width(), height(), form_.color());
  Canvas canvas(surface);
  form_.paintTo(canvas);
  p.drawImage(0, 0, qt::toQImage(surface));
}

void FormWindow::closeEvent(QCloseEvent* e) {
  // The window system's close box asks the form; the form decides whether it goes.
  e->ignore();
  form_.close();
}

// The form's system-menu commands as a context menu: X11 window managers show no system menu
// of a program's own.
void FormWindow::contextMenuEvent(QContextMenuEvent* e) {
  // Qt's default handling runs when there are no items or the border icons hide the system menu.
  if (form_.systemMenu().empty() || !form_.borderIcons().systemMenu) return QWidget::contextMenuEvent(e);
  QMenu menu(this);
  for (const auto& item : form_.systemMenu()) {
    if (item.text.empty()) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(qt::toQt(item.text));
    action->setData(item.command);
  }
  QAction* chosen = menu.exec(e->globalPos());
  if (chosen) form_.systemCommand(chosen->data().toInt());
  e->accept();
}

bool FormWindow::event(QEvent* e) {
  // Activation is passed on only for a visible form that the application does not already hold as
  // active.
  if (e->type() == QEvent::WindowActivate && form_.visible() && host_.app().activeForm() != &form_)
    host_.app().setForeground(form_);
  if (e->type() == QEvent::Move && isVisible()) form_.movedTo({frameGeometry().x(), frameGeometry().y()});
  return QWidget::event(e);
}

// ---- the form's peer

QtFormPeer::QtFormPeer(Form& f, PeerHost& h) : form_(f), host_(h), window_(new FormWindow(f, h)) {
  host_.registerWidget(window_, nullptr);
  for (Control* c : f.allControls()) build(*c);
  form_.setPeer(this);
  syncAll();
}

QtFormPeer::~QtFormPeer() {
  form_.setPeer(nullptr);
  // Control peers go first, while the window that holds their widgets still exists.
  controls_.clear();
  host_.unregisterWidget(window_);
  window_->hide();
  window_->deleteLater();
}

QWidget* QtFormPeer::containerWidget(Control& c) {
  if (auto* parentCtl = dynamic_cast<Control*>(&c.parent()))
    if (auto it = controls_.find(parentCtl); it != controls_.end()) return it->second->widget();
  return window_;
}

void QtFormPeer::build(Control& c) {
  // A control already built is skipped, and a parent control without a peer is built first by
  // recursion, so parent widgets always exist before their children whatever the order of calls.
  if (controls_.count(&c)) return;
  if (auto* parentCtl = dynamic_cast<Control*>(&c.parent()); parentCtl && !controls_.count(parentCtl))
    build(*parentCtl);
  auto peer = makePeer(c, containerWidget(c), host_);
  host_.registerWidget(peer->widget(), &c);
  c.setPeer(peer.get());
  QtControlPeer* raw = peer.get();
  controls_[&c] = std::move(peer);
  raw->sync();
}

void QtFormPeer::controlAdded(Control& c) {
  build(c);
  // Direct children of an added container are built too; any that already exist are skipped.
  if (auto* cont = dynamic_cast<Container*>(&c))
    for (Control* child : cont->children()) build(*child);
}

void QtFormPeer::controlRemoved(Control& c) {
  controls_.erase(&c);
}

QWidget* QtFormPeer::widgetOf(const Control& c) const {
  auto it = controls_.find(&c);
  return it == controls_.end() ? nullptr : it->second->widget();
}

void QtFormPeer::sync() {
  window_->setWindowTitle(toQt(form_.caption()));
  Qt::WindowFlags fl = Qt::Window;
  if (form_.borderStyle() == BorderStyle::None) {
    fl |= Qt::FramelessWindowHint;
  } else {
    fl |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    const BorderIcons& icons = form_.borderIcons();
    if (icons.systemMenu) fl |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons.systemMenu && icons.minimize) fl |= Qt::WindowMinimizeButtonHint;
    if (icons.systemMenu && icons.maximize && form_.borderStyle() == BorderStyle::Sizeable)
      fl |= Qt::WindowMaximizeButtonHint;
  }
  if (form_.stayOnTop()) fl |= Qt::WindowStaysOnTopHint;
  // Changing the flags hides a visible window, so flags are set only when they differ, and the
  // window is shown again afterwards.
  if (fl != flags_) {
    bool wasVisible = window_->isVisible();
    window_->setWindowFlags(fl);
    flags_ = fl;
    if (wasVisible) window_->show();
  }
  QPalette p = window_->palette();
  p.setColor(QPalette::Window, qt::toQt(form_.color()));
  window_->setPalette(p);
  window_->setFont(qt::toQt(form_.font()));
  const Size s = form_.clientSize();
  // A sizeable form first drops the limits left by an earlier fixed size; other border styles are
  // fixed at the client size.
  if (form_.borderStyle() == BorderStyle::Sizeable) {
    window_->setMinimumSize(0, 0);
    window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window_->resize(s.width, s.height);
  } else {
    window_->setFixedSize(s.width, s.height);
  }
  window_->move(form_.left(), form_.top());
  window_->setWindowModality(form_.isModal() ? Qt::ApplicationModal : Qt::NonModal);
  window_->update();
}

void QtFormPeer::syncAll() {
  sync();
  for (auto& [c, peer] : controls_) peer->sync();
}

}  // namespace platform::ui
