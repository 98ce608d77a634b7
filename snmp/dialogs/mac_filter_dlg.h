// CMacFilterDlg (dialog 153): the access point's table of authorised station addresses and the
// filter switch. Reads state and table on opening; addresses are added one by one or from a text
// file and deleted in the list; Save writes state and table and restarts the access point.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "snmp/access/access_point.h"
#include "snmp/dialogs/mac_text.h"

namespace manager {

class CMacFilterDlg : public platform::ui::Dialog {
 public:
  static constexpr int kHelpContext = 2002;
  // Rows a user may have in the list.
  static constexpr int kMaxRows = 64;
  // Entries the dialog reads from the access point or keeps from a file.
  static constexpr std::size_t kWorkTableSize = 2000;
  static constexpr const char* kFileFilter = "Text Files (*.txt)|*.txt;|All Files (*.*)|*.*||";

  CMacFilterDlg(platform::ui::Application& app, platform::ui::Form* parent, CAccessPoint* accessPoint);

  // Contents of the address field.
  std::string addressText;
  // Number of entries last read from the access point or a file, or about to be written.
  unsigned entryCount() const { return entryCount_; }

  bool onInitDialog() override;
  void doDataExchange(platform::ui::DataExchange& dx) override;
  void onOK() override;

 private:
  void readTableIntoList();
  void addRow(const std::string& address);
  bool listHolds(const std::string& address) const;
  std::vector<Mac> rowsAsTable() const;
  void setRows(const std::vector<Mac>& table);

  void OnAdd();
  void OnAddFromFile();
  void OnDelete();
  void OnDeleteAll();
  void OnFilteringChanged();
  void OnAddressChanged();
  void message(const std::string& text);

  CAccessPoint* accessPoint_;
  unsigned entryCount_ = 0;
  std::vector<Mac> workTable_;
};

}  // namespace manager
