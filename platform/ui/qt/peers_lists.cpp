// The peers of the list controls: list box, combo box and the report-style list view.
#include "platform/ui/qt/peer_kinds.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>

#include "platform/ui/list_controls.h"
#include "platform/ui/qt/convert.h"

namespace platform::ui {

using qt::fromQt;
using qt::toQt;
using qt::toQtText;

namespace {

// Keeps a QListWidget's rows and current row in step with the ListBox, and passes the user's row
// changes and double-clicks to it.
class ListBoxPeer : public QtControlPeer {
 public:
  ListBoxPeer(ListBox& l, QWidget* parent, PeerHost& h)
      : QtControlPeer(l, new QListWidget(parent), h), list_(l) {
    QObject::connect(q(), &QListWidget::currentRowChanged, [this](int row) {
      // currentRowChanged also fires when syncContent sets the row, so a row equal to itemIndex(),
      // or -1 from clear(), is not reported as a click.
      if (!syncing_ && row >= 0 && row != list_.itemIndex()) list_.clickItem(row);
    });
    QObject::connect(q(), &QListWidget::itemDoubleClicked, [this](QListWidgetItem* it) {
      if (!syncing_) list_.doubleClickItem(q()->row(it));
    });
  }
  QListWidget* q() const { return static_cast<QListWidget*>(widget_); }
  void syncContent() override {
    // The widget is rebuilt only when its texts differ from the model's, so syncs that change only
    // the selection keep the rows and scroll position.
    QStringList want;
    for (const auto& s : list_.items()) want << toQt(s);
    QStringList have;
    for (int i = 0; i < q()->count(); ++i) have << q()->item(i)->text();
    if (want != have) {
      q()->clear();
      q()->addItems(want);
    }
    q()->setCurrentRow(list_.itemIndex());
    setBackground(q(), QPalette::Base, list_.color(), false);
  }

 private:
  ListBox& list_;
};

class ComboPeer : public QtControlPeer {
 public:
  ComboPeer(ComboBox& c, QWidget* parent, PeerHost& h)
      : QtControlPeer(c, new QComboBox(parent), h), combo_(c) {
    QObject::connect(q(), &QComboBox::activated, [this](int i) {
      if (!syncing_) combo_.select(i);
      // sync() runs after every activation, also one the model ignores, so the widget shows the
      // index the model actually kept.
      sync();
    });
  }
  QComboBox* q() const { return static_cast<QComboBox*>(widget_); }
  void syncContent() override {
    QStringList want;
    for (const auto& s : combo_.items()) want << toQt(s);
    QStringList have;
    for (int i = 0; i < q()->count(); ++i) have << q()->itemText(i);
    if (want != have) {
      q()->clear();
      q()->addItems(want);
    }
    q()->setCurrentIndex(combo_.itemIndex());
    // A drop-down list's rectangle includes its open list; closed, it is one line high.
    const int closed = q()->sizeHint().height();
    // Only shrinks: a height at or below the closed hint is left alone.
    if (q()->height() > closed) q()->resize(q()->width(), closed);
  }

 private:
  ComboBox& combo_;
};

// Uses a QTreeWidget without root decoration as a flat, multi-column report list over ListView's
// rows and cells.
class ListViewPeer : public QtControlPeer {
 public:
  ListViewPeer(ListView& l, QWidget* parent, PeerHost& h)
      : QtControlPeer(l, new QTreeWidget(parent), h), view_(l) {
    q()->setRootIsDecorated(false);
    q()->setUniformRowHeights(true);
    q()->setAllColumnsShowFocus(true);
    // Selection and current-item changes are both copied back into the model by takeUserState.
    QObject::connect(q(), &QTreeWidget::itemSelectionChanged, [this] { takeUserState(); });
    QObject::connect(q(), &QTreeWidget::currentItemChanged, [this] { takeUserState(); });
    QObject::connect(q(), &QTreeWidget::itemClicked, [this] {
      if (!syncing_) view_.click();
    });
    QObject::connect(q(), &QTreeWidget::itemDoubleClicked, [this] {
      if (!syncing_) view_.doubleClick();
    });
  }
  QTreeWidget* q() const { return static_cast<QTreeWidget*>(widget_); }
  void syncContent() override {
    QStringList headers;
    for (int i = 0; i < view_.columnCount(); ++i) headers << toQt(view_.column(i).header);
    // Headers are reset only when the column count or the first header changes; a change to a
    // later header alone does not reach the widget.
    if (q()->columnCount() != view_.columnCount() ||
        q()->headerItem()->text(0) != (headers.isEmpty() ? QString() : headers[0])) {
      q()->setColumnCount(view_.columnCount());
      q()->setHeaderLabels(headers);
    }
    for (int i = 0; i < view_.columnCount(); ++i) q()->setColumnWidth(i, view_.column(i).width);
    q()->setSelectionMode(view_.multiSelect() ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
    q()->setSelectionBehavior(view_.fullRowSelect() ? QAbstractItemView::SelectRows
                                                    : QAbstractItemView::SelectItems);
    // Rows are trimmed from the end or appended to match rowCount, and existing items are reused,
    // so their texts are set only where they changed.
    while (q()->topLevelItemCount() > view_.rowCount())
      delete q()->takeTopLevelItem(q()->topLevelItemCount() - 1);
    while (q()->topLevelItemCount() < view_.rowCount()) new QTreeWidgetItem(q());
    for (int r = 0; r < view_.rowCount(); ++r) {
      QTreeWidgetItem* it = q()->topLevelItem(r);
      for (int c = 0; c < view_.columnCount(); ++c) {
        QString t = toQt(view_.cell(r, c));
        if (it->text(c) != t) it->setText(c, t);
      }
      it->setSelected(view_.isSelected(r));
    }
    int f = view_.focusedRow();
    // NoUpdate moves the current item without touching the selection just copied from the model;
    // -1 leaves no current item.
    q()->setCurrentItem(f >= 0 ? q()->topLevelItem(f) : nullptr, 0, QItemSelectionModel::NoUpdate);
    setBackground(q(), QPalette::Base, view_.color(), false);
  }

 private:
  // Copies the widget's selection and current row into view_; syncing_ stays set while it runs, so
  // signals raised by any sync the model triggers return at once.
  void takeUserState() {
    if (syncing_) return;
    syncing_ = true;
    // Walks only the rows both sides have, so a widget briefly longer or shorter than the model is
    // not read past its end.
    for (int r = 0; r < q()->topLevelItemCount() && r < view_.rowCount(); ++r) {
      bool sel = q()->topLevelItem(r)->isSelected();
      if (sel != view_.isSelected(r)) {
        if (sel || view_.multiSelect())
          view_.setSelected(r, sel);
        else
          view_.setSelected(r, false);
      }
    }
    QTreeWidgetItem* cur = q()->currentItem();
    // -1 when the widget has no current item.
    view_.setFocusedRow(cur ? q()->indexOfTopLevelItem(cur) : -1);
    syncing_ = false;
  }
  ListView& view_;
};

}  // namespace

std::unique_ptr<QtControlPeer> makeListBoxPeer(ListBox& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<ListBoxPeer>(c, parent, h);
}

std::unique_ptr<QtControlPeer> makeComboPeer(ComboBox& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<ComboPeer>(c, parent, h);
}

std::unique_ptr<QtControlPeer> makeListViewPeer(ListView& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<ListViewPeer>(c, parent, h);
}

}  // namespace platform::ui
