// CWepDlg (dialog 130): WEP off, 64-bit or 128-bit, the default transmit key, and the four keys
// typed as hexadecimal digits or made from a passphrase. Apply writes the settings, restarts the
// access point and polls it on timer 101 every three seconds until it answers (ten polls at most).
#pragma once

#include <array>
#include <string>

#include "platform/ui/dialog.h"
#include "snmp/access/access_point.h"
#include "snmp/dialogs/wep_keys.h"

namespace manager {

class CWepDlg : public platform::ui::Dialog {
 public:
  static constexpr int kHelpContext = 2006;
  static constexpr int kRestartTimer = 101;
  static constexpr platform::Millis kRestartPoll = 3000;
  static constexpr int kKeyFields = 20;
  static constexpr int kFirstKeyField = 1025;

  // Pending-change flags.
  static constexpr unsigned kModeChanged = 1;
  static constexpr unsigned kPassphraseChanged = 2;
  static constexpr unsigned kKeyEdited = 4;
  static constexpr unsigned kKeyIdChanged = 8;

  enum class Layout { Off, Passphrase, Manual, ShowKeys, Show128BitKey };

  CWepDlg(platform::ui::Application& app, platform::ui::Form* parent, CAccessPoint* accessPoint);

  // Set by the opener before the dialog runs.
  std::array<std::string, kKeyFields> keyFieldTexts;
  int currentMode = 0;
  int keyIdAsRead = 0;
  std::string passphrase;

  // 0 when the dialog closed in mode 2 (disabled), 1 in mode 1 (64-bit), 2 in mode 3 (128-bit).
  int closeResult() const { return closeResult_; }
  unsigned pendingChanges() const { return pending_; }
  const WepKeyTexts& keyTexts() const { return keys_; }
  int tickCount() const { return tickCount_; }
  bool passphraseMethod() const { return passphraseMethod_; }

  bool onInitDialog() override;
  void doDataExchange(platform::ui::DataExchange& dx) override;
  void onCancel() override;

 private:
  static int keyFieldId(int k) { return kFirstKeyField + k; }
  void setLayout(Layout layout, bool fill);
  void showRows3And4(bool show);
  int selectedMode() const;
  void lockKeyIdToFirst();
  void clearFlag(unsigned flag);
  void enableApply(bool e);

  void OnKeyField(int k);
  void OnModeChanged();
  void OnManualEntry();
  void OnPassphraseMethod();
  void OnPassphraseChanged();
  void OnKeyIdChanged();
  void OnApply();
  void OnTimer(int id);
  void message(const std::string& text);

  CAccessPoint* accessPoint_;
  int tickCount_ = 0;
  bool passphraseMethod_ = true;
  unsigned pending_ = 0;
  WepKeyTexts keys_;
  int appliedKeyId_ = 0;
  int appliedMode_ = 0;
  bool editGuard_ = true;
  int closeResult_ = -1;
};

// What the configuration dialog's WEP button does: reads the privacy settings ("GET WEP FAIL"
// when that fails) and runs the dialog with them. Returns the dialog's close result, or -1 when
// it did not open.
int OpenWepDialog(platform::ui::Application& app, platform::ui::Form* parent, CAccessPoint* accessPoint);

}  // namespace manager
