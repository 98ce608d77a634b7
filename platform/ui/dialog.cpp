/*
 * Builds a dialog's controls from a template laid out in dialog units, scaled to pixels through
 * the base units of the template's font. DataExchange moves values between those controls and the
 * dialog's members. One exchange stops at the first value it cannot take. Key handling and the
 * window's close box lead to the same Cancel path that a click on the button with ID modal::cancel
 * takes. The OK path saves the data and ends the modal loop only when the save succeeds.
 */
#include "platform/ui/dialog.h"

#include <charconv>
#include <cstdlib>

#include "platform/text/ansi.h"
#include "platform/ui/application.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"

namespace platform::ui {

// A zero divisor gives -1. Otherwise the quotient is rounded half away from zero: mulDiv(7, 6, 4)
// is (42 + 2) / 4 = 11, and mulDiv(-7, 6, 4) is -11. The product is taken in 64 bits so that it
// cannot overflow before the division.
int mulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = static_cast<long long>(a) * b;
  long long half = std::llabs(c) / 2;
  // When the signs of the product and the divisor agree the result is positive; when they differ
  // it is negated. The rounding uses magnitudes, so it is symmetric around zero.
  long long q = (p >= 0) == (c > 0) ? (std::llabs(p) + half) / std::llabs(c)
                                    : -((std::llabs(p) + half) / std::llabs(c));
  return static_cast<int>(q);
}

BaseUnits baseUnitsFor(const std::string& fontName, int pointSize) {
  // Average width of the 52 letters and the cell height of the font at 96 dpi.
  if (equalsIgnoreCase(fontName, "MS Sans Serif") || equalsIgnoreCase(fontName, "MS Shell Dlg")) {
    switch (pointSize) {
      case 8:
        return {6, 13};
      case 10:
        return {7, 16};
      case 12:
        return {9, 20};
      default:
        break;
    }
  }
  // Converts points to 96-dpi pixels, rounding to nearest (+36 is half of 72). The width keeps the
  // 6:13 ratio of the 8-point table row, rounded: 9 points gives h = 900 / 72 + 2 = 14 and x = 90
  // / 13 = 6.
  int h = (pointSize * 96 + 36) / 72 + 2;
  return {(h * 6 + 6) / 13, h};
}

// Horizontal values scale by base.x / 4 and vertical values by base.y / 8. With 6 x 13, {7, 20,
// 172, 14} becomes {11, 33, 258, 23}.
Rect dluToPixels(const DluRect& r, BaseUnits base) {
  return {mulDiv(r.x, base.x, 4), mulDiv(r.y, base.y, 8), mulDiv(r.cx, base.x, 4), mulDiv(r.cy, base.y, 8)};
}

// ---- DataExchange

bool DataExchange::fail(Control& c, const std::string& message) {
  Application& app = dialog_.app();
  app.messageBox(message, app.title(), MessageButtons::Ok, MessageIcon::Warning);
  c.setFocus();
  failed_ = true;
  return false;
}

void DataExchange::text(int id, std::string& value) {
  if (failed_) return;
  Control& c = dialog_.item(id);
  if (saving_)
    value = c.text();
  else
    c.setText(value);
}

void DataExchange::number(int id, int& value) {
  if (failed_) return;
  Control& c = dialog_.item(id);
  if (!saving_) {
    c.setText(std::to_string(value));
    return;
  }
  std::string t = c.text();
  std::size_t a = t.find_first_not_of(" \t");
  std::size_t b = t.find_last_not_of(" \t");
  std::string core = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  const char* begin = core.data();
  // from_chars takes no leading '+', so one '+' is skipped here. "+42" gives 42, but a lone "+"
  // leaves nothing to parse and fails.
  if (!core.empty() && core[0] == '+') ++begin;
  long long v = 0;
  auto [p, ec] = std::from_chars(begin, core.data() + core.size(), v);
  // Rejects an empty or blank text, anything left after the digits ("12a" stops at 'a'), and
  // values outside 32-bit int range. In any of these cases the member keeps its old value.
  if (core.empty() || ec != std::errc() || p != core.data() + core.size() || v < INT32_MIN || v > INT32_MAX) {
    fail(c, "Please enter an integer.");
    return;
  }
  value = static_cast<int>(v);
}

void DataExchange::check(int id, bool& value) {
  if (failed_) return;
  Control& c = dialog_.item(id);
  // Radio buttons are accepted as well, so a single radio button can be exchanged as a bool. Any
  // other control kind throws.
  if (auto* cb = dynamic_cast<CheckBox*>(&c)) {
    if (saving_)
      value = cb->checked();
    else
      cb->setChecked(value);
  } else if (auto* rb = dynamic_cast<RadioButton*>(&c)) {
    if (saving_)
      value = rb->checked();
    else
      rb->setChecked(value);
  } else {
    throw std::out_of_range("dialog item " + std::to_string(id) + " is not a check box");
  }
}

void DataExchange::radio(int firstId, int& index) {
  if (failed_) return;
  // The group is found from the template's item order, not from the controls' own group numbers.
  const auto& items = dialog_.dialogTemplate().items;
  std::size_t at = 0;
  while (at < items.size() && items[at].id != firstId) ++at;
  if (at == items.size()) throw std::out_of_range("no dialog item " + std::to_string(firstId));
  std::vector<RadioButton*> group;
  // Collects radio items from firstId up to the next item that carries the group flag. Non-radio
  // items in between are passed over without ending the group. A listed radio ID whose control is
  // not a RadioButton throws.
  for (std::size_t i = at; i < items.size(); ++i) {
    if (i > at && (items[i].flags & style::group)) break;
    if (items[i].kind == ItemKind::Radio) group.push_back(&dialog_.item<RadioButton>(items[i].id));
  }
  if (saving_) {
    // When several buttons are checked, the last one wins. When none is checked, the result is -1.
    index = -1;
    for (std::size_t i = 0; i < group.size(); ++i)
      if (group[i]->checked()) index = static_cast<int>(i);
  } else {
    // Checks only the button at that position and clears the rest, so an index of -1 or one past
    // the end leaves the whole group unchecked.
    for (std::size_t i = 0; i < group.size(); ++i) group[i]->setChecked(static_cast<int>(i) == index);
  }
}

void DataExchange::listIndex(int id, int& index) {
  if (failed_) return;
  Control& c = dialog_.item(id);
  if (auto* cb = dynamic_cast<ComboBox*>(&c)) {
    if (saving_)
      index = cb->itemIndex();
    else
      cb->setItemIndex(index);
  } else if (auto* lb = dynamic_cast<ListBox*>(&c)) {
    if (saving_)
      index = lb->itemIndex();
    else
      lb->setItemIndex(index);
  } else {
    throw std::out_of_range("dialog item " + std::to_string(id) + " is not a list");
  }
}

void DataExchange::maxChars(int id, std::size_t n) {
  // Acts only when loading. The ID must name an Edit, or item<Edit> throws.
  if (failed_ || saving_) return;
  dialog_.item<Edit>(id).setMaxLength(n);
}

// ---- Dialog

Dialog::Dialog(Application& app, const DialogTemplate& t, Form* parent, std::string name)
    : Form(app, name.empty() ? "dialog" + std::to_string(t.resourceId) : std::move(name)),
      template_(t),
      parent_(parent),
      base_(baseUnitsFor(t.fontName, t.fontSize)) {
  Font f;
  f.name = t.fontName;
  f.pointSize = t.fontSize;
  setFont(f);
  setCaption(t.caption);
  // Only the width and height of the template rectangle are used; the position comes from
  // ScreenCenter.
  Rect client = dluToPixels(template_.rect, base_);
  setClientSize({client.width, client.height});
  setPosition(FormPosition::ScreenCenter);
  if (t.popup) {
    setBorderStyle(BorderStyle::None);
    setBorderIcons({false, false, false});
  } else {
    setBorderStyle(BorderStyle::Dialog);
    setBorderIcons({true, false, false});
  }
  // Controls are built in template order, which is also the order in which owned_ and item()
  // search them.
  build();
  // Closing the window (its close box, the system menu) is the Cancel command, as the dialog
  // manager treats it: refused with a beep while the Cancel button is there and disabled.
  onCloseQuery = [this](bool& canClose) {
    // The window never closes directly. Closing goes through the Cancel button or onCancel, which
    // ends the dialog by setting the modal result.
    canClose = false;
    Control* cancel = nullptr;
    // There is no break, so if several controls share the Cancel ID, the last one is used.
    for (const auto& c : owned_)
      if (c->id() == modal::cancel) cancel = c.get();
    if (cancel && !cancel->effectivelyEnabled()) {
      this->app().beep();
      return;
    }
    // Going through notify lets an onCommand handler registered for the Cancel ID replace
    // onCancel.
    if (cancel)
      notify(*cancel, Notify::Click);
    else
      onCancel();
  };
}

Dialog::~Dialog() {
  // The controls go before the form's own parts.
  owned_.clear();
}

void Dialog::build() {
  // Every item with the group flag starts a new group number. Radio buttons before the first
  // flagged item share group 0.
  int group = 0;
  for (const DialogItem& it : template_.items) {
    if (it.flags & style::group) ++group;
    Rect r = dluToPixels(it.rect, base_);
    std::string name = "id" + std::to_string(it.id);
    std::unique_ptr<Control> c;
    switch (it.kind) {
      case ItemKind::Static: {
        auto l = std::make_unique<Label>(*this, name, r, it.text);
        l->setWordWrap(!(it.flags & style::noWrap));
        if (it.flags & style::centre) l->setAlignment(Alignment::Center);
        // Checked after centre, so an item with both flags is right-aligned.
        if (it.flags & style::right) l->setAlignment(Alignment::Right);
        c = std::move(l);
        break;
      }
      case ItemKind::Button:
      case ItemKind::DefButton:
      // Bitmap buttons are built as plain text buttons.
      case ItemKind::BitmapButton: {
        auto b = std::make_unique<Button>(*this, name, r, it.text);
        b->setDefault(it.kind == ItemKind::DefButton);
        c = std::move(b);
        break;
      }
      case ItemKind::Edit: {
        auto e = std::make_unique<Edit>(*this, name, r, it.text);
        if (it.flags & style::password) e->setPasswordChar('*');
        if (it.flags & style::readOnly) e->setReadOnly(true);
        if (it.flags & style::number) e->setDigitsOnly(true);
        c = std::move(e);
        break;
      }
      case ItemKind::Memo: {
        auto m = std::make_unique<Memo>(*this, name, r);
        m->setReadOnly(it.flags & style::readOnly);
        c = std::move(m);
        break;
      }
      case ItemKind::CheckBox:
        c = std::make_unique<CheckBox>(*this, name, r, it.text);
        break;
      case ItemKind::Radio: {
        auto rb = std::make_unique<RadioButton>(*this, name, r, it.text, group);
        rb->setAutoExclusive(it.flags & style::autoRadio);
        c = std::move(rb);
        break;
      }
      case ItemKind::GroupBox:
        c = std::make_unique<GroupBox>(*this, name, r, it.text);
        break;
      case ItemKind::ComboList:
        c = std::make_unique<ComboBox>(*this, name, r);
        break;
      case ItemKind::ListBox: {
        auto lb = std::make_unique<ListBox>(*this, name, r);
        lb->setSorted(it.flags & style::sorted);
        c = std::move(lb);
        break;
      }
      case ItemKind::ListView: {
        auto lv = std::make_unique<ListView>(*this, name, r);
        lv->setFullRowSelect(it.flags & style::fullRow);
        lv->setMultiSelect(it.flags & style::multiSel);
        c = std::move(lv);
        break;
      }
      case ItemKind::IpAddress:
        c = std::make_unique<IpAddress>(*this, name, r);
        break;
      case ItemKind::Spin:
        c = std::make_unique<UpDown>(*this, name, r);
        break;
      case ItemKind::Picture:
        c = std::make_unique<Picture>(*this, name, r);
        break;
      case ItemKind::Progress:
        c = std::make_unique<ProgressBar>(*this, name, r);
        break;
    }
    c->setId(it.id);
    if (it.flags & style::hidden) c->setVisible(false);
    if (it.flags & style::disabled) c->setEnabled(false);
    owned_.push_back(std::move(c));
  }
}

Control& Dialog::item(int id) const {
  // Template controls are searched first, and the first one with a matching ID is returned. After
  // that comes the form's own lookup, for controls added outside the template.
  for (const auto& c : owned_)
    if (c->id() == id) return *c;
  if (Control* c = controlById(id)) return *c;
  throw std::out_of_range("no dialog item " + std::to_string(id) + " in " + name());
}

int Dialog::doModal() {
  create();
  // Clears any result left from an earlier run before initialisation and the modal loop.
  // onInitDialog loads the members into the controls before they are shown, and its return value
  // is not used.
  setModalResult(modal::none);
  onInitDialog();
  return showModal();
}

void Dialog::endDialog(int result) {
  setModalResult(result);
}

bool Dialog::updateData(bool save) {
  // Each call uses a new exchange, so a failure from an earlier call does not carry over.
  DataExchange dx(*this, save);
  doDataExchange(dx);
  return !dx.failed();
}

bool Dialog::onInitDialog() {
  updateData(false);
  return true;
}

void Dialog::onOK() {
  // If the save fails, the dialog stays open with the focus on the offending control.
  if (updateData(true)) endDialog(modal::ok);
}

void Dialog::onCancel() {
  endDialog(modal::cancel);
}

std::string Dialog::tooltipText(int id) const {
  // Only template controls are searched; any other ID gives an empty tooltip.
  for (const auto& c : owned_)
    if (c->id() == id) return c->hint();
  return {};
}

void Dialog::notify(Control& sender, Notify what) {
  const int id = sender.id();
  // The notification handler runs first, for every code. A copy is called, so the handler may
  // replace or erase its own map entry while it runs.
  if (auto it = notifications_.find(id); it != notifications_.end()) {
    auto fn = it->second;
    fn(what);
  }
  if (what == Notify::Click &&
      (sender.kind() == ControlKind::Button || sender.kind() == ControlKind::CheckBox ||
       sender.kind() == ControlKind::RadioButton)) {
    if (auto it = commands_.find(id); it != commands_.end()) {
      auto fn = it->second;
      fn();
    } else if (id == modal::ok && sender.kind() == ControlKind::Button) {
      onOK();
    } else if (id == modal::cancel && sender.kind() == ControlKind::Button) {
      onCancel();
    }
  } else if (what == Notify::Change) {
    if (auto it = changes_.find(id); it != changes_.end()) {
      auto fn = it->second;
      fn();
    }
  }
}

bool Dialog::openHelp() {
  if (!helpContext_) return false;
  app().showHelp(*helpContext_);
  return true;
}

bool Dialog::defaultKeyHandling(Key k, ShiftState s) {
  if (k == Key::Tab) return Form::defaultKeyHandling(k, s);
  if (k == Key::F1) return openHelp();
  // Unlike the close box, a disabled Cancel here does not beep. It returns false, leaving the key
  // unhandled.
  if (k == Key::Escape) {
    // IDCANCEL, unless the dialog's Cancel button is there and disabled.
    Control* cancel = nullptr;
    for (const auto& c : owned_)
      if (c->id() == modal::cancel) cancel = c.get();
    if (cancel && !cancel->effectivelyEnabled()) return false;
    if (cancel) {
      notify(*cancel, Notify::Click);
      return true;
    }
    onCancel();
    return true;
  }
  if (k == Key::Return) {
    // A focused button takes Return first. If its click reports false, handling falls through to
    // the default button.
    if (auto* b = dynamic_cast<Button*>(focusedControl()); b && b->click()) return true;
    if (Button* b = defaultButton(); b && b->effectivelyEnabled()) return b->click();
    // Without an enabled default button, the first control with the OK ID is clicked. If there is
    // none, onOK runs directly.
    for (const auto& c : owned_)
      if (c->id() == modal::ok) return c->click();
    onOK();
    return true;
  }
  return false;
}

}  // namespace platform::ui
