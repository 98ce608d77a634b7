// The About box of the manager: its icon, name and version.
#pragma once

#include "platform/ui/dialog.h"

namespace manager {

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDC_ABOUT_ICON = 1057;

class CAboutDlg : public platform::ui::Dialog {
 public:
  CAboutDlg(platform::ui::Application& app, platform::ui::Form* parent);
  bool onInitDialog() override;
};

}  // namespace manager
