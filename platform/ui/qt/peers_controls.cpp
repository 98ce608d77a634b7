// The peers of the standard controls: labels, buttons, edits, boxes, panels, bevels, pictures, gauges.
#include "platform/ui/qt/peer_kinds.h"

#include <QBitmap>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/ui/controls.h"
#include "platform/ui/qt/convert.h"

namespace platform::ui {

using qt::fromQt;
using qt::toQt;
using qt::toQtText;

namespace {

// Only the horizontal part is mapped; Left and any value outside the switch give AlignLeft.
Qt::Alignment alignToQt(Alignment a) {
  switch (a) {
    case Alignment::Center:
      return Qt::AlignHCenter;
    case Alignment::Right:
      return Qt::AlignRight;
    case Alignment::Left:
      break;
  }
  return Qt::AlignLeft;
}

// Sets one text colour in all three text roles for active and inactive windows alike, so the text
// keeps its colour when the window loses focus.
void setTextColor(QWidget* w, Color c) {
  // A disabled control shows the system's grey text (128, 128, 128), readable on the button face.
  QPalette p = w->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::WindowText, qt::toQt(c));
    p.setColor(group, QPalette::Text, qt::toQt(c));
    p.setColor(group, QPalette::ButtonText, qt::toQt(c));
  }
  const QColor grey(128, 128, 128);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, grey);
  w->setPalette(p);
}

class LabelPeer : public QtControlPeer {
 public:
  LabelPeer(Label& l, QWidget* parent, PeerHost& h) : QtControlPeer(l, new QLabel(parent), h), label_(l) {
    // Plain text, so markup characters in a caption show as typed.
    q()->setTextFormat(Qt::PlainText);
  }
  QLabel* q() const { return static_cast<QLabel*>(widget_); }
  void syncContent() override {
    q()->setText(toQtText(label_.text()));
    q()->setWordWrap(label_.wordWrap());
    // Labels keep their text at the top, whatever the horizontal alignment.
    q()->setAlignment(alignToQt(label_.alignment()) | Qt::AlignTop);
    setTextColor(q(), label_.font().color);
    // A transparent label paints no background, so its parent shows through.
    setBackground(q(), QPalette::Window, label_.color(), !label_.transparent());
  }

 private:
  Label& label_;
};

// A push button that shows its picture above its caption when it is tall enough for both, as
// toolbar-like bitmap buttons look; beside the caption when it is wide enough for that; otherwise
// the picture alone (the caption then stands elsewhere, as bitmap buttons do).
class PictureButton : public QPushButton {
 public:
  using QPushButton::QPushButton;
  // The picture is also set as the icon, for the case where the standard painting shows it beside
  // the caption.
  void setPicture(const QPixmap& p) {
    picture_ = p;
    setIcon(QIcon(p));
    setIconSize(p.size());
    update();
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    // Without a picture the button paints as a standard push button.
    if (picture_.isNull()) return QPushButton::paintEvent(e);
    const QFontMetrics fm = fontMetrics();
    const int textHeight = fm.height();
    // With a 16x16 picture and a 13-pixel font, the picture stacks at heights of 41 and more;
    // otherwise it goes beside a 14-pixel-wide caption at widths of 50 and more (16 + 14 + 20),
    // and otherwise the picture is drawn alone.
    const bool stacked = height() >= picture_.height() + textHeight + 12;
    if (!stacked && width() >= picture_.width() + fm.horizontalAdvance(text()) + 20)
      return QPushButton::paintEvent(e);
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are cleared so the style draws only the button face.
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    // The icon's disabled mode greys the picture of a disabled button.
    const QPixmap shown = icon().pixmap(picture_.size(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
    if (!stacked) {
      painter.drawPixmap((width() - picture_.width()) / 2, (height() - picture_.height()) / 2, shown);
      return;
    }
    // Worked example: a height of 50, a picture of 16 and text of 13 give top = (50 - 16 - 13 - 4)
    // / 2 = 8, so the picture spans rows 8 to 23 and the text starts at row 28.
    const int top = (height() - picture_.height() - textHeight - 4) / 2;
    painter.drawPixmap((width() - picture_.width()) / 2, top, shown);
    const QRect textRect(2, top + picture_.height() + 4, width() - 4, textHeight);
    // TextShowMnemonic underlines the character after an ampersand instead of showing the
    // ampersand.
    style()->drawItemText(&painter, textRect, Qt::AlignHCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                          text(), QPalette::ButtonText);
  }

 private:
  QPixmap picture_;
};

// The picture of a bitmap button; when its four corners share one colour, that colour is the
// background and is left out, as toolbar bitmaps are drawn.
QPixmap buttonPicture(const Bitmap& bmp) {
  QPixmap pixmap = QPixmap::fromImage(qt::toQImage(bmp).copy());
  const int w = bmp.width(), h = bmp.height();
  const std::uint32_t corner = bmp.argb(0, 0);
  // The bitmap needs at least 2 by 2 pixels, and all four corners must hold the top-left colour.
  if (w > 1 && h > 1 && bmp.argb(w - 1, 0) == corner && bmp.argb(0, h - 1) == corner &&
      bmp.argb(w - 1, h - 1) == corner)
    pixmap.setMask(pixmap.createMaskFromColor(QColor::fromRgb(corner), Qt::MaskInColor));
  return pixmap;
}

class ButtonPeer : public QtControlPeer {
 public:
  ButtonPeer(Button& bt, QWidget* parent, PeerHost& h)
      : QtControlPeer(bt, new PictureButton(parent), h), button_(bt) {
    // Focus alone never makes this button the default; only the model's isDefault flag does,
    // through setDefault below.
    q()->setAutoDefault(false);
    QObject::connect(q(), &QPushButton::clicked, [this] {
      // Clicks made while syncing are not passed to the model.
      if (!syncing_) button_.click();
    });
  }
  PictureButton* q() const { return static_cast<PictureButton*>(widget_); }
  void syncContent() override {
    q()->setText(toQt(button_.text()));
    q()->setDefault(button_.isDefault());
    if (const auto& bmp = button_.bitmap()) q()->setPicture(buttonPicture(*bmp));
  }

 private:
  Button& button_;
};

class EditPeer : public QtControlPeer {
 public:
  EditPeer(Edit& e, QWidget* parent, PeerHost& h) : QtControlPeer(e, new QLineEdit(parent), h), edit_(e) {
    // textEdited fires only for typing, not for setText, so sync writes never reach userReplace.
    QObject::connect(q(), &QLineEdit::textEdited, [this](const QString& t) {
      if (!syncing_) edit_.userReplace(fromQt(t));
    });
  }
  QLineEdit* q() const { return static_cast<QLineEdit*>(widget_); }
  void syncContent() override {
    // Text is replaced only when it differs, so an unchanged edit keeps its caret and selection.
    if (fromQt(q()->text()) != edit_.text()) q()->setText(toQt(edit_.text()));
    // A model limit of 0 becomes 32767, Qt's own default maximum.
    q()->setMaxLength(edit_.maxLength() ? static_cast<int>(edit_.maxLength()) : 32767);
    // Any password character switches to Qt's password echo; the character itself is not passed
    // on.
    q()->setEchoMode(edit_.passwordChar() ? QLineEdit::Password : QLineEdit::Normal);
    q()->setReadOnly(edit_.readOnly());
    // A selection is applied only when it has a length; an empty one leaves the widget's selection
    // as it is.
    if (edit_.selectionLength())
      q()->setSelection(static_cast<int>(edit_.selectionStart()), static_cast<int>(edit_.selectionLength()));
    // The digits-only validator is made once, when first needed, as a child of the edit.
    if (edit_.digitsOnly() && !q()->validator())
      q()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), q()));
    // Base is the role of the text area; fill plays no part for it.
    setBackground(q(), QPalette::Base, edit_.color(), false);
    setTextColor(q(), edit_.font().color);
  }

 private:
  Edit& edit_;
};

class MemoPeer : public QtControlPeer {
 public:
  MemoPeer(Memo& m, QWidget* parent, PeerHost& h)
      : QtControlPeer(m, new QPlainTextEdit(parent), h), memo_(m) {
    // textChanged also fires for setPlainText; sync blocks signals and sets syncing_, so only user
    // edits reach the model.
    QObject::connect(q(), &QPlainTextEdit::textChanged, [this] {
      if (!syncing_) memo_.userReplace(fromQt(q()->toPlainText()));
    });
  }
  QPlainTextEdit* q() const { return static_cast<QPlainTextEdit*>(widget_); }
  void syncContent() override {
    QString want = toQtText(memo_.text());
    if (q()->toPlainText() != want) q()->setPlainText(want);
    q()->setReadOnly(memo_.readOnly());
    q()->setLineWrapMode(memo_.wordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    ScrollBars s = memo_.scrollBars();
    // Vertical or Both forces the vertical bar on; any other setting shows it only when the text
    // overflows. The horizontal bar follows the same rule.
    q()->setVerticalScrollBarPolicy(
        s == ScrollBars::Vertical || s == ScrollBars::Both ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    q()->setHorizontalScrollBarPolicy(
        s == ScrollBars::Horizontal || s == ScrollBars::Both ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    setBackground(q(), QPalette::Base, memo_.color(), false);
  }

 private:
  Memo& memo_;
};

class CheckPeer : public QtControlPeer {
 public:
  CheckPeer(CheckBox& c, QWidget* parent, PeerHost& h)
      : QtControlPeer(c, new QCheckBox(parent), h), check_(c) {
    // The widget has already toggled itself; sync() afterwards puts back the model's state, so if
    // the model keeps the box unchecked the tick disappears again.
    QObject::connect(q(), &QCheckBox::clicked, [this] {
      if (!syncing_) check_.click();
      sync();
    });
  }
  QCheckBox* q() const { return static_cast<QCheckBox*>(widget_); }
  void syncContent() override {
    q()->setText(toQt(check_.text()));
    q()->setChecked(check_.checked());
    setTextColor(q(), check_.font().color);
  }

 private:
  CheckBox& check_;
};

class RadioPeer : public QtControlPeer {
 public:
  RadioPeer(RadioButton& r, QWidget* parent, PeerHost& h)
      : QtControlPeer(r, new QRadioButton(parent), h), radio_(r) {
    q()->setAutoExclusive(false);  // the model keeps the groups
    QObject::connect(q(), &QRadioButton::clicked, [this] {
      if (!syncing_) radio_.click();
      // As with check boxes, the widget is reset to the model's checked state after the click.
      sync();
    });
  }
  QRadioButton* q() const { return static_cast<QRadioButton*>(widget_); }
  void syncContent() override {
    q()->setText(toQt(radio_.text()));
    q()->setChecked(radio_.checked());
    setTextColor(q(), radio_.font().color);
  }

 private:
  RadioButton& radio_;
};

class PanelPeer : public QtControlPeer {
 public:
  PanelPeer(Panel& p, QWidget* parent, PeerHost& h) : QtControlPeer(p, new QFrame(parent), h), panel_(p) {}
  QFrame* q() const { return static_cast<QFrame*>(widget_); }
  void syncContent() override {
    // A single border wins over any bevel; Raised and Lowered give a one-pixel panel frame, and
    // any other bevel gives none.
    if (panel_.singleBorder()) {
      q()->setFrameStyle(QFrame::Box | QFrame::Plain);
    } else if (panel_.bevelOuter() == BevelKind::Raised) {
      q()->setFrameStyle(QFrame::Panel | QFrame::Raised);
    } else if (panel_.bevelOuter() == BevelKind::Lowered) {
      q()->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    } else {
      q()->setFrameStyle(QFrame::NoFrame);
    }
    q()->setLineWidth(1);
    // Panels always paint their background colour.
    setBackground(q(), QPalette::Window, panel_.color(), true);
  }

 private:
  Panel& panel_;
};

class GroupPeer : public QtControlPeer {
 public:
  GroupPeer(GroupBox& g, QWidget* parent, PeerHost& h)
      : QtControlPeer(g, new QGroupBox(parent), h), group_(g) {}
  // Only the title is synced; the group's child controls sit inside its widget, where
  // containerWidget places them.
  void syncContent() override { static_cast<QGroupBox*>(widget_)->setTitle(toQt(group_.text())); }

 private:
  GroupBox& group_;
};

class BevelWidget : public QWidget {
 public:
  BevelWidget(Bevel& b, QWidget* parent) : QWidget(parent), bevel_(b) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor shadow(128, 128, 128), light(255, 255, 255);
    const bool lowered = bevel_.style() == BevelKind::Lowered;
    // Raised draws white then grey, and Lowered draws grey then white, giving the light and shadow
    // edges.
    const QColor first = lowered ? shadow : light, second = lowered ? light : shadow;
    const int w = width(), h = height();
    auto hline = [&](int y) {
      p.setPen(first);
      p.drawLine(0, y, w - 1, y);
      p.setPen(second);
      p.drawLine(0, y + 1, w - 1, y + 1);
    };
    auto vline = [&](int x) {
      p.setPen(first);
      p.drawLine(x, 0, x, h - 1);
      p.setPen(second);
      p.drawLine(x + 1, 0, x + 1, h - 1);
    };
    switch (bevel_.shape()) {
      case BevelShape::TopLine:
        hline(0);
        break;
      case BevelShape::BottomLine:
        // At h - 2 the second line lands on the last row; for a height of 20 the lines fall on
        // rows 18 and 19.
        hline(h - 2);
        break;
      case BevelShape::LeftLine:
        vline(0);
        break;
      case BevelShape::RightLine:
        vline(w - 2);
        break;
      // Box and Frame are drawn alike, as two rectangles one pixel apart; for a width of 20 the
      // first spans columns 0 to 18 and the second 1 to 19.
      case BevelShape::Box:
      case BevelShape::Frame:
        p.setPen(first);
        p.drawRect(0, 0, w - 2, h - 2);
        p.setPen(second);
        p.drawRect(1, 1, w - 2, h - 2);
        break;
      // A spacer only takes up room.
      case BevelShape::Spacer:
        break;
    }
  }

 private:
  Bevel& bevel_;
};

class BevelPeer : public QtControlPeer {
 public:
  BevelPeer(Bevel& bv, QWidget* parent, PeerHost& h) : QtControlPeer(bv, new BevelWidget(bv, parent), h) {}
  // The bevel paints from the model directly, so syncing only asks for a repaint.
  void syncContent() override { widget_->update(); }
};

class PictureWidget : public QWidget {
 public:
  PictureWidget(Picture& p, QWidget* parent) : QWidget(parent), picture_(p) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& bmp = picture_.bitmap();
    // Nothing is drawn without a bitmap.
    if (!bmp) return;
    QPainter p(this);
    Rect r = picture_.pictureRect();
    // The image is scaled into the model's picture rectangle, which may differ from the widget's
    // size.
    p.drawImage(QRect(r.left, r.top, r.width, r.height), qt::toQImage(*bmp));
  }

 private:
  Picture& picture_;
};

class PicturePeer : public QtControlPeer {
 public:
  PicturePeer(Picture& pc, QWidget* parent, PeerHost& h)
      : QtControlPeer(pc, new PictureWidget(pc, parent), h) {}
  void syncContent() override { widget_->update(); }
};

class ProgressPeer : public QtControlPeer {
 public:
  ProgressPeer(ProgressBar& g, QWidget* parent, PeerHost& h)
      : QtControlPeer(g, new QProgressBar(parent), h), gauge_(g) {}
  QProgressBar* q() const { return static_cast<QProgressBar*>(widget_); }
  void syncContent() override {
    // Range and position come straight from the model.
    q()->setRange(gauge_.minimum(), gauge_.maximum());
    q()->setValue(gauge_.position());
    q()->setTextVisible(gauge_.showText());
    QPalette p = q()->palette();
    // The bar takes the model's colour through Highlight; the groove and its surround use the
    // window colour.
    p.setColor(QPalette::Highlight, qt::toQt(gauge_.barColor()));
    p.setColor(QPalette::Base, qt::toQt(colors::window));
    p.setColor(QPalette::Window, qt::toQt(colors::window));
    q()->setPalette(p);
  }

 private:
  ProgressBar& gauge_;
};

}  // namespace

// Factories declared in peer_kinds.h, each wrapping its private peer class.
std::unique_ptr<QtControlPeer> makeLabelPeer(Label& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<LabelPeer>(c, parent, h);
}

std::unique_ptr<QtControlPeer> makeButtonPeer(Button& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<ButtonPeer>(c, parent, h);
}

std::unique_ptr<QtControlPeer> makeEditPeer(Edit& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<EditPeer>(c, parent, h);
}

std::unique_ptr<QtControlPeer> makeMemoPeer(Memo& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<MemoPeer>(c, parent, h);
}

std::unique_ptr<QtControlPeer> makeCheckPeer(CheckBox& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<CheckPeer>(c, parent, h);
}

std::unique_ptr<QtControlPeer> makeRadioPeer(RadioButton& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<RadioPeer>(c, parent, h);
}

std::unique_ptr<QtControlPeer> makePanelPeer(Panel& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<PanelPeer>(c, parent, h);
}

std::unique_ptr<QtControlPeer> makeGroupPeer(GroupBox& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<GroupPeer>(c, parent, h);
}

std::unique_ptr<QtControlPeer> makeBevelPeer(Bevel& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<BevelPeer>(c, parent, h);
}

std::unique_ptr<QtControlPeer> makePicturePeer(Picture& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<PicturePeer>(c, parent, h);
}

std::unique_ptr<QtControlPeer> makeProgressPeer(ProgressBar& c, QWidget* parent, PeerHost& h) {
  return std::make_unique<ProgressPeer>(c, parent, h);
}

}  // namespace platform::ui
