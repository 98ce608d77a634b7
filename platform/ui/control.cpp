/*
 * Implements the control base and its text helpers. Each Control registers with its parent
 * Container and its form when constructed, and unregisters when destroyed; the Container keeps a
 * plain list of child pointers. Property setters store a value only when it differs, then call
 * changed(), which tells the attached peer, if any, to re-read the control. Visibility, enablement
 * and colour are resolved through the parent chain. User actions pass through acceptsInput(), and
 * fire() runs the control's own handler before reporting the event to the form.
 */
#include "platform/ui/control.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace platform::ui {

const char* kindName(ControlKind k) {
  switch (k) {
    case ControlKind::Label:
      return "Label";
    case ControlKind::Button:
      return "Button";
    case ControlKind::Edit:
      return "Edit";
    case ControlKind::Memo:
      return "Memo";
    case ControlKind::CheckBox:
      return "CheckBox";
    case ControlKind::RadioButton:
      return "RadioButton";
    case ControlKind::Panel:
      return "Panel";
    case ControlKind::GroupBox:
      return "GroupBox";
    case ControlKind::Bevel:
      return "Bevel";
    case ControlKind::Picture:
      return "Picture";
    case ControlKind::ProgressBar:
      return "ProgressBar";
    case ControlKind::ListBox:
      return "ListBox";
    case ControlKind::ComboBox:
      return "ComboBox";
    case ControlKind::ListView:
      return "ListView";
    case ControlKind::IpAddress:
      return "IpAddress";
    case ControlKind::UpDown:
      return "UpDown";
    case ControlKind::DirectoryList:
      return "DirectoryList";
    case ControlKind::DriveList:
      return "DriveList";
  }
  // Reached only for a value outside the listed kinds, such as one cast from an integer.
  return "?";
}

std::string keyName(Key k) {
  auto v = static_cast<unsigned>(k);
  // The function keys are treated as one contiguous run of values, so F1 plus 4 prints "F5"
  // without a case per key.
  if (v >= static_cast<unsigned>(Key::F1) && v <= static_cast<unsigned>(Key::F12))
    return "F" + std::to_string(v - static_cast<unsigned>(Key::F1) + 1);
  switch (k) {
    case Key::None:
      return "None";
    case Key::Back:
      return "Back";
    case Key::Tab:
      return "Tab";
    case Key::Return:
      return "Return";
    case Key::Escape:
      return "Escape";
    case Key::Space:
      return "Space";
    case Key::Up:
      return "Up";
    case Key::Down:
      return "Down";
    case Key::Left:
      return "Left";
    case Key::Right:
      return "Right";
    case Key::Delete:
      return "Delete";
    default:
      break;
  }
  // Digits and capital letters are their own character codes, so they print as that character;
  // anything else falls through to the hex form.
  if ((v >= '0' && v <= '9') || (v >= 'A' && v <= 'Z')) return std::string(1, static_cast<char>(v));
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << r.left << ',' << r.top << ' ' << r.width << 'x' << r.height;
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    // The byte is compared as unsigned, so bytes of 0x80 and above fail the `< 0x20` test and are
    // copied unchanged. Only control characters and the quote and backslash are escaped: "a\rb"
    // becomes "\"a\\rb\"", and byte 0x01 becomes \x01.
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '"')
      out += "\\\"";
    else if (c == '\\')
      out += "\\\\";
    else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else
      out += ch;
  }
  return out + "\"";
}

Container::~Container() {
  // Children outliving their container (a control created with `new` and never deleted) must
  // not point back at it.
  for (Control* c : children_) c->parent_ = nullptr;
}

void Container::adopt(Control* c) {
  // Duplicates are not checked; each control adopts itself once, from its constructor.
  children_.push_back(c);
}

void Container::release(Control* c) {
  // The erase-remove idiom removes every entry equal to `c`, and does nothing if `c` is absent.
  children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end());
}

Control::Control(Container& parent, ControlKind kind, std::string name, Rect bounds)
    : parent_(&parent), kind_(kind), name_(std::move(name)), bounds_(bounds), font_(parent.containerFont()) {
  // Adopt comes before the form is told, so the form already sees the control among its parent's
  // children.
  parent_->adopt(this);
  parent_->form().controlAdded(*this);
}

Control::~Control() {
  // A null parent means the container was destroyed first and cleared this pointer. Its form may
  // be gone too, so nothing is reported.
  if (!parent_) return;
  parent_->form().controlRemoved(*this);
  parent_->release(this);
}

void Control::setBounds(const Rect& r) {
  if (r == bounds_) return;
  bounds_ = r;
  changed();
}

Rect Control::rectInForm() const {
  Point o = parent_->clientOriginInForm();
  // Offsets add up through the chain: a panel whose client area starts at 10,20 in the form and a
  // child at 5,5 give 15,25.
  return {o.x + bounds_.left, o.y + bounds_.top, bounds_.width, bounds_.height};
}

void Control::setText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  changed();
}

void Control::setVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  // The focus is dropped before the peer is synced, so a hidden control never stays the focused
  // one.
  if (!v && focused()) form().setFocusedControl(nullptr);
  changed();
}

bool Control::showing() const {
  // Recursion through containerShowing() makes one hidden ancestor hide the whole subtree.
  return visible_ && parent_->containerShowing();
}

void Control::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  changed();
}

bool Control::effectivelyEnabled() const {
  return enabled_ && parent_->containerEnabled();
}

void Control::setFont(const Font& f) {
  if (f == font_) return;
  font_ = f;
  changed();
}

Color Control::color() const {
  // Until setColor is first called, the colour follows the parent, even if the parent's colour
  // changes later.
  return ownColor_ ? color_ : parent_->containerColor();
}

void Control::setColor(Color c) {
  // The first call always takes effect, even with a colour equal to the inherited one, because it
  // also marks the colour as the control's own.
  if (ownColor_ && c == color_) return;
  color_ = c;
  ownColor_ = true;
  changed();
}

void Control::setHint(const std::string& h) {
  if (h == hint_) return;
  hint_ = h;
  changed();
}

bool Control::focused() const {
  return form().focusedControl() == this;
}

void Control::setFocus() {
  form().setFocusedControl(this);
}

bool Control::click() {
  // Hidden or disabled controls, including ones disabled through a parent, return false and fire
  // nothing.
  if (!acceptsInput()) return false;
  fire(Notify::Click);
  return true;
}

bool Control::doubleClick() {
  if (!acceptsInput()) return false;
  fire(Notify::DoubleClick);
  return true;
}

bool Control::pressKey(Key k, ShiftState s) {
  // The form decides the whole routing, including preview and default keys; the control only names
  // itself as the target.
  return form().handleKey(this, k, s);
}

void Control::describe(std::ostream& out) const {
  out << kindName(kind_) << ' ' << name_;
  if (id_) out << " #" << id_;
  out << ' ' << bounds_;
  if (!text_.empty()) out << ' ' << quoted(text_);
  if (!visible_) out << " hidden";
  if (!enabled_) out << " disabled";
  // Asks the form, so the dump reflects the form's current focus, not a flag stored here.
  if (focused()) out << " focused";
  if (!hint_.empty()) out << " hint=" << quoted(hint_);
}

void Control::changed() {
  // Without a peer (no backend widget yet, or in tests) state changes only in the model.
  if (peer_) peer_->sync();
}

void Control::fire(Notify n) {
  NotifyEvent* h = nullptr;
  switch (n) {
    case Notify::Click:
      h = &onClick;
      break;
    case Notify::DoubleClick:
      h = &onDoubleClick;
      break;
    case Notify::Change:
      h = &onChange;
      break;
    case Notify::SetFocus:
      // Focus notifications map to the enter and exit handlers.
      h = &onEnter;
      break;
    case Notify::KillFocus:
      h = &onExit;
      break;
  }
  // A copy, so that a handler may replace itself.
  if (h && *h) {
    NotifyEvent fn = *h;
    fn(*this);
  }
  // The form is told even when the control has no handler, so command routing by ID works for
  // unhandled controls.
  form().notify(*this, n);
}

}  // namespace platform::ui
