/*
 * Implements the basic controls on top of Control. Each keeps its own state, calls changed() to
 * resync its peer, and fires Change or Click through the base fire(). Edits and memos keep model
 * text in step with user actions: typed or replaced text is filtered by the edit's rules, with a
 * beep for each refusal, and memos hold their text as a list of lines joined with "\r\n". Panels
 * and group boxes are both controls and containers, resolving their children's coordinates,
 * visibility, enablement, font and colour from their own. The describe overrides extend the base
 * dump with each kind's flags.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <ostream>

#include "platform/ui/application.h"

namespace platform::ui {

namespace {
// Each "\r\n" pair counts as one break, so "a\r\nb\n" gives "a", "b" and a trailing "". An empty
// string gives one empty line, never an empty vector.
std::vector<std::string> splitLines(const std::string& t) {
  std::vector<std::string> out;
  std::string cur;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

const char* bevelName(BevelKind b) {
  switch (b) {
    case BevelKind::None:
      return "none";
    case BevelKind::Raised:
      return "raised";
    case BevelKind::Lowered:
      return "lowered";
  }
  return "?";
}
}  // namespace

// ---- Label

Label::Label(Container& parent, std::string name, Rect r, std::string caption)
    : Control(parent, ControlKind::Label, std::move(name), r) {
  // The base setter is used here, so construction runs no fitting; autosize is off at this point
  // anyway.
  Control::setText(caption);
}

void Label::setWordWrap(bool w) {
  wordWrap_ = w;
  // Fitting runs before the peer is told, so the peer reads the new size along with the flag.
  fit();
  changed();
}

void Label::setAutoSize(bool a) {
  autoSize_ = a;
  fit();
  changed();
}

void Label::setAlignment(Alignment a) {
  alignment_ = a;
  changed();
}

void Label::setTransparent(bool t) {
  transparent_ = t;
  changed();
}

void Label::setText(const std::string& t) {
  // Fitting runs even when the text is unchanged; fit() has no effect unless autosize is on.
  Control::setText(t);
  fit();
}

void Label::setFontAndFit(const Font& f) {
  setFont(f);
  fit();
}

std::vector<std::string> Label::lines() const {
  return splitLines(text());
}

void Label::fit() {
  if (!autoSize_) return;
  // An empty caption is measured as a single space, so the label is sized as one line of text
  // rather than an empty extent.
  Size s = form().app().backend().textExtent(font(), text().empty() ? std::string(" ") : text());
  if (wordWrap_)
    setHeight(s.height);  // a wrapped label keeps its width
  else
    setBounds({left(), top(), s.width, s.height});
}

void Label::describe(std::ostream& out) const {
  Control::describe(out);
  if (wordWrap_) out << " wordwrap";
  if (autoSize_) out << " autosize";
  if (alignment_ == Alignment::Center) out << " centred";
  if (alignment_ == Alignment::Right) out << " right";
  if (transparent_) out << " transparent";
}

// ---- Button

Button::Button(Container& parent, std::string name, Rect r, std::string caption)
    : Control(parent, ControlKind::Button, std::move(name), r) {
  // The base setter avoids any text-change behaviour of derived classes during construction.
  Control::setText(caption);
  setTabStop(true);
}

void Button::setDefault(bool d) {
  default_ = d;
  changed();
}

void Button::setBitmap(Bitmap b) {
  bitmap_ = std::move(b);
  changed();
}

bool Button::click() {
  if (!acceptsInput()) return false;
  // The modal result first, then the handler, which may still change it.
  if (modalResult_ != modal::none) form().setModalResult(modalResult_);
  fire(Notify::Click);
  return true;
}

void Button::describe(std::ostream& out) const {
  Control::describe(out);
  if (default_) out << " default";
  if (cancel_) out << " cancel";
  // A zero result is modal::none's value in this test, so only buttons that set a result print it.
  if (modalResult_) out << " result=" << modalResult_;
  if (bitmap_) out << " bitmap=" << bitmap_->width() << 'x' << bitmap_->height();
}

// ---- Edit

Edit::Edit(Container& parent, std::string name, Rect r, std::string text)
    : Control(parent, ControlKind::Edit, std::move(name), r) {
  // The base setter is used so no Change event fires while the edit is being built.
  Control::setText(text);
  setTabStop(true);
  // Setting the colour makes it the edit's own, so edits do not inherit the parent's background.
  setColor(colors::window);
}

void Edit::setText(const std::string& t) {
  // An identical text keeps the selection and fires nothing.
  if (t == text()) return;
  selStart_ = selLength_ = 0;
  Control::setText(t);
  fire(Notify::Change);
}

void Edit::setSelection(std::size_t start, std::size_t length) {
  selStart_ = std::min(start, text().size());
  // Clamping is done against the current text: with "hello", (3, 10) becomes start 3, length 2,
  // and (9, 1) becomes start 5, length 0.
  selLength_ = std::min(length, text().size() - selStart_);
  changed();
}

void Edit::setPasswordChar(char c) {
  passwordChar_ = c;
  changed();
}

void Edit::setReadOnly(bool r) {
  readOnly_ = r;
  changed();
}

bool Edit::accepts(char c, std::size_t lengthSoFar) const {
  if (readOnly_) return false;
  // The limit is on the length before adding: with max 3 and text "ab", "c" goes in (2 < 3), and a
  // further "d" is refused (3 >= 3).
  if (maxLength_ && lengthSoFar >= maxLength_) return false;
  if (digitsOnly_ && (c < '0' || c > '9')) return false;
  return true;
}

bool Edit::type(std::string_view chars) {
  if (!acceptsInput()) return false;
  std::string t = text();
  bool all = true;
  for (char c : chars) {
    if (accepts(c, t.size())) {
      t += c;
      // Every keystroke that changes the text is one change, as the system reports it.
      Control::setText(t);
      fire(Notify::Change);
    } else {
      all = false;
      // Refused characters are skipped, not stopping the loop, so later characters may still be
      // accepted.
      form().app().beep();
    }
  }
  return all;
}

void Edit::backspace() {
  // Silently ignored, without a beep, when there is nothing to delete, the edit is read-only, or
  // input is blocked.
  if (!acceptsInput() || readOnly_ || text().empty()) return;
  std::string t = text();
  t.pop_back();
  Control::setText(t);
  fire(Notify::Change);
}

bool Edit::userReplace(const std::string& t) {
  if (!acceptsInput()) return false;
  if (readOnly_) {
    changed();  // the widget must show the old text again
    return false;
  }
  std::string kept;
  for (char c : t)
    if (accepts(c, kept.size())) kept += c;
  bool same = kept == t;
  if (!same) form().app().beep();
  if (kept != text()) {
    Control::setText(kept);
    fire(Notify::Change);
  } else if (!same) {
    // The model text is unchanged but the widget still shows the refused input, so the peer must
    // re-read it.
    changed();
  }
  return same;
}

void Edit::describe(std::ostream& out) const {
  if (passwordChar_) {
    // Never print what was typed into a password field.
    std::string saved = text();
    out << "Edit " << name();
    if (id()) out << " #" << id();
    // Only the length is printed, never the characters.
    out << ' ' << bounds() << " password(" << saved.size() << " chars)";
    if (!visible()) out << " hidden";
    if (!enabled()) out << " disabled";
    if (focused()) out << " focused";
  } else {
    Control::describe(out);
  }
  // These flags are appended in both branches, so a password edit still shows its limits.
  if (maxLength_) out << " max=" << maxLength_;
  if (readOnly_) out << " readonly";
  if (digitsOnly_) out << " digits";
}

// ---- Memo

Memo::Memo(Container& parent, std::string name, Rect r)
    : Control(parent, ControlKind::Memo, std::move(name), r) {
  setTabStop(true);
  setColor(colors::window);
}

void Memo::setText(const std::string& t) {
  // An empty text gives no lines, not the single empty line that splitLines would produce.
  if (t.empty())
    lines_.clear();
  else {
    // Lines are always rejoined with "\r\n", so setting "a\nb" stores "a\r\nb" as the text.
    lines_ = splitLines(t);
    // A final line break ends the last line; it does not start a new one.
    if (lines_.size() > 1 && lines_.back().empty()) lines_.pop_back();
  }
  rebuildText();
}

void Memo::addLine(const std::string& line) {
  lines_.push_back(line);
  rebuildText();
}

void Memo::clear() {
  lines_.clear();
  rebuildText();
}

void Memo::rebuildText() {
  std::string t;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) t += "\r\n";
    t += lines_[i];
  }
  // Change fires only when the joined text actually differs, so clearing an already empty memo
  // fires nothing.
  if (t == text()) return;
  Control::setText(t);
  fire(Notify::Change);
}

void Memo::setReadOnly(bool r) {
  readOnly_ = r;
  changed();
}

void Memo::setWordWrap(bool w) {
  wordWrap_ = w;
  changed();
}

void Memo::setScrollBars(ScrollBars s) {
  scrollBars_ = s;
  changed();
}

bool Memo::userReplace(const std::string& t) {
  if (!acceptsInput()) return false;
  if (readOnly_) {
    changed();
    return false;
  }
  // Unlike Edit, a memo applies no character filtering; the user's text goes in as given.
  setText(t);
  return true;
}

void Memo::describe(std::ostream& out) const {
  out << "Memo " << name();
  if (id()) out << " #" << id();
  out << ' ' << bounds() << ' ' << lines_.size() << " lines";
  if (!visible()) out << " hidden";
  if (!enabled()) out << " disabled";
  if (readOnly_) out << " readonly";
  if (!wordWrap_) out << " nowrap";
  // Only vertical scrolling is shown; a horizontal-only setting prints nothing.
  if (scrollBars_ == ScrollBars::Vertical || scrollBars_ == ScrollBars::Both) out << " vscroll";
  for (const auto& l : lines_) out << "\n    | " << quoted(l);
}

// ---- CheckBox

CheckBox::CheckBox(Container& parent, std::string name, Rect r, std::string caption)
    : Control(parent, ControlKind::CheckBox, std::move(name), r) {
  Control::setText(caption);
  setTabStop(true);
}

void CheckBox::setChecked(bool c) {
  if (c == checked_) return;
  checked_ = c;
  changed();
}

bool CheckBox::click() {
  if (!acceptsInput()) return false;
  // The toggle happens before the handler runs, so onClick sees the new state.
  checked_ = !checked_;
  changed();
  fire(Notify::Click);
  return true;
}

void CheckBox::describe(std::ostream& out) const {
  Control::describe(out);
  out << (checked_ ? " [x]" : " [ ]");
}

// ---- RadioButton

RadioButton::RadioButton(Container& parent, std::string name, Rect r, std::string caption, int group)
    : Control(parent, ControlKind::RadioButton, std::move(name), r), group_(group) {
  Control::setText(caption);
  setTabStop(true);
}

std::vector<RadioButton*> RadioButton::groupMembers() const {
  std::vector<RadioButton*> out;
  for (Control* c : parent().children())
    if (auto* r = dynamic_cast<RadioButton*>(c); r && r->group_ == group_) out.push_back(r);
  return out;
}

void RadioButton::setChecked(bool c) {
  // The others are unchecked before the equality test, so checking an already checked button still
  // clears any other checked member of its group. Unchecking never touches the others.
  if (c && autoExclusive_)
    for (RadioButton* other : groupMembers())
      if (other != this && other->checked_) {
        other->checked_ = false;
        other->changed();
      }
  if (c == checked_) return;
  checked_ = c;
  changed();
}

bool RadioButton::click() {
  if (!acceptsInput()) return false;
  // setChecked fires nothing itself, so the single Click below is the only event a user click
  // produces.
  setChecked(true);
  fire(Notify::Click);
  return true;
}

void RadioButton::describe(std::ostream& out) const {
  Control::describe(out);
  out << (checked_ ? " (o)" : " ( )");
  if (group_) out << " group=" << group_;
}

// ---- Panel, GroupBox, Bevel

Panel::Panel(Container& parent, std::string name, Rect r, std::string caption)
    : Control(parent, ControlKind::Panel, std::move(name), r) {
  Control::setText(caption);
}

void Panel::setBevelOuter(BevelKind b) {
  bevelOuter_ = b;
  changed();
}

void Panel::setBevelInner(BevelKind b) {
  bevelInner_ = b;
  changed();
}

void Panel::setSingleBorder(bool s) {
  singleBorder_ = s;
  changed();
}

Point Panel::clientOriginInForm() const {
  // The client area is taken as the control's full rectangle, with no inset for bevels or borders.
  Rect r = rectInForm();
  return {r.left, r.top};
}

void Panel::describe(std::ostream& out) const {
  Control::describe(out);
  // The outer and inner bevels are printed only when they differ from their defaults, raised and
  // none.
  if (bevelOuter_ != BevelKind::Raised) out << " outer=" << bevelName(bevelOuter_);
  if (bevelInner_ != BevelKind::None) out << " inner=" << bevelName(bevelInner_);
  if (singleBorder_) out << " border";
}

GroupBox::GroupBox(Container& parent, std::string name, Rect r, std::string caption)
    : Control(parent, ControlKind::GroupBox, std::move(name), r) {
  Control::setText(caption);
}

Point GroupBox::clientOriginInForm() const {
  // As for Panel, the origin is the box's own top-left corner, with no inset for the caption or
  // frame.
  Rect r = rectInForm();
  return {r.left, r.top};
}

Bevel::Bevel(Container& parent, std::string name, Rect r, BevelShape shape, BevelKind style)
    : Control(parent, ControlKind::Bevel, std::move(name), r), shape_(shape), style_(style) {}

void Bevel::setShape(BevelShape s) {
  shape_ = s;
  changed();
}

void Bevel::setStyle(BevelKind s) {
  style_ = s;
  changed();
}

void Bevel::describe(std::ostream& out) const {
  // The names are indexed by the enum's value, so their order must match the BevelShape
  // declaration.
  static const char* shapes[] = {"box", "frame", "topline", "bottomline", "leftline", "rightline", "spacer"};
  Control::describe(out);
  out << ' ' << shapes[static_cast<int>(shape_)] << ' ' << bevelName(style_);
}

// ---- Picture

Picture::Picture(Container& parent, std::string name, Rect r)
    : Control(parent, ControlKind::Picture, std::move(name), r) {}

void Picture::setBitmap(Bitmap b) {
  bitmap_ = std::move(b);
  changed();
}

void Picture::clearBitmap() {
  bitmap_.reset();
  changed();
}

void Picture::setCenter(bool c) {
  center_ = c;
  changed();
}

void Picture::setStretch(bool s) {
  stretch_ = s;
  changed();
}

Rect Picture::pictureRect() const {
  if (!bitmap_) return {0, 0, 0, 0};
  // Stretching wins over centring when both are set; the rectangle is in the control's own
  // coordinates.
  if (stretch_) return {0, 0, width(), height()};
  if (center_)
    return {(width() - bitmap_->width()) / 2, (height() - bitmap_->height()) / 2, bitmap_->width(),
            bitmap_->height()};
  return {0, 0, bitmap_->width(), bitmap_->height()};
}

void Picture::describe(std::ostream& out) const {
  Control::describe(out);
  if (bitmap_)
    out << " bitmap=" << bitmap_->width() << 'x' << bitmap_->height();
  else
    out << " empty";
  if (center_) out << " centred";
  if (stretch_) out << " stretched";
}

// ---- ProgressBar

ProgressBar::ProgressBar(Container& parent, std::string name, Rect r)
    : Control(parent, ControlKind::ProgressBar, std::move(name), r) {}

void ProgressBar::setRange(int lo, int hi) {
  min_ = lo;
  // A reversed range collapses onto `lo`: setRange(10, 5) gives 10..10, and the position is
  // clamped to 10.
  max_ = std::max(lo, hi);
  pos_ = std::clamp(pos_, min_, max_);
  changed();
}

void ProgressBar::setPosition(int p) {
  // Clamping comes first, so any value past the ends that maps to the current position triggers no
  // resync.
  p = std::clamp(p, min_, max_);
  if (p == pos_) return;
  pos_ = p;
  changed();
}

void ProgressBar::setShowText(bool s) {
  showText_ = s;
  changed();
}

void ProgressBar::setBarColor(Color c) {
  barColor_ = c;
  changed();
}

double ProgressBar::fraction() const {
  // With range 0..200 and position 50 the result is 0.25. An empty range reports 0 rather than
  // dividing by zero.
  return max_ == min_ ? 0.0 : static_cast<double>(pos_ - min_) / (max_ - min_);
}

void ProgressBar::describe(std::ostream& out) const {
  Control::describe(out);
  out << " pos=" << pos_ << " range=" << min_ << ".." << max_;
  if (!showText_) out << " notext";
}

}  // namespace platform::ui
