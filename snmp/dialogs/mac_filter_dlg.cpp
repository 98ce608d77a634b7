/*
 * Edits the access point's MAC address filter in dialog 153: whether filtering is on, and which
 * addresses are listed. onInitDialog and OnFilteringChanged read the table entry by entry through
 * MacEntryRequest and TransferMacEntry into workTable_ and the list view. Add, Add from File,
 * Delete and Delete All change only the list view. onOK turns the rows back into addresses, writes
 * them one at a time, and restarts the access point. Column 0 of each row holds its running number
 * and column 1 the formatted address.
 */
#include "snmp/dialogs/mac_filter_dlg.h"

#include <algorithm>
#include <cctype>

#include "platform/text/printable.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "snmp/dialogs/dialog_support.h"

namespace manager {

using namespace platform::ui;

namespace {

constexpr int kList = 1000;
constexpr int kFiltering = 1061;
constexpr int kAddressField = 1082;
constexpr int kAdd = 1081;
constexpr int kDelete = 1083;
constexpr int kDeleteAll = 1084;
constexpr int kAddFromFile = 1085;
constexpr int kSave = 1;
constexpr int kHelp = 3;

const DialogTemplate kMacFilterTemplate{
    153,
    "MAC Address Filter",
    {0, 0, 262, 186},
    {
        {kList, ItemKind::ListView, "", {8, 8, 124, 150}, style::fullRow | style::multiSel},
        {-1, ItemKind::Static, "Filtering :", {142, 10, 40, 9}, style::noWrap},
        {kFiltering, ItemKind::ComboList, "", {184, 8, 70, 40}},
        {kAddressField, ItemKind::Edit, "", {142, 30, 112, 13}, style::autoHScroll},
        {kAdd, ItemKind::Button, "<<< - ADD", {142, 48, 70, 14}},
        {kDelete, ItemKind::Button, "Delete", {142, 72, 70, 14}},
        {kDeleteAll, ItemKind::Button, "Delete All", {142, 90, 70, 14}},
        {kAddFromFile, ItemKind::Button, "Add from File ...", {142, 114, 70, 14}},
        {kSave, ItemKind::Button, "Save", {8, 166, 50, 14}},
        {2, ItemKind::Button, "Cancel", {106, 166, 50, 14}},
        {kHelp, ItemKind::Button, "Help", {204, 166, 50, 14}},
    }};

// Compares character by character through toupper, so "00-0a-1b-2c-3d-4e" matches
// "00-0A-1B-2C-3D-4E".
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// A character that is not a hex digit counts as 0.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

CMacFilterDlg::CMacFilterDlg(Application& app, Form* parent, CAccessPoint* accessPoint)
    : Dialog(app, kMacFilterTemplate, parent, "CMacFilterDlg"), accessPoint_(accessPoint) {
  onCommand(kAdd, [this] { OnAdd(); });
  onCommand(kAddFromFile, [this] { OnAddFromFile(); });
  onCommand(kDelete, [this] { OnDelete(); });
  onCommand(kDeleteAll, [this] { OnDeleteAll(); });
  setHelpContext(kHelpContext);
  onCommand(kHelp, [this] { openHelp(); });
  onChange(kFiltering, [this] { OnFilteringChanged(); });
  onChange(kAddressField, [this] { OnAddressChanged(); });
  // Focus on the address field or the filtering box disables Delete. A click in the list enables
  // it, so Delete works only after the user clicks a row.
  onNotification(kAddressField, [this](Notify n) {
    if (n == Notify::SetFocus) enableItem(kDelete, false);
  });
  onNotification(kFiltering, [this](Notify n) {
    if (n == Notify::SetFocus) enableItem(kDelete, false);
  });
  onNotification(kList, [this](Notify n) {
    if (n == Notify::Click) enableItem(kDelete, true);
  });
}

void CMacFilterDlg::doDataExchange(DataExchange& dx) {
  dx.text(kAddressField, addressText);
}

bool CMacFilterDlg::onInitDialog() {
  Dialog::onInitDialog();
  auto& filtering = item<ComboBox>(kFiltering);
  filtering.clear();
  filtering.addItem("ENABLE");
  filtering.addItem("DISABLE");
  auto& list = item<ListView>(kList);
  list.addColumn("NO.", 35);
  list.addColumn("MAC Address", 130);

  accessPoint_->GetMacFilterState();
  const int state = accessPoint_->MacFilterState;
  // The state minus one picks the combo item. A state that neither branch below handles leaves the
  // controls as the template made them.
  filtering.setItemIndex(state - 1);
  if (state == kMacFilterOn) {
    enableItem(kAddFromFile, true);
    enableItem(kSave, true);
    enableItem(kAddressField, true);
    readTableIntoList();
    if (list.rowCount() == 0) enableItem(kDeleteAll, false);
  } else if (state == kMacFilterOff) {
    enableItem(kAddFromFile, false);
    enableItem(kAddressField, false);
    enableItem(kDelete, false);
    enableItem(kDeleteAll, false);
    enableItem(kSave, true);
    list.clear();
    readTableIntoList();
    enableItem(kList, false);
  }
  // Add waits until the field holds twelve characters, and Delete waits until a row is clicked.
  enableItem(kAdd, false);
  enableItem(kDelete, false);
  list.setFullRowSelect(true);
  return true;
}

void CMacFilterDlg::readTableIntoList() {
  auto& list = item<ListView>(kList);
  list.clear();
  workTable_.clear();
  auto& request = accessPoint_->MacEntryRequest;
  // Each read sets the index and clears the other fields of the shared request. The transfer then
  // leaves the entry's address, and the table size, in the request.
  auto readEntry = [&](std::uint16_t index) {
    request.action = MacEntryBlock::kRead;
    request.entryCount = 0;
    request.entryIndex = index;
    request.address = {};
    return accessPoint_->TransferMacEntry(MacEntryBlock::kRead);
  };
  if (!readEntry(1)) return;
  const unsigned count = request.entryCount;
  // A count of 0 or 0xFFFF leaves the list and the work table empty.
  if (count == 0 || count == 0xFFFF) return;
  entryCount_ = count;
  workTable_.push_back(request.address);
  // The access point may claim more entries than the work table holds; the rest are not read.
  const unsigned last = std::min<unsigned>(count, kWorkTableSize);
  // Entry 1 is already held, so reading starts at 2; a count of 5 reads entries 2 to 5. One failed
  // read empties the work table and leaves the list empty, because rows are added only after every
  // read succeeds.
  for (unsigned index = 2; index <= last; ++index) {
    if (!readEntry(static_cast<std::uint16_t>(index))) {
      workTable_.clear();
      return;
    }
    workTable_.push_back(request.address);
  }
  for (const Mac& mac : workTable_) addRow(FormatMac(mac));
}

void CMacFilterDlg::addRow(const std::string& address) {
  auto& list = item<ListView>(kList);
  // The new row's number is one more than the current row count.
  list.addRow({std::to_string(list.rowCount() + 1), address});
}

bool CMacFilterDlg::listHolds(const std::string& address) const {
  const auto& list = item<ListView>(kList);
  for (int row = 0; row < list.rowCount(); ++row)
    if (SameText(list.cell(row, 1), address)) return true;
  return false;
}

std::vector<Mac> CMacFilterDlg::rowsAsTable() const {
  const auto& list = item<ListView>(kList);
  std::vector<Mac> table;
  for (int row = 0; row < list.rowCount(); ++row) {
    // The two digits at character positions 1, 4, 7, 10, 13 and 16 of "00-0A-1B-2C-3D-4E".
    const std::string text = list.cell(row, 1);
    Mac mac{};
    for (std::size_t b = 0; b < mac.size(); ++b) {
      const std::size_t at = b * 3;
      // A cell too short to hold a pair leaves that byte at 0.
      if (at + 1 < text.size())
        mac[b] = static_cast<std::uint8_t>(HexValue(text[at]) * 16 + HexValue(text[at + 1]));
    }
    table.push_back(mac);
  }
  return table;
}

// Rows beyond the table's size are left as they are, because this only overwrites or appends.
void CMacFilterDlg::setRows(const std::vector<Mac>& table) {
  auto& list = item<ListView>(kList);
  // Only the address column changes place; the numbers keep running 1, 2, 3 ...
  for (int row = 0; row < list.rowCount() && row < static_cast<int>(table.size()); ++row)
    list.setCell(row, 1, FormatMac(table[static_cast<std::size_t>(row)]));
  // Entries past the current rows are appended and numbered on from the last row.
  for (std::size_t i = static_cast<std::size_t>(list.rowCount()); i < table.size(); ++i)
    addRow(FormatMac(table[i]));
}

void CMacFilterDlg::message(const std::string& text) {
  ShowFailure(*this, text);
}

void CMacFilterDlg::OnAddressChanged() {
  // Only the length is checked here; whether the characters are hex is checked by OnAdd.
  enableItem(kAdd, itemText(kAddressField).size() >= kMacAddressDigits);
}

void CMacFilterDlg::OnAdd() {
  auto& list = item<ListView>(kList);
  if (list.rowCount() >= kMaxRows) {
    message("TABLE IS FULL");
    return;
  }
  auto& field = item<Edit>(kAddressField);
  const std::string text = field.text();
  if (!StartsWithMacAddress(text)) {
    field.setFocus();
    field.selectAll();
    return;
  }
  // The dereference relies on the twelve-hex-digit check just made. Reformatting gives the list
  // one spelling. A duplicate, compared without case, is dropped quietly, but the field is still
  // cleared.
  const std::string address = FormatMac(*ParseMac(text.substr(0, kMacAddressDigits)));
  if (!listHolds(address)) {
    addRow(address);
    enableItem(kDeleteAll, true);
  }
  field.setText("");
  enableItem(kDelete, false);
}

void CMacFilterDlg::OnAddFromFile() {
  auto& list = item<ListView>(kList);
  if (list.rowCount() >= kMaxRows) {
    message("TABLE IS FULL");
    return;
  }
  FileOpenRequest request;
  request.filter = kFileFilter;
  request.defaultExtension = "txt";
  request.pathMustExist = true;
  request.fileMustExist = true;
  std::vector<Mac> incoming;
  if (auto path = app().openFileDialog(request, this)) {
    // At most kWorkTableSize addresses are taken. On any error a message is shown, and the list
    // and work table stay as they were.
    MacListResult file = ReadMacListFile(*path, kWorkTableSize);
    switch (file.kind) {
      case MacListError::None:
        break;
      case MacListError::Length:
        message("INVALID LENGTH");
        return;
      case MacListError::NotHex:
        message("INVALID MAC ADDRESS");
        return;
      case MacListError::NotAFile:
      case MacListError::TooLarge:
      case MacListError::Unreadable:
        message("CAN NOT OPEN FILES" + platform::EscapeControlCharacters(*path));
        return;
    }
    // A good file replaces the work table, and its addresses are then merged into the rows below.
    entryCount_ = static_cast<unsigned>(file.addresses.size());
    workTable_ = file.addresses;
    incoming = std::move(file.addresses);
  }
  // Adds what fits (duplicates skipped but counted) and sorts the address column, also when the
  // user cancelled the file dialog.
  std::vector<Mac> table = rowsAsTable();
  MergeMacList(table, incoming, kMaxRows);
  setRows(table);
  enableItem(kDelete, false);
  if (list.rowCount() > 0) enableItem(kDeleteAll, true);
}

void CMacFilterDlg::OnDelete() {
  auto& list = item<ListView>(kList);
  // Each pass deletes the first selected row from nextSelected(-1) and numbers each row after it
  // one lower, so deleting "2" of 1, 2, 3 turns "3" into "2". The loop runs at most once per
  // selected row.
  int remaining = list.selectedCount();
  while (remaining-- > 0) {
    const int row = list.nextSelected(-1);
    if (row < 0) break;
    list.deleteRow(row);
    for (int r = row; r < list.rowCount(); ++r)
      list.setCell(r, 0, std::to_string(std::atoi(list.cell(r, 0).c_str()) - 1));
  }
  enableItem(kDelete, false);
  if (list.rowCount() == 0) enableItem(kDeleteAll, false);
}

void CMacFilterDlg::OnDeleteAll() {
  item<ListView>(kList).clear();
  enableItem(kDeleteAll, false);
  enableItem(kDelete, false);
}

void CMacFilterDlg::OnFilteringChanged() {
  auto& list = item<ListView>(kList);
  // Index 0 is ENABLE. Both branches only change MacFilterState in memory, and onOK sends it.
  // Turning filtering on sets the state before reading the table; turning it off reads the table
  // first.
  if (item<ComboBox>(kFiltering).itemIndex() == 0) {
    enableItem(kAddFromFile, true);
    enableItem(kSave, true);
    enableItem(kAddressField, true);
    enableItem(kDelete, false);
    accessPoint_->MacFilterState = kMacFilterOn;
    readTableIntoList();
    if (list.rowCount() > 0) enableItem(kDeleteAll, true);
    enableItem(kList, true);
  } else {
    enableItem(kAddFromFile, false);
    enableItem(kSave, true);
    enableItem(kAddressField, false);
    enableItem(kDeleteAll, false);
    enableItem(kDelete, false);
    readTableIntoList();
    accessPoint_->MacFilterState = kMacFilterOff;
    enableItem(kList, false);
  }
}

void CMacFilterDlg::onOK() {
  const int rows = item<ListView>(kList).rowCount();
  // The filter state is sent first. If that fails, nothing else is written and the dialog stays
  // open.
  if (!accessPoint_->SetMacFilterState()) {
    message("CONNECT AP FAIL");
    return;
  }
  auto& request = accessPoint_->MacEntryRequest;
  if (accessPoint_->MacFilterState == kMacFilterOn) {
    if (rows == 0) {
      const auto answer = app().messageBox(
          "There is no filtering address be set.\n It will cause no wireless station is able to associate "
          "with "
          "AP.\nDo you want save it?",
          app().title(), platform::MessageButtons::YesNo, platform::MessageIcon::Question);
      if (answer != platform::MessageResult::Yes) return;
      // Filtering is on with an empty list, so after a Yes a single write with count 0 and index 0
      // is sent.
      request.action = MacEntryBlock::kWrite;
      request.entryCount = 0;
      request.entryIndex = 0;
      request.address = {};
      if (!accessPoint_->TransferMacEntry(MacEntryBlock::kWrite)) message("DLETE MAC FAIL");
    } else {
      workTable_ = rowsAsTable();
      entryCount_ = static_cast<unsigned>(rows);
      // Entries go out with indexes 1 to rows, each carrying the total count. A failed write is
      // reported and the loop goes on with the next entry.
      for (int i = 1; i <= rows; ++i) {
        request.action = MacEntryBlock::kWrite;
        request.entryCount = static_cast<std::uint16_t>(rows);
        request.entryIndex = static_cast<std::uint16_t>(i);
        request.address = workTable_[static_cast<std::size_t>(i - 1)];
        if (!accessPoint_->TransferMacEntry(MacEntryBlock::kWrite)) message("DLELET MAC FAIL");
      }
    }
  }
  // The restart also runs when filtering is off, and the dialog closes even if the restart fails.
  if (!accessPoint_->RestartAccessPoint()) message("RESET FAIL");
  endDialog(modal::ok);
}

}  // namespace manager
