// The live widgets behind one form: the window and one peer per control.
#pragma once

#include <QWidget>
#include <map>
#include <memory>

#include "platform/ui/form.h"
#include "platform/ui/qt/peer_host.h"
#include "platform/ui/qt/peers.h"

namespace platform::ui {

// The top-level window of a form; paints the form's background and what its paint handler draws.
class FormWindow : public QWidget {
 public:
  FormWindow(Form& f, PeerHost& h);

 protected:
  void paintEvent(QPaintEvent*) override;
  void closeEvent(QCloseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  bool event(QEvent* e) override;

 private:
  Form& form_;
  PeerHost& host_;
};

class QtFormPeer : public FormPeer {
 public:
  QtFormPeer(Form& f, PeerHost& h);
  ~QtFormPeer() override;
  void sync() override;
  void controlAdded(Control& c) override;
  void controlRemoved(Control& c) override;
  FormWindow* window() const { return window_; }
  QWidget* widgetOf(const Control& c) const;
  void syncAll();

 private:
  void build(Control& c);
  QWidget* containerWidget(Control& c);
  Form& form_;
  PeerHost& host_;
  FormWindow* window_;
  std::map<const Control*, std::unique_ptr<QtControlPeer>> controls_;
  Qt::WindowFlags flags_;
};

}  // namespace platform::ui
