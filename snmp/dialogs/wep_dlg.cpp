/*
 * Runs the WEP settings dialog. It builds the dialog's template once, fills the controls from the
 * values the opener stored in the public fields, and records unapplied changes as bits in
 * pending_, which drive the Apply button and the save prompt on close. Each of the twenty
 * two-digit key fields edits a slice of keys_, the four key texts that Apply sends with the mode
 * and default key through SetPrivacySettings. After a successful write, Apply restarts the access
 * point, and OnTimer polls GetPrivacySettings while the controls stay disabled, until the access
 * point answers or the polls run out. editGuard_ keeps OnKeyField from running while the code
 * itself writes into the key fields.
 */
#include "snmp/dialogs/wep_dlg.h"

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "snmp/dialogs/dialog_support.h"

namespace manager {

using namespace platform::ui;

namespace {

// Control ids of the dialog template. The twenty key edits run upwards from
// CWepDlg::kFirstKeyField, five per row.
constexpr int kModeList = 1019;
constexpr int kApply = 1024;
constexpr int kPassphraseRadio = 1020;
constexpr int kPassphraseLabel = 1021;
constexpr int kPassphraseField = 1022;
constexpr int kManualRadio = 1023;
constexpr int kKeyIdLabel = 1045;
constexpr int kKeyIdList = 1046;
constexpr int kHelp = 1047;
constexpr int kClose = 2;
constexpr int kFirstRowLabel = 1069;
// Written into every key field to hide its digits. OnKeyField ignores a field that holds it, so
// showing it never changes keys_.
constexpr const char* kPlaceholder = "**";
constexpr const char* kZeroKey = "0000000000";

// Lays out the 262 by 176 dialog, with a label and five two-digit edits for each of the four keys,
// 17 units apart. Ids are numbered row by row, so field k sits in row k / 5 and column k % 5.
DialogTemplate MakeWepTemplate() {
  DialogTemplate t{130, "Encryption Setting", {0, 0, 262, 176}, {}};
  auto add = [&t](DialogItem item) { t.items.push_back(std::move(item)); };
  add({-1, ItemKind::Static, "Encryption (WEP)", {8, 10, 64, 9}, style::noWrap});
  add({kModeList, ItemKind::ComboList, "", {76, 8, 70, 50}});
  add({kApply, ItemKind::BitmapButton, "Apply", {196, 4, 58, 32}});
  add({kPassphraseRadio, ItemKind::Radio, "Create with Passphrase", {8, 30, 110, 10}, style::group});
  add({kPassphraseLabel, ItemKind::Static, "Passphrase", {20, 46, 44, 9}, style::noWrap});
  add({kPassphraseField, ItemKind::Edit, "", {66, 44, 140, 13}, style::autoHScroll});
  add({kManualRadio, ItemKind::Radio, "Manual Entry", {8, 62, 110, 10}});
  for (int row = 0; row < 4; ++row) {
    const int y = 78 + row * 17;
    add({kFirstRowLabel + row,
         ItemKind::Static,
         "Key" + std::to_string(row + 1),
         {20, y + 2, 24, 9},
         style::noWrap});
    for (int col = 0; col < 5; ++col)
      add({CWepDlg::kFirstKeyField + row * 5 + col, ItemKind::Edit, "", {48 + col * 26, y, 22, 13}});
  }
  add({kKeyIdLabel, ItemKind::Static, "Default Key ID", {8, 152, 56, 9}, style::noWrap});
  add({kKeyIdList, ItemKind::ComboList, "", {66, 150, 30, 60}});
  add({kHelp, ItemKind::Button, "Help", {146, 154, 50, 14}});
  add({kClose, ItemKind::Button, "Close", {204, 154, 50, 14}});
  return t;
}

// Built on first use and kept for the rest of the program, so every CWepDlg shares this one
// template.
const DialogTemplate& WepTemplate() {
  static const DialogTemplate t = MakeWepTemplate();
  return t;
}

// The mode a list index stands for: "DISABLE", "64BITS", "128BITS".
int ModeOfIndex(int index) {
  // Any other index gives 0, which OnApply treats as no mode chosen and which no mode case in this
  // file matches.
  switch (index) {
    case 0:
      return kWepDisabled;
    case 1:
      return kWep64;
    case 2:
      return kWep128;
    default:
      return 0;
  }
}

// Writes two digits at offset at, first padding key with '0' when it is too short. For example,
// key "12" with at 4 is padded to "120000" and then gets the digits at positions 4 and 5. The
// caller always passes two characters.
void PutDigits(std::string& key, std::size_t at, const std::string& two) {
  if (key.size() < at + 2) key.resize(at + 2, '0');
  key[at] = two[0];
  key[at + 1] = two[1];
}

}  // namespace

CWepDlg::CWepDlg(Application& app, Form* parent, CAccessPoint* accessPoint)
    : Dialog(app, WepTemplate(), parent, "CWepDlg"), accessPoint_(accessPoint) {
  // With every field at "00", onInitDialog composes zero keys when the opener sets nothing else.
  keyFieldTexts.fill("00");
  // Each key field gets its own handler bound to its index k, which OnKeyField turns into a key
  // row and a digit offset.
  for (int k = 0; k < kKeyFields; ++k) onNotification(keyFieldId(k), [this, k](Notify) { OnKeyField(k); });
  onChange(kModeList, [this] { OnModeChanged(); });
  onCommand(kManualRadio, [this] { OnManualEntry(); });
  onCommand(kPassphraseRadio, [this] { OnPassphraseMethod(); });
  onChange(kPassphraseField, [this] { OnPassphraseChanged(); });
  onChange(kKeyIdList, [this] { OnKeyIdChanged(); });
  onCommand(kApply, [this] { OnApply(); });
  setHelpContext(kHelpContext);
  onCommand(kHelp, [this] { openHelp(); });
  onTimer = [this](int id) { OnTimer(id); };
}

// Pairs the twenty key edits with keyFieldTexts and the passphrase edit with passphrase for the
// base class's data exchange.
void CWepDlg::doDataExchange(DataExchange& dx) {
  for (int k = 0; k < kKeyFields; ++k) dx.text(keyFieldId(k), keyFieldTexts[static_cast<std::size_t>(k)]);
  dx.text(kPassphraseField, passphrase);
}

bool CWepDlg::onInitDialog() {
  // Stays set until setup ends, so that writes to the key edits during setup, such as the "**"
  // placeholder from setLayout, are not taken as user edits.
  editGuard_ = true;
  Dialog::onInitDialog();
  // Each key is the five field texts of its row joined together. With the default "00" fields,
  // every key is "0000000000".
  for (int row = 0; row < 4; ++row) {
    std::string key;
    for (int col = 0; col < 5; ++col) key += keyFieldTexts[static_cast<std::size_t>(row * 5 + col)];
    keys_[static_cast<std::size_t>(row)] = key;
  }

  auto& keyIds = item<ComboBox>(kKeyIdList);
  keyIds.clear();
  for (const char* id : {"1", "2", "3", "4"}) keyIds.addItem(id);
  // 0 means the first key; so does a number no list entry stands for.
  if (keyIdAsRead < 1 || keyIdAsRead > 4) keyIdAsRead = 1;
  keyIds.setItemIndex(keyIdAsRead - 1);
  appliedKeyId_ = keyIdAsRead;

  auto& modes = item<ComboBox>(kModeList);
  modes.clear();
  for (const char* m : {"DISABLE", "64BITS", "128BITS"}) modes.addItem(m);

  // Always starts in passphrase mode with Apply off and no pending changes.
  item<RadioButton>(kPassphraseRadio).setChecked(true);
  item<RadioButton>(kManualRadio).setChecked(false);
  enableApply(false);
  passphraseMethod_ = true;
  pending_ = 0;
  // Each edit holds two characters, which is one byte of a key.
  for (int k = 0; k < kKeyFields; ++k) item<Edit>(keyFieldId(k)).setMaxLength(2);

  // 128-bit WEP uses only key 1, so the key id list is disabled. A mode value not listed here
  // leaves the mode list without a selection.
  switch (currentMode) {
    case kWepDisabled:
      setLayout(Layout::Off, true);
      modes.setItemIndex(0);
      break;
    case kWep64:
      showRows3And4(true);
      setLayout(Layout::Passphrase, true);
      modes.setItemIndex(1);
      break;
    case kWep128:
      showRows3And4(false);
      setLayout(Layout::Passphrase, true);
      modes.setItemIndex(2);
      enableItem(kKeyIdList, false);
      enableItem(kKeyIdLabel, false);
      break;
    default:
      break;
  }
  // Only after all setup writes are done are the key edits handed back to the user.
  editGuard_ = false;
  PutBitmap(*this, kApply, 142);
  return true;
}

// Enables the control groups a layout needs. With fill, every key field also gets the "**"
// placeholder. ShowKeys and Show128BitKey change only field texts, not which controls are enabled.
void CWepDlg::setLayout(Layout layout, bool fill) {
  auto enableMethod = [this, fill](bool radios, bool phrase, bool labels, bool keyId, bool fields) {
    enableItem(kPassphraseRadio, radios);
    enableItem(kManualRadio, radios);
    enableItem(kPassphraseField, phrase);
    enableItem(kPassphraseLabel, phrase);
    for (int row = 0; row < 4; ++row) enableItem(kFirstRowLabel + row, labels);
    enableItem(kKeyIdLabel, keyId);
    enableItem(kKeyIdList, keyId);
    for (int k = 0; k < kKeyFields; ++k) {
      enableItem(keyFieldId(k), fields);
      if (fill) setItemText(keyFieldId(k), kPlaceholder);
    }
  };
  switch (layout) {
    case Layout::Off:
      enableMethod(false, false, false, false, false);
      break;
    case Layout::Passphrase:
      enableMethod(true, true, false, true, false);
      break;
    case Layout::Manual:
      enableMethod(true, false, true, true, true);
      break;
    case Layout::ShowKeys:
      for (int k = 0; k < kKeyFields; ++k) {
        // Each field shows its own two digits; setting one runs the key-field check, which
        // writes the same digits back.
        const std::string& key = keys_[static_cast<std::size_t>(k / 5)];
        // Field k shows digits 2*(k%5) and the next one of key k/5. For k = 7, that is key index 1
        // (the second row), digits 4 and 5. A key too short for that offset shows "00".
        const std::size_t at = static_cast<std::size_t>(k % 5) * 2;
        setItemText(keyFieldId(k), key.size() >= at + 2 ? key.substr(at, 2) : std::string("00"));
      }
      break;
    case Layout::Show128BitKey:
      // A 128-bit key has 26 digits. Its thirteen pairs, all taken from keys_[0], fill rows 1 and
      // 2 and the first three fields of row 3.
      for (int k = 0; k < 13; ++k) {
        const std::string key = keys_[0];
        const std::size_t at = static_cast<std::size_t>(k) * 2;
        setItemText(keyFieldId(k), key.size() >= at + 2 ? key.substr(at, 2) : std::string("00"));
      }
      break;
  }
}

// Hides or shows the controls whose ids fall in these two ranges. 64-bit mode shows them and
// 128-bit mode hides them.
void CWepDlg::showRows3And4(bool show) {
  for (int id = 1038; id <= 1044; ++id) showItem(id, show);
  for (int id = 1070; id <= 1072; ++id) showItem(id, show);
}

int CWepDlg::selectedMode() const {
  return ModeOfIndex(item<ComboBox>(kModeList).itemIndex());
}

// The list goes back to its first entry and is disabled, so Apply reads index 0 and sends key 1.
void CWepDlg::lockKeyIdToFirst() {
  item<ComboBox>(kKeyIdList).setItemIndex(0);
  enableItem(kKeyIdList, false);
  enableItem(kKeyIdLabel, false);
}

void CWepDlg::enableApply(bool e) {
  enableItem(kApply, e);
}

// Apply is switched off only once no pending bit is left. While other bits remain, it stays as it
// is.
void CWepDlg::clearFlag(unsigned flag) {
  pending_ &= ~flag;
  if (pending_ == 0) enableApply(false);
}

void CWepDlg::message(const std::string& text) {
  ShowFailure(*this, text);
}

void CWepDlg::OnKeyField(int k) {
  // Stops reentry, because setItemText below raises this handler again for the same field.
  if (editGuard_) return;
  editGuard_ = true;
  const int id = keyFieldId(k);
  std::string text = itemText(id);
  // An empty field, a lone "*" or the placeholder is left unchecked, and keys_ keeps its digits.
  if (text.empty() || text == "*" || text == kPlaceholder) {
    editGuard_ = false;
    return;
  }
  if (text.size() > 2) text.resize(2);
  bool invalid = false;
  for (char c : text) invalid = invalid || !IsHexDigit(c);
  // A single valid character is read as the low digit, so "a" becomes "0a".
  std::string digits = text.size() == 1 ? std::string("0") + text : text;
  if (invalid) {
    // A single bad character becomes "00". In two characters, each non-hex one becomes '0', so
    // "g5" becomes "05". The corrected text is written back while editGuard_ is still set, and
    // only then is the warning shown.
    std::string corrected = text.size() == 1 ? std::string("00") : text;
    for (char& c : corrected)
      if (!IsHexDigit(c)) c = '0';
    digits = corrected;
    setItemText(id, corrected);
    app().messageBox("Please enter 0-9 or a-f.", "WARNING", platform::MessageButtons::Ok,
                     platform::MessageIcon::Error);
  }
  // Only the first edit sets the flag and enables Apply.
  if (!(pending_ & kKeyEdited)) {
    pending_ |= kKeyEdited;
    enableApply(true);
  }
  // The field writes into row k / 5 at offset (k % 5) * 2. Field 12, for example, writes digits 4
  // and 5 of keys_[2].
  PutDigits(keys_[static_cast<std::size_t>(k / 5)], static_cast<std::size_t>(k % 5) * 2, digits);
  editGuard_ = false;
}

void CWepDlg::OnModeChanged() {
  const int newMode = selectedMode();
  const bool emptyPhrase = itemText(kPassphraseField).empty();
  if (newMode == kWepDisabled) {
    setLayout(Layout::Off, false);
  } else if (newMode == kWep64 || newMode == kWep128) {
    setLayout(passphraseMethod_ ? Layout::Passphrase : Layout::Manual, false);
    showRows3And4(newMode == kWep64);
    if (newMode == kWep128) lockKeyIdToFirst();
    // The steps run in order and the comparison with currentMode comes last. So when a mode
    // differs from the current one, Apply ends up enabled even if the passphrase is empty.
    if (passphraseMethod_ && emptyPhrase) enableApply(false);
  }
  // currentMode is the mode read at opening or last applied. Choosing it again clears the mode
  // bit, and Apply then goes off when nothing else is pending, or always when that mode is
  // disabled.
  if (newMode != currentMode) {
    enableApply(true);
    pending_ |= kModeChanged;
  } else {
    pending_ &= ~kModeChanged;
    if (pending_ == 0 || newMode == kWepDisabled) enableApply(false);
  }
}

void CWepDlg::OnManualEntry() {
  item<RadioButton>(kPassphraseRadio).setChecked(false);
  item<RadioButton>(kManualRadio).setChecked(true);
  // Enables Apply without setting a pending bit, so a later close does not prompt to save unless
  // some other change is pending.
  enableApply(true);
  passphraseMethod_ = false;
  setLayout(Layout::Manual, false);
  if (selectedMode() == kWep128) lockKeyIdToFirst();
}

void CWepDlg::OnPassphraseMethod() {
  // Apply is only turned off here, when the passphrase edit is empty. Otherwise its state is kept.
  if (itemText(kPassphraseField).empty()) enableApply(false);
  item<RadioButton>(kPassphraseRadio).setChecked(true);
  item<RadioButton>(kManualRadio).setChecked(false);
  passphraseMethod_ = true;
  setLayout(Layout::Passphrase, false);
  if (selectedMode() == kWep128) lockKeyIdToFirst();
}

void CWepDlg::OnPassphraseChanged() {
  const std::string text = itemText(kPassphraseField);
  // The edit is compared with passphrase, the value from the last data exchange, so typing that
  // value back clears the bit. An empty edit always disables Apply, even when other changes are
  // pending.
  if (!text.empty() && text != passphrase) {
    enableApply(true);
    pending_ |= kPassphraseChanged;
  } else {
    clearFlag(kPassphraseChanged);
  }
  if (text.empty()) enableApply(false);
}

void CWepDlg::OnKeyIdChanged() {
  // List index 0 stands for key 1.
  const int keyId = item<ComboBox>(kKeyIdList).itemIndex() + 1;
  if (keyId != appliedKeyId_) {
    enableApply(true);
    pending_ |= kKeyIdChanged;
  } else {
    clearFlag(kKeyIdChanged);
  }
}

void CWepDlg::OnApply() {
  const int mode = selectedMode();
  if (mode == 0) return;  // no mode chosen: nothing that could be written
  updateData(true);
  const int keyId = item<ComboBox>(kKeyIdList).itemIndex() + 1;
  // Both the applied id and the value kept for the opener follow the list's current selection.
  appliedKeyId_ = keyId;
  keyIdAsRead = keyId;
  bool wide = false;
  if (mode == kWepDisabled) {
    appliedMode_ = kWepDisabled;
    // Disabling sends four zero keys, whatever was typed.
    keys_.fill(kZeroKey);
  } else if (mode == kWep64) {
    appliedMode_ = kWep64;
  } else {
    wide = true;
    appliedMode_ = kWep128;
    currentMode = kWep128;
    // Without a passphrase, a 128-bit apply switches to manual entry and shows keys_ in the fields
    // again.
    if (passphrase.empty()) {
      passphraseMethod_ = false;
      setLayout(Layout::ShowKeys, false);
    }
    // With a passphrase, keys_[0] becomes the 26-digit derived key and is then spread over
    // thirteen fields. Manual entry instead joins rows 1 and 2 and part of row 3 into keys_[0].
    if (passphraseMethod_) {
      ApplyWep128Passphrase(passphrase, keys_);
      setLayout(Layout::Show128BitKey, false);
    } else {
      ComposeWep128KeyFromManualEntry(keys_);
    }
  }
  // 64-bit and disabled modes become current at once. A 64-bit passphrase replaces all four keys
  // before they are shown.
  if (!wide) {
    currentMode = appliedMode_;
    if (appliedMode_ == kWep64 && passphraseMethod_) GenerateWep64Keys(passphrase, keys_);
    if (appliedMode_ == kWep64) setLayout(Layout::ShowKeys, false);
  }

  // keys_ is sent as it stands: padded texts for keys 2 to 4 in 128-bit mode, and four zero keys
  // when disabled.
  ApPrivacySettings settings;
  settings.keys = keys_;
  settings.defaultKeyId = appliedKeyId_;
  settings.wepMode = appliedMode_;
  const bool written = accessPoint_->SetPrivacySettings(settings);
  // Pending changes are dropped whether or not the write worked.
  pending_ = 0;
  enableApply(false);
  if (!written) {
    message(wide ? "SET_WEP_FAIL" : "SET WEP FAIL");
  } else if (!accessPoint_->RestartAccessPoint()) {
    message("RESET FAIL");
  } else {
    // After a successful restart, OnTimer polls the access point, and the controls that could
    // start another change stay disabled until it answers.
    setTimer(kRestartTimer, kRestartPoll);
    tickCount_ = 0;
    for (int id : {kClose, kModeList, kPassphraseRadio, kManualRadio, kPassphraseField, kPassphraseLabel,
                   kKeyIdList, kKeyIdLabel})
      enableItem(id, false);
  }
  // Every key field then shows "**". OnKeyField ignores that text, so keys_ keeps the applied
  // keys.
  keyFieldTexts.fill(kPlaceholder);
  updateData(false);
}

void CWepDlg::OnTimer(int id) {
  if (id != kRestartTimer) return;
  // tickCount_ counts polls from 0. From the tenth poll on (count 9), the timer is killed, but
  // that poll still asks once more.
  if (tickCount_ > 8) killTimer(kRestartTimer);
  ApPrivacySettings scratch;
  // Any successful read counts as the access point being back. The settings read are not used.
  if (accessPoint_->GetPrivacySettings(scratch)) {
    killTimer(kRestartTimer);
    enableItem(kClose, true);
    enableItem(kModeList, true);
    // The key id controls come back only in 64-bit mode, which keeps 128-bit mode locked to key 1.
    if (currentMode == kWep64 || currentMode == kWep128) {
      for (int c : {kPassphraseRadio, kManualRadio, kPassphraseField, kPassphraseLabel}) enableItem(c, true);
    }
    if (currentMode == kWep64) {
      enableItem(kKeyIdList, true);
      enableItem(kKeyIdLabel, true);
    }
  } else if (tickCount_ == 9) {
    message("SET_WEP_FAIL");
    for (int c : {kClose, kModeList, kPassphraseRadio, kManualRadio, kPassphraseField, kPassphraseLabel,
                  kKeyIdList, kKeyIdLabel})
      enableItem(c, true);
  }
  ++tickCount_;
}

void CWepDlg::onCancel() {
  // Unapplied changes are offered for saving, and Yes runs the full apply, restart included.
  if (pending_ != 0) {
    const auto answer = app().messageBox("Do you want to save the change?", "SAVE CHANGE",
                                         platform::MessageButtons::YesNo, platform::MessageIcon::Question);
    if (answer == platform::MessageResult::Yes) OnApply();
  }
  // Maps the current mode to 0, 1 or 2 for the opener. Any other mode keeps the dialog open.
  switch (currentMode) {
    case kWepDisabled:
      closeResult_ = 0;
      break;
    case kWep64:
      closeResult_ = 1;
      break;
    case kWep128:
      closeResult_ = 2;
      break;
    default:
      return;  // no mode known: the dialog stays open
  }
  // Stops any restart poll that is still running before the dialog ends.
  killTimer(kRestartTimer);
  endDialog(platform::ui::modal::cancel);
}

int OpenWepDialog(Application& app, Form* parent, CAccessPoint* accessPoint) {
  ApPrivacySettings settings;
  if (!accessPoint->GetPrivacySettings(settings)) {
    app.messageBox("GET WEP FAIL", app.title(), platform::MessageButtons::Ok);
    return -1;
  }
  auto dlg = app.createForm<CWepDlg>(parent, accessPoint);
  // The dialog composes keys_ from these fields, so the keys start as zeros rather than as the
  // keys just read. Only the mode and the default key come from the access point.
  dlg->keyFieldTexts.fill("00");
  dlg->currentMode = settings.wepMode;
  dlg->keyIdAsRead = settings.defaultKeyId;
  dlg->doModal();
  return dlg->closeResult();
}

}  // namespace manager
