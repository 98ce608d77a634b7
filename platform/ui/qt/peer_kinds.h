// The peers of each kind, made in the file of their model's family, and what they share.
#pragma once

#include <QPalette>
#include <memory>

#include "platform/ui/qt/peers.h"

namespace platform::ui {

// Only references to these are taken below, so declarations are enough.
class Label;
class Button;
class Edit;
class Memo;
class CheckBox;
class RadioButton;
class Panel;
class GroupBox;
class Bevel;
class Picture;
class ProgressBar;
class ListBox;
class ComboBox;
class ListView;
class IpAddress;
class UpDown;
class DirectoryList;
class DriveList;

// Sets one colour of w's palette; a window background is painted only when fill is set.
void setBackground(QWidget* w, QPalette::ColorRole role, Color c, bool fill);

// peers_controls.cpp
std::unique_ptr<QtControlPeer> makeLabelPeer(Label& c, QWidget* parent, PeerHost& h);
// Each factory makes a new widget as a child of parent and returns a peer binding it to the given
// control; makePeer in peers.cpp picks the factory by the control's kind.
std::unique_ptr<QtControlPeer> makeButtonPeer(Button& c, QWidget* parent, PeerHost& h);
// Edits and memos feed user typing back to the model unless the peer is syncing.
std::unique_ptr<QtControlPeer> makeEditPeer(Edit& c, QWidget* parent, PeerHost& h);
std::unique_ptr<QtControlPeer> makeMemoPeer(Memo& c, QWidget* parent, PeerHost& h);
std::unique_ptr<QtControlPeer> makeCheckPeer(CheckBox& c, QWidget* parent, PeerHost& h);
std::unique_ptr<QtControlPeer> makeRadioPeer(RadioButton& c, QWidget* parent, PeerHost& h);
std::unique_ptr<QtControlPeer> makePanelPeer(Panel& c, QWidget* parent, PeerHost& h);
std::unique_ptr<QtControlPeer> makeGroupPeer(GroupBox& c, QWidget* parent, PeerHost& h);
std::unique_ptr<QtControlPeer> makeBevelPeer(Bevel& c, QWidget* parent, PeerHost& h);
std::unique_ptr<QtControlPeer> makePicturePeer(Picture& c, QWidget* parent, PeerHost& h);
// The progress bar takes its bar colour from the model and its groove from the window colour.
std::unique_ptr<QtControlPeer> makeProgressPeer(ProgressBar& c, QWidget* parent, PeerHost& h);
// peers_lists.cpp
std::unique_ptr<QtControlPeer> makeListBoxPeer(ListBox& c, QWidget* parent, PeerHost& h);
// Combo boxes and list views, like list boxes, are made in peers_lists.cpp.
std::unique_ptr<QtControlPeer> makeComboPeer(ComboBox& c, QWidget* parent, PeerHost& h);
std::unique_ptr<QtControlPeer> makeListViewPeer(ListView& c, QWidget* parent, PeerHost& h);
// peers_common.cpp
std::unique_ptr<QtControlPeer> makeIpPeer(IpAddress& c, QWidget* parent, PeerHost& h);
// The up-down peer's widget is two auto-repeating arrow buttons that call the model's up and down.
std::unique_ptr<QtControlPeer> makeUpDownPeer(UpDown& c, QWidget* parent, PeerHost& h);
// peers_folders.cpp
std::unique_ptr<QtControlPeer> makeDirListPeer(DirectoryList& c, QWidget* parent, PeerHost& h);
// Directory and drive lists are made in peers_folders.cpp.
std::unique_ptr<QtControlPeer> makeDrivePeer(DriveList& c, QWidget* parent, PeerHost& h);

}  // namespace platform::ui
