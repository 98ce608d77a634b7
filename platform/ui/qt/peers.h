// The live widget behind one control. The peers of each kind live beside the others of their
// model's file: peers_controls.cpp, peers_lists.cpp, peers_common.cpp and peers_folders.cpp.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/ui/control.h"
#include "platform/ui/qt/peer_host.h"

namespace platform::ui {

class QtControlPeer : public ControlPeer {
 public:
  QtControlPeer(Control& c, QWidget* w, PeerHost& h) : control_(c), widget_(w), host_(h) {}
  ~QtControlPeer() override;
  void sync() override;
  QWidget* widget() const { return widget_; }
  Control& control() const { return control_; }
  // True while the peer writes into its widget, so that the widget's signals are not taken as input.
  bool syncing() const { return syncing_; }

 protected:
  virtual void syncContent() = 0;
  Control& control_;
  QWidget* widget_;
  PeerHost& host_;
  bool syncing_ = false;
};

// The peer of c's kind, its widget made inside parent.
std::unique_ptr<QtControlPeer> makePeer(Control& c, QWidget* parent, PeerHost& h);

}  // namespace platform::ui
