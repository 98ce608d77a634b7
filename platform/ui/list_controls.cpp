/*
 * Implements three list controls over in-memory vectors: ListBox, which can be kept sorted
 * case-insensitively and has one selection index; ComboBox, which only appends items and has one
 * selection index; and ListView, which has rows of cells, per-row selection, a focused row and a
 * shift-click anchor. Mutators call changed(). User actions such as clickItem, select and clickRow
 * also fire Click, Change or DoubleClick, but only when acceptsInput() allows. ListView gathers
 * selection edits through setState and the pending_ flag, so a single call fires at most one
 * Change.
 */
#include "platform/ui/list_controls.h"

#include <algorithm>
#include <ostream>

#include "platform/text/ansi.h"

namespace platform::ui {

// ---- ListBox

ListBox::ListBox(Container& parent, std::string name, Rect r)
    : Control(parent, ControlKind::ListBox, std::move(name), r) {
  setTabStop(true);
  setColor(colors::window);
}

void ListBox::setSorted(bool s) {
  sorted_ = s;
  if (s) {
    // The selected text is kept so the same item can be found again after sorting. When items
    // differ only in case, indexOf returns the first match, so the selection may land on an
    // earlier equal item. Turning sorting off leaves the current order as it is.
    std::string sel = index_ >= 0 ? items_[static_cast<std::size_t>(index_)] : std::string();
    std::stable_sort(items_.begin(), items_.end(),
                     [](const std::string& a, const std::string& b) { return compareIgnoreCase(a, b) < 0; });
    if (index_ >= 0) index_ = indexOf(sel);
  }
  changed();
}

int ListBox::addItem(const std::string& s) {
  std::size_t at = items_.size();
  // upper_bound places the new item after any equal ones. For example, adding "b" to {"a","B","c"}
  // inserts it at index 2, after "B".
  if (sorted_)
    at = static_cast<std::size_t>(std::upper_bound(items_.begin(), items_.end(), s,
                                                   [](const std::string& a, const std::string& b) {
                                                     return compareIgnoreCase(a, b) < 0;
                                                   }) -
                                  items_.begin());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), s);
  // A selection at or after the insertion point moves down one, so it stays on the same item. For
  // example, with index_ 2 and an insert at 2, index_ becomes 3.
  if (index_ >= static_cast<int>(at)) ++index_;
  changed();
  return static_cast<int>(at);
}

void ListBox::deleteItem(int index) {
  if (index < 0 || index >= count()) return;
  items_.erase(items_.begin() + index);
  // Deleting the selected item clears the selection rather than moving it to a neighbour.
  if (index_ == index)
    index_ = -1;
  else if (index_ > index)
    --index_;
  changed();
}

void ListBox::clear() {
  items_.clear();
  index_ = -1;
  changed();
}

int ListBox::indexOf(const std::string& s) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (equalsIgnoreCase(items_[i], s)) return static_cast<int>(i);
  return -1;
}

void ListBox::setItemIndex(int i) {
  // Out-of-range indexes become -1 (no selection), and setting the same index sends no changed().
  if (i < -1 || i >= count()) i = -1;
  if (i == index_) return;
  index_ = i;
  changed();
}

bool ListBox::clickItem(int i) {
  if (!acceptsInput() || i < 0 || i >= count()) return false;
  setItemIndex(i);
  // Click fires even when the item was already selected. Only the index change itself goes through
  // setItemIndex.
  fire(Notify::Click);
  return true;
}

bool ListBox::doubleClickItem(int i) {
  // A double click is a full click first, so handlers see Click and then DoubleClick.
  if (!clickItem(i)) return false;
  fire(Notify::DoubleClick);
  return true;
}

void ListBox::describe(std::ostream& out) const {
  Control::describe(out);
  if (sorted_) out << " sorted";
  out << ' ' << items_.size() << " items";
  for (std::size_t i = 0; i < items_.size(); ++i)
    out << "\n    " << (static_cast<int>(i) == index_ ? "> " : "  ") << quoted(items_[i]);
}

// ---- ComboBox

ComboBox::ComboBox(Container& parent, std::string name, Rect r)
    : Control(parent, ControlKind::ComboBox, std::move(name), r) {
  setTabStop(true);
  setColor(colors::window);
}

int ComboBox::addItem(const std::string& s) {
  // Unlike ListBox, items are always appended unsorted, so the selection index never has to shift.
  items_.push_back(s);
  changed();
  return count() - 1;
}

void ComboBox::clear() {
  items_.clear();
  index_ = -1;
  changed();
}

int ComboBox::indexOf(const std::string& s) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (equalsIgnoreCase(items_[i], s)) return static_cast<int>(i);
  return -1;
}

void ComboBox::setItemIndex(int i) {
  if (i < -1 || i >= count()) i = -1;
  if (i == index_) return;
  index_ = i;
  changed();
}

std::string ComboBox::selectedText() const {
  return index_ >= 0 ? items_[static_cast<std::size_t>(index_)] : std::string();
}

bool ComboBox::select(int i) {
  if (!acceptsInput() || i < 0 || i >= count()) return false;
  // Change fires only when the selection actually moves; choosing the current item returns true
  // silently.
  if (i == index_) return true;
  setItemIndex(i);
  fire(Notify::Change);
  return true;
}

void ComboBox::describe(std::ostream& out) const {
  Control::describe(out);
  out << " selected=" << index_;
  for (std::size_t i = 0; i < items_.size(); ++i)
    out << "\n    " << (static_cast<int>(i) == index_ ? "> " : "  ") << quoted(items_[i]);
}

// ---- ListView

ListView::ListView(Container& parent, std::string name, Rect r)
    : Control(parent, ControlKind::ListView, std::move(name), r) {
  setTabStop(true);
  setColor(colors::window);
}

int ListView::addColumn(const std::string& header, int width, Alignment a) {
  columns_.push_back({header, width, a});
  changed();
  return columnCount() - 1;
}

void ListView::setFullRowSelect(bool f) {
  fullRowSelect_ = f;
  changed();
}

void ListView::setMultiSelect(bool m) {
  multiSelect_ = m;
  // Turning multi-select off keeps one selected row. Changed() and Change fire only if that
  // dropped some selection.
  if (!m) {
    // Keep only the first selected row.
    int first = nextSelected();
    for (int i = 0; i < rowCount(); ++i) setState(i, i == first);
  }
  if (pending_) {
    pending_ = false;
    changed();
    fire(Notify::Change);
  }
}

int ListView::addRow(const std::vector<std::string>& cells) {
  return insertRow(rowCount(), cells);
}

int ListView::insertRow(int index, const std::vector<std::string>& cells) {
  // An out-of-range index appends. Focus and anchor shift so they stay on the same row; for
  // example, focused_ 3 with an insert at 3 becomes 4.
  if (index < 0 || index > rowCount()) index = rowCount();
  rows_.insert(rows_.begin() + index, Row{cells, false, 0});
  if (focused_ >= index) ++focused_;
  if (anchor_ >= index) ++anchor_;
  changed();
  return index;
}

void ListView::deleteRow(int index) {
  if (index < 0 || index >= rowCount()) return;
  bool wasSelected = rows_[static_cast<std::size_t>(index)].selected;
  rows_.erase(rows_.begin() + index);
  // The focus does not move to another row when its row goes.
  if (focused_ == index)
    focused_ = -1;
  else if (focused_ > index)
    --focused_;
  // The anchor is dropped with its row, so a later shift-click starts from the clicked row.
  if (anchor_ == index)
    anchor_ = -1;
  else if (anchor_ > index)
    --anchor_;
  changed();
  // Change fires only for a selected row; losing only the focus sends no notification.
  if (wasSelected) fire(Notify::Change);
}

void ListView::clear() {
  bool any = selectedCount() > 0 || focused_ >= 0;
  rows_.clear();
  focused_ = anchor_ = -1;
  changed();
  if (any) fire(Notify::Change);
}

std::string ListView::cell(int row, int col) const {
  // at() throws for a bad row, while a missing column reads as empty.
  const auto& cells = rows_.at(static_cast<std::size_t>(row)).cells;
  return col >= 0 && col < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(col)]
                                                          : std::string();
}

void ListView::setCell(int row, int col, const std::string& text) {
  if (col < 0) return;
  auto& cells = rows_.at(static_cast<std::size_t>(row)).cells;
  // The row grows with empty cells as needed; for example, 2 cells and col 4 give 5 cells.
  // Negative columns and unchanged text do nothing.
  if (static_cast<int>(cells.size()) <= col) cells.resize(static_cast<std::size_t>(col) + 1);
  if (cells[static_cast<std::size_t>(col)] == text) return;
  cells[static_cast<std::size_t>(col)] = text;
  changed();
}

bool ListView::isSelected(int row) const {
  return row >= 0 && row < rowCount() && rows_[static_cast<std::size_t>(row)].selected;
}

void ListView::setState(int row, bool selected) {
  // Records a selection change without notifying and sets pending_. Callers flush it once with
  // changed() and Change. The row must already be in range.
  auto& r = rows_[static_cast<std::size_t>(row)];
  if (r.selected == selected) return;
  r.selected = selected;
  pending_ = true;
}

void ListView::setSelected(int row, bool s) {
  if (row < 0 || row >= rowCount()) return;
  // In single-select mode, selecting a row first deselects every other row, and all of it is
  // reported as one Change.
  if (s && !multiSelect_)
    for (int i = 0; i < rowCount(); ++i)
      if (i != row) setState(i, false);
  setState(row, s);
  if (pending_) {
    pending_ = false;
    changed();
    fire(Notify::Change);
  }
}

void ListView::selectNone() {
  for (int i = 0; i < rowCount(); ++i) setState(i, false);
  if (pending_) {
    pending_ = false;
    changed();
    fire(Notify::Change);
  }
}

std::vector<int> ListView::selectedRows() const {
  std::vector<int> out;
  for (int i = 0; i < rowCount(); ++i)
    if (rows_[static_cast<std::size_t>(i)].selected) out.push_back(i);
  return out;
}

int ListView::selectedCount() const {
  return static_cast<int>(selectedRows().size());
}

int ListView::nextSelected(int after) const {
  // The max with 0 lets any negative `after` start the search at row 0.
  for (int i = std::max(after + 1, 0); i < rowCount(); ++i)
    if (rows_[static_cast<std::size_t>(i)].selected) return i;
  return -1;
}

void ListView::setFocusedRow(int row) {
  // Out-of-range rows become -1; a real move fires changed() and Change.
  if (row < -1 || row >= rowCount()) row = -1;
  if (row == focused_) return;
  focused_ = row;
  changed();
  fire(Notify::Change);
}

int ListView::focusedSelectedRow() const {
  return isSelected(focused_) ? focused_ : -1;
}

bool ListView::clickRow(int row, ShiftState s) {
  if (!acceptsInput()) return false;
  if (row < -1 || row >= rowCount()) return false;
  if (row == -1) {
    // A click below the rows clears the selection (Ctrl keeps it) and leaves the focus.
    if (!s.ctrl)
      for (int i = 0; i < rowCount(); ++i) setState(i, false);
  } else if (multiSelect_ && s.shift) {
    // The range runs from the anchor (or the clicked row when there is none) to the clicked row,
    // and the anchor stays put. For example, anchor 2 and a shift-click on 5 select 2..5; without
    // Ctrl, all other rows are cleared.
    int from = anchor_ >= 0 ? anchor_ : row;
    int lo = std::min(from, row), hi = std::max(from, row);
    for (int i = 0; i < rowCount(); ++i)
      if (i >= lo && i <= hi)
        setState(i, true);
      else if (!s.ctrl)
        setState(i, false);
  } else if (multiSelect_ && s.ctrl) {
    // Ctrl toggles one row and moves the anchor to it, leaving the rest of the selection.
    setState(row, !isSelected(row));
    anchor_ = row;
  } else {
    // A plain click, or any click in single-select mode, selects only that row.
    for (int i = 0; i < rowCount(); ++i) setState(i, i == row);
    anchor_ = row;
  }
  // A focus move alone also counts as a change. Click always fires after any Change.
  bool focusMoved = row >= 0 && focused_ != row;
  if (row >= 0) focused_ = row;
  if (pending_ || focusMoved) {
    pending_ = false;
    changed();
    fire(Notify::Change);
  }
  fire(Notify::Click);
  return true;
}

bool ListView::doubleClickRow(int row) {
  // Calls clickRow with the declaration's default shift state before firing DoubleClick.
  if (!clickRow(row)) return false;
  fire(Notify::DoubleClick);
  return true;
}

void ListView::describe(std::ostream& out) const {
  Control::describe(out);
  if (fullRowSelect_) out << " fullrow";
  if (multiSelect_) out << " multiselect";
  out << " focused=" << focused_;
  out << "\n    columns:";
  for (const auto& c : columns_) out << ' ' << quoted(c.header) << '/' << c.width;
  for (int i = 0; i < rowCount(); ++i) {
    // '*' marks a selected row and '>' marks the focused one.
    out << "\n    " << (isSelected(i) ? '*' : ' ') << (i == focused_ ? '>' : ' ') << ' ' << i << ':';
    for (const auto& t : rows_[static_cast<std::size_t>(i)].cells) out << ' ' << quoted(t);
  }
}

}  // namespace platform::ui
