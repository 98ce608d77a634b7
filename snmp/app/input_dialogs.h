// The two small questions of Connect AP: the address of an access point that is not listed, and
// the password of the access point to connect to.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

namespace manager {

inline constexpr int IDD_INPUT_IP = 133;
inline constexpr int IDC_IPADDRESS = 1055;
inline constexpr int IDD_INPUT_PASSWORD = 132;
inline constexpr int IDC_PASSWORD = 1054;

class CInputIpDlg : public platform::ui::Dialog {
 public:
  CInputIpDlg(platform::ui::Application& app, platform::ui::Form* parent);
  bool onInitDialog() override;
  void doDataExchange(platform::ui::DataExchange& dx) override;

  // "a.b.c.d" of the four fields (a blank field counts as 0), taken when OK is pressed.
  std::string address;
};

class CInputPasswordDlg : public platform::ui::Dialog {
 public:
  CInputPasswordDlg(platform::ui::Application& app, platform::ui::Form* parent);
  void doDataExchange(platform::ui::DataExchange& dx) override;

  // The text as typed; it may be empty.
  std::string password;
};

}  // namespace manager
