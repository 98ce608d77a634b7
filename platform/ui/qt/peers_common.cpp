// The peers of the common controls: the IP address field and the up-down arrows.
#include "platform/ui/qt/peer_kinds.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/common_controls.h"
#include "platform/ui/qt/convert.h"

namespace platform::ui {

using qt::fromQt;
using qt::toQt;
using qt::toQtText;

namespace {

// A sunken frame of four borderless, centred fields with dots between them.
class IpWidget : public QFrame {
 public:
  explicit IpWidget(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
      if (i) {
        auto* dot = new QLabel(QStringLiteral("."), this);
        row->addWidget(dot);
      }
      fields[i] = new QLineEdit(this);
      fields[i]->setFrame(false);
      fields[i]->setMaxLength(3);
      fields[i]->setAlignment(Qt::AlignCenter);
      // Each field takes up to three digits and nothing else; the number itself is not limited
      // here.
      fields[i]->setValidator(
          new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), fields[i]));
      // Stretch 1 shares the width equally among the fields.
      row->addWidget(fields[i], 1);
    }
  }
  QLineEdit* fields[4] = {};
};

class IpPeer : public QtControlPeer {
 public:
  IpPeer(IpAddress& ip, QWidget* parent, PeerHost& h) : QtControlPeer(ip, new IpWidget(parent), h), ip_(ip) {
    for (int i = 0; i < 4; ++i) {
      // When a field's editing ends, its index and text go to the model unless the peer is
      // syncing.
      QObject::connect(q()->fields[i], &QLineEdit::editingFinished, [this, i] {
        if (!syncing_) ip_.typeField(i, fromQt(q()->fields[i]->text()));
      });
      // Each field is also registered as the IP control, so keys, focus and tooltips in any field
      // belong to it.
      host_.registerWidget(q()->fields[i], &ip);
    }
  }
  ~IpPeer() override {
    // The fields are unregistered here; the base destructor then unregisters the frame.
    for (auto* f : q()->fields) host_.unregisterWidget(f);
  }
  IpWidget* q() const { return static_cast<IpWidget*>(widget_); }
  void syncContent() override {
    for (int i = 0; i < 4; ++i) {
      auto v = ip_.field(i);
      // A field for which the model holds no value shows empty.
      QString t = v ? QString::number(*v) : QString();
      // Text is set only when it differs, so a field that already matches is left untouched.
      if (q()->fields[i]->text() != t) q()->fields[i]->setText(t);
    }
    setBackground(q(), QPalette::Window, ip_.color(), true);
  }

 private:
  IpAddress& ip_;
};

class UpDownWidget : public QWidget {
 public:
  explicit UpDownWidget(QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    for (auto* b : {up, down}) {
      b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      // A held button keeps repeating clicks.
      b->setAutoRepeat(true);
      col->addWidget(b);
    }
  }
  QToolButton* up;
  QToolButton* down;
};

class UpDownPeer : public QtControlPeer {
 public:
  UpDownPeer(UpDown& u, QWidget* parent, PeerHost& h)
      : QtControlPeer(u, new UpDownWidget(parent), h), updown_(u) {
    // Each click, auto-repeats included, steps the model; no syncing check is needed, since
    // syncContent writes nothing to the buttons.
    QObject::connect(q()->up, &QToolButton::clicked, [this] { updown_.up(); });
    QObject::connect(q()->down, &QToolButton::clicked, [this] { updown_.down(); });
  }
  UpDownWidget* q() const { return static_cast<UpDownWidget*>(widget_); }
  // The arrows carry no state of their own.
  void syncContent() override {}

 private:
  UpDown& updown_;
};

}  // namespace

// Factories for the declarations in peer_kinds.h.
std::unique_ptr<QtControlPeer> makeIpPeer(IpAddress& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<IpPeer>(c, parent, h);
}

std::unique_ptr<QtControlPeer> makeUpDownPeer(UpDown& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<UpDownPeer>(c, parent, h);
}

}  // namespace platform::ui
