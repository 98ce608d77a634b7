// The peers of the folder controls: the folder tree as a list and the drive list.
#include "platform/ui/qt/peer_kinds.h"

#include <QComboBox>
#include <QListWidget>

#include "platform/ui/application.h"
#include "platform/ui/folder_controls.h"
#include "platform/ui/qt/convert.h"

namespace platform::ui {

using qt::fromQt;
using qt::toQt;
using qt::toQtText;

namespace {

// Shows the directory list as flat rows whose indent and mark stand for the tree; opening a folder
// goes through a posted call.
class DirListPeer : public QtControlPeer {
 public:
  DirListPeer(DirectoryList& d, QWidget* parent, PeerHost& h)
      : QtControlPeer(d, new QListWidget(parent), h), dir_(d) {
    // Captures the row number, not the item: syncContent clears the list, so the item pointer
    // would be gone by the time the posted call runs.
    QObject::connect(q(), &QListWidget::itemDoubleClicked, [this](QListWidgetItem* it) {
      if (!syncing_) {
        int row = q()->row(it);
        // Opening rebuilds the items; leave the widget's signal first.
        host_.app().post([this, row] { dir_.openItem(row); });
      }
    });
  }
  QListWidget* q() const { return static_cast<QListWidget*>(widget_); }
  void syncContent() override {
    q()->clear();
    const auto& items = dir_.items();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      // Rows up to the path depth each step in one level, and the rest share the depth's level:
      // with pathDepth 2, rows 0, 1, 2 and 5 get 0, 2, 4 and 4 spaces.
      int indent = std::min(i, dir_.pathDepth());
      // Folders on the path open, the others closed, each level a little further in.
      QString mark = i < dir_.pathDepth() ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ");
      q()->addItem(QString(indent * 2, QChar(' ')) + mark + toQt(items[static_cast<std::size_t>(i)]));
    }
    // Set after the rebuild, since clear() drops the current row.
    q()->setCurrentRow(dir_.currentIndex());
    setBackground(q(), QPalette::Base, dir_.color(), false);
  }

 private:
  DirectoryList& dir_;
};

class DrivePeer : public QtControlPeer {
 public:
  DrivePeer(DriveList& d, QWidget* parent, PeerHost& h)
      : QtControlPeer(d, new QComboBox(parent), h), drives_(d) {
    // Out-of-range indexes, such as -1, are ignored rather than used to index drives().
    QObject::connect(q(), &QComboBox::activated, [this](int i) {
      if (!syncing_ && i >= 0 && i < static_cast<int>(drives_.drives().size()))
        drives_.setDrive(drives_.drives()[static_cast<std::size_t>(i)]);
    });
  }
  QComboBox* q() const { return static_cast<QComboBox*>(widget_); }
  void syncContent() override {
    q()->clear();
    // Stays -1 when drive() is not in drives(), so the box shows no selection; with equal entries
    // the last match wins.
    int current = -1;
    for (int i = 0; i < static_cast<int>(drives_.drives().size()); ++i) {
      q()->addItem(toQt(drives_.itemText(i)));
      if (drives_.drives()[static_cast<std::size_t>(i)] == drives_.drive()) current = i;
    }
    q()->setCurrentIndex(current);
  }

 private:
  DriveList& drives_;
};

}  // namespace

std::unique_ptr<QtControlPeer> makeDirListPeer(DirectoryList& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<DirListPeer>(c, parent, h);
}

std::unique_ptr<QtControlPeer> makeDrivePeer(DriveList& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<DrivePeer>(c, parent, h);
}

}  // namespace platform::ui
