// The scanning window shown while Find AP listens: a yellow popup with the scanning banner that
// closes itself four seconds after it opened. Run modally it ends its modal loop; shown without
// one it hides itself; either way `onClosed` runs then.
#pragma once

#include <functional>

#include "platform/ui/dialog.h"

namespace manager {

inline constexpr int IDD_SPLASH = 139;
inline constexpr int IDB_SCANNING = 151;
inline constexpr int IDC_SPLASH_PICTURE = 1056;

class CSplashWnd : public platform::ui::Dialog {
 public:
  static constexpr int kCloseTimer = 111;
  static constexpr platform::Millis kShowMillis = 4000;
  // Red 255, green 255, blue 0.
  static constexpr platform::ui::Color kYellow{255, 255, 0};

  CSplashWnd(platform::ui::Application& app, platform::ui::Form* parent);
  bool onInitDialog() override;

  std::function<void()> onClosed;

 private:
  void OnTimer(int id);
};

}  // namespace manager
