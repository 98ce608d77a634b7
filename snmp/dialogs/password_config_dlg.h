// CPasswordConfigDlg (dialog 131): a new access-point password typed twice. It ends with OK only
// when both entries are equal and not empty; the opener writes the password.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

namespace manager {

class CPasswordConfigDlg : public platform::ui::Dialog {
 public:
  static constexpr int kHelpContext = 2003;

  CPasswordConfigDlg(platform::ui::Application& app, platform::ui::Form* parent);

  std::string newPassword;
  std::string confirmedPassword;

  void doDataExchange(platform::ui::DataExchange& dx) override;
  void onOK() override;
};

}  // namespace manager
