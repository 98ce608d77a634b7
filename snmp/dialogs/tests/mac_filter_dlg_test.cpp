// CMacFilterDlg against a simulated access point: opening, ADD, files (good, bad and hostile),
// deleting, sorting, the filtering switch and Save.
#include "snmp/dialogs/mac_filter_dlg.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "snmp/dialogs/tests/dialog_fixture.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

namespace manager::test {
namespace {

using namespace platform::ui;
namespace fs = std::filesystem;

// Tests CMacFilterDlg against the simulated access point of DialogTest. table sets the device's
// MAC table and filter state before each dialog opens. run creates the dialog, registers a script
// that the responder runs once the dialog is modal, and returns the modal result. Inside scripts,
// rows reads the list as numbered addresses for comparison with numbered, and add types and clicks
// ADD. Messages a test expects are queued with expectFailure or on the responder beforehand, and
// the device settings are checked after the dialog has closed.
apsim::Mac mac(std::uint8_t last, std::uint8_t fifth = 0x3D) {
  return {0x00, 0x0A, 0x1B, 0x2C, fifth, last};
}
// FormatMac writes upper-case pairs joined by dashes, so text(1) is "00-0A-1B-2C-3D-01", the same
// address as a typed "000a1b2c3d01".
std::string text(std::uint8_t last, std::uint8_t fifth = 0x3D) {
  return FormatMac(mac(last, fifth));
}

class MacFilterDialog : public DialogTest {
 protected:
  fs::path file(const std::string& name, const std::string& contents) {
    const fs::path p = folder_ / name;
    kittest::writeFile(p, contents);
    return p;
  }
  // Filter 1 selects combo index 0 (ENABLE) and 2 selects index 1 (DISABLE).
  void table(std::vector<apsim::Mac> entries, int filter = 1) {
    device().macTable = std::move(entries);
    device().macFilter = filter;
  }
  // The script runs once the dialog is modal; every script here ends by closing it.
  int run(std::function<void(CMacFilterDlg&)> script) {
    auto dlg = app.createForm<CMacFilterDlg>(nullptr, ap.get());
    ui.responder().onModal("CMacFilterDlg", [&](Form&) { script(*dlg); });
    return dlg->doModal();
  }
  // Each row reads as its number and address, e.g. "1 00-0A-1B-2C-3D-03".
  static std::vector<std::string> rows(CMacFilterDlg& d) {
    const auto& list = d.item<ListView>(1000);
    std::vector<std::string> out;
    for (int r = 0; r < list.rowCount(); ++r) out.push_back(list.cell(r, 0) + " " + list.cell(r, 1));
    return out;
  }
  // {"a", "b"} becomes {"1 a", "2 b"}, the numbering the list is expected to show.
  static std::vector<std::string> numbered(const std::vector<std::string>& addresses) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < addresses.size(); ++i)
      out.push_back(std::to_string(i + 1) + " " + addresses[i]);
    return out;
  }
  static void add(CMacFilterDlg& d, const std::string& typed) {
    d.item<Edit>(1082).setText(typed);
    d.item<Button>(1081).click();
  }

  kittest::TempDir temp_{"mac-filter-test"};
  // Initialised after temp_ because it is declared after it.
  fs::path folder_ = temp_.path();
};

TEST_F(MacFilterDialog, OpeningReadsStateAndTable) {
  struct Case {
    int filter;
    bool listEnabled, edit, fromFile, deleteAll;
  } cases[] = {{1, true, true, true, true}, {2, false, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    table({mac(3), mac(1), mac(2)}, c.filter);
    run([&](CMacFilterDlg& d) {
      EXPECT_EQ(d.caption(), "MAC Address Filter");
      const auto& list = d.item<ListView>(1000);
      ASSERT_EQ(list.columnCount(), 2);
      EXPECT_EQ(list.column(0).header, "NO.");
      EXPECT_EQ(list.column(0).width, 35);
      EXPECT_EQ(list.column(1).header, "MAC Address");
      EXPECT_EQ(list.column(1).width, 130);
      EXPECT_TRUE(list.fullRowSelect());
      EXPECT_TRUE(list.multiSelect());
      EXPECT_EQ(rows(d), numbered({text(3), text(1), text(2)})) << "the table as the access point holds it";
      EXPECT_EQ(d.item<ComboBox>(1061).items(), (std::vector<std::string>{"ENABLE", "DISABLE"}));
      EXPECT_EQ(d.item<ComboBox>(1061).itemIndex(), c.filter - 1);
      EXPECT_EQ(list.enabled(), c.listEnabled);
      EXPECT_EQ(d.item(1082).enabled(), c.edit);
      EXPECT_EQ(d.item(1085).enabled(), c.fromFile);
      EXPECT_EQ(d.item(1084).enabled(), c.deleteAll);
      EXPECT_TRUE(d.item(1).enabled());
      // Add starts disabled while the field is empty, and Delete while no row is selected.
      EXPECT_FALSE(d.item(1081).enabled());
      EXPECT_FALSE(d.item(1083).enabled());
      // The Help button and F1 each record context 2002, so the two cases give four entries.
      d.item<Button>(3).click();
      EXPECT_TRUE(d.handleKey(d.focusedControl(), Key::F1, {}));
      d.item<Button>(2).click();
    });
  }
  EXPECT_EQ(ui.helpContexts(), (std::vector<int>(4, 2002)));
}

TEST_F(MacFilterDialog, AddTakesTwelveHexadecimalDigits) {
  table({mac(1)});
  run([&](CMacFilterDlg& d) {
    struct Case {
      const char* typed;
      bool addEnabled;
      std::vector<std::string> rowsAfter;
      const char* fieldAfter;
    } cases[] = {
        {"00a0b1c2d3e", false, numbered({text(1)}), "00a0b1c2d3e"},
        {"00a0b1c2d3e4", true, numbered({text(1), "00-A0-B1-C2-D3-E4"}), ""},
        {"00-A0-B1-C2-D3-E4", true, numbered({text(1), "00-A0-B1-C2-D3-E4"}), "00-A0-B1-C2-D3-E4"},
        {"00A0B1C2D3E4", true, numbered({text(1), "00-A0-B1-C2-D3-E4"}), ""},  // already listed
        {"000a1b2c3d01", true, numbered({text(1), "00-A0-B1-C2-D3-E4"}), ""},  // already listed
        {"0050f2000001trailing", true, numbered({text(1), "00-A0-B1-C2-D3-E4", "00-50-F2-00-00-01"}), ""},
    };
    // Eleven characters leave Add disabled. The dashed form enables Add but is refused and stays
    // in the field. An upper-case or already listed address clears the field without adding a row,
    // and from a longer text only the first twelve digits are taken.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      d.item<Edit>(1082).setText(c.typed);
      EXPECT_EQ(d.item(1081).enabled(), c.addEnabled);
      d.item<Button>(1081).click();
      EXPECT_EQ(rows(d), c.rowsAfter);
      EXPECT_EQ(d.itemText(1082), c.fieldAfter);
      // Only a refused address stays in the field, focused and selected.
      if (std::string(c.fieldAfter) == c.typed && c.addEnabled) {
        EXPECT_TRUE(d.item(1082).focused());
        EXPECT_EQ(d.item<Edit>(1082).selectedText(), c.typed) << "a bad address is selected";
      }
    }
    // None of these cases brings up a message box.
    EXPECT_TRUE(boxTexts().empty());
    d.item<Button>(2).click();
  });
}

TEST_F(MacFilterDialog, TheSixtyFourthRowIsTheLast) {
  std::vector<apsim::Mac> entries;
  // 63 rows, so one ADD reaches 64.
  for (int i = 0; i < 63; ++i) entries.push_back(mac(static_cast<std::uint8_t>(i)));
  table(entries);
  // One message for the second ADD and one for the file button.
  expectFailure("TABLE IS FULL");
  expectFailure("TABLE IS FULL");
  run([&](CMacFilterDlg& d) {
    add(d, "0050f2000001");
    EXPECT_EQ(d.item<ListView>(1000).rowCount(), 64);
    EXPECT_EQ(d.item<ListView>(1000).cell(63, 0), "64");
    add(d, "0050f2000002");
    d.item<Button>(1085).click();  // no file dialog: the list is full
    EXPECT_EQ(d.item<ListView>(1000).rowCount(), 64);
    d.item<Button>(2).click();
  });
  EXPECT_TRUE(ui.responder().fileDialogs().empty());
}

TEST_F(MacFilterDialog, AddFromFile) {
  std::vector<apsim::Mac> sixty;
  for (int i = 0; i < 60; ++i) sixty.push_back(mac(static_cast<std::uint8_t>(i), 0x10));
  std::string tenTokens;
  std::vector<std::string> sixtyTexts;
  for (const auto& m : sixty) sixtyTexts.push_back(FormatMac(m));
  // Two of the first four are listed already; the later six are never looked at.
  for (int i : {58, 200, 59, 201, 202, 203, 204, 205, 206, 207})
    tenTokens += "000a1b2c10" + [&] {
      char b[3];
      // The last byte as two lower-case hex digits, e.g. 200 gives "c8".
      std::snprintf(b, sizeof b, "%02x", i);
      return std::string(b);
    }() + "\n";
  // 64 - 60 leaves 4 rows of room, so only 58, 200, 59 and 201 are read; 58 and 59 are already
  // present, leaving 200 and 201, which sort after the sixty.
  auto withNew = sixtyTexts;
  withNew.push_back(text(200, 0x10));
  withNew.push_back(text(201, 0x10));

  const fs::path big = folder_ / "big.txt";
  {
    std::ofstream out(big);
    // 90000 lines of 13 bytes, about 1.17 MB, which the dialog reports as a file it cannot open.
    for (int i = 0; i < 90000; ++i) out << "000a1b2c3d4e\n";
  }
  // A directory named like a text file, so the chosen path exists but cannot be read as a file.
  fs::create_directories(folder_ / "folder.txt");

  struct Case {
    const char* what;
    std::vector<apsim::Mac> before;
    std::optional<std::string> chosen;  // nothing: the user cancels
    const char* message;                // nullptr: none; a trailing "+" means "+ the path"
    std::vector<std::string> after;
  } cases[] = {
      {"a good file is added and the list sorted",
       {mac(5)},
       file("good.txt", "000a1b2c3d03\r\n000A1B2C3D01\t000a1b2c3d07 "),
       nullptr,
       numbered({text(1), text(3), text(5), text(7)})},
      {"a token of 11 characters spoils the file",
       {mac(5)},
       file("short.txt", "000a1b2c3d03 000a1b2c3d01 000a1b2c3d0\n"),
       "INVALID LENGTH",
       numbered({text(5)})},
      {"a token of 13 characters spoils the file",
       {mac(5)},
       file("long.txt", "000a1b2c3d033\n"),
       "INVALID LENGTH",
       numbered({text(5)})},
      {"junk bytes",
       {mac(5)},
       file("junk.txt", std::string("\x01\xff\x7f\x80zzzzzzz\x1b", 12) + "\n"),
       "INVALID MAC ADDRESS",
       numbered({text(5)})},
      {"binary zeros",
       {mac(5)},
       file("zeros.txt", std::string(12, '\0')),
       "INVALID MAC ADDRESS",
       numbered({text(5)})},
      {"an empty file adds nothing", {mac(5)}, file("empty.txt", ""), nullptr, numbered({text(5)})},
      {"duplicates are added once",
       {mac(5)},
       file("dups.txt", "000a1b2c3d05 000a1b2c3d06 000A1B2C3D06"),
       nullptr,
       numbered({text(5), text(6)})},
      {"only the room left is considered", sixty, file("ten.txt", tenTokens), nullptr, numbered(withNew)},
      {"a folder", {mac(5)}, (folder_ / "folder.txt").string(), "CAN NOT OPEN FILES+", numbered({text(5)})},
      {"a file that is not there",
       {mac(5)},
       (folder_ / "gone.txt").string(),
       "CAN NOT OPEN FILES+",
       numbered({text(5)})},
      {"a file larger than the reader takes",
       {mac(5)},
       big.string(),
       "CAN NOT OPEN FILES+",
       numbered({text(5)})},
      {"cancelling still sorts", {mac(9), mac(2)}, std::nullopt, nullptr, numbered({text(2), text(9)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    table(c.before);
    if (c.message) {
      std::string m = c.message;
      // The path chosen in the file dialog completes the expected text.
      if (m.back() == '+') m = m.substr(0, m.size() - 1) + *c.chosen;
      expectFailure(m);
    }
    ui.responder().answerFileDialog(c.chosen);
    run([&](CMacFilterDlg& d) {
      d.item<Button>(1085).click();
      EXPECT_EQ(rows(d), c.after);
      // Delete stays disabled after adding from a file.
      EXPECT_FALSE(d.item(1083).enabled());
      d.item<Button>(2).click();
    });
    // Every expected message and answer must have been used; clearing keeps one case's leftovers
    // out of the next.
    EXPECT_EQ(ui.responder().unmet(), std::vector<std::string>{});
    ui.responder().clear();
  }
  // The last case's table was sorted in the list but never saved.
  EXPECT_EQ(device().macTable.size(), 2u) << "Cancel writes nothing";
}

TEST_F(MacFilterDialog, TheFileDialogAsksForAnExistingTextFile) {
  table({});
  const fs::path good = file("a.txt", "0050f2000002 0050f2000001");
  ui.responder().answerFileDialog(good.string());
  // Two answers are queued, one for each of the two clicks.
  ui.responder().answerFileDialog(good.string());
  run([&](CMacFilterDlg& d) {
    d.item<Button>(1085).click();
    d.item<Button>(1085).click();  // the same file again adds nothing
    // Sorted, though the file lists 02 first.
    EXPECT_EQ(rows(d), numbered({"00-50-F2-00-00-01", "00-50-F2-00-00-02"}));
    EXPECT_TRUE(d.item(1084).enabled());
    d.item<Button>(2).click();
  });
  ASSERT_EQ(ui.responder().fileDialogs().size(), 2u);
  const FileOpenRequest& r = ui.responder().fileDialogs().front();
  EXPECT_EQ(r.filter, "Text Files (*.txt)|*.txt;|All Files (*.*)|*.*||");
  EXPECT_EQ(r.defaultExtension, "txt");
  EXPECT_TRUE(r.fileMustExist);
  EXPECT_TRUE(r.pathMustExist);
}

TEST_F(MacFilterDialog, AControlCharacterInThePathIsShownEscaped) {
  table({});
  const fs::path odd = folder_ / "a\nb\x1b.txt";
  // A directory, so opening fails and the path appears in the message.
  fs::create_directories(odd);
  // Control characters in the message become \x escapes with two upper-case hex digits: newline as
  // \x0A and escape as \x1B.
  expectFailure("CAN NOT OPEN FILES" + (folder_ / "a\\x0Ab\\x1B.txt").string());
  ui.responder().answerFileDialog(odd.string());
  run([&](CMacFilterDlg& d) {
    d.item<Button>(1085).click();
    d.item<Button>(2).click();
  });
}

TEST_F(MacFilterDialog, DeleteRenumbersAndAddedRowsStayUnsorted) {
  table({mac(1), mac(2), mac(3), mac(4), mac(5)});
  run([&](CMacFilterDlg& d) {
    auto& list = d.item<ListView>(1000);
    add(d, "000a1b2c3d00");
    EXPECT_EQ(list.cell(5, 1), text(0)) << "ADD appends without sorting";
    list.clickRow(1);
    EXPECT_TRUE(d.item(1083).enabled()) << "a click on the list enables Delete";
    // Ctrl adds row 3 to the selection of row 1, so Delete removes text(2) and text(4) and the
    // remaining rows are renumbered 1 to 4.
    list.clickRow(3, ShiftState{.ctrl = true});
    d.item<Button>(1083).click();
    EXPECT_EQ(rows(d), numbered({text(1), text(3), text(5), text(0)}));
    EXPECT_FALSE(d.item(1083).enabled());
    list.clickRow(0);
    d.item(1082).setFocus();
    EXPECT_FALSE(d.item(1083).enabled()) << "focus in the address field disables Delete";
    // Delete-all empties the list and then disables itself.
    d.item<Button>(1084).click();
    EXPECT_TRUE(rows(d).empty());
    EXPECT_FALSE(d.item(1084).enabled());
    d.item<Button>(2).click();
  });
}

TEST_F(MacFilterDialog, SwitchingFilteringOffAndOnDiscardsRowsNotSaved) {
  table({mac(1)});
  run([&](CMacFilterDlg& d) {
    add(d, "000a1b2c3d02");
    // Index 1 is DISABLE.
    d.item<ComboBox>(1061).select(1);
    EXPECT_FALSE(d.item(1000).enabled());
    EXPECT_FALSE(d.item(1085).enabled());
    // The access point object's state follows the combo box while the dialog is still open.
    EXPECT_EQ(ap->MacFilterState, 2);
    d.item<ComboBox>(1061).select(0);
    EXPECT_TRUE(d.item(1000).enabled());
    EXPECT_EQ(ap->MacFilterState, 1);
    // Enabling again shows only what the access point holds, so the unsaved 02 row is gone.
    EXPECT_EQ(rows(d), numbered({text(1)}));
    d.item<Button>(2).click();
  });
}

TEST_F(MacFilterDialog, SaveWritesStateAndTableAndRestarts) {
  struct Case {
    const char* what;
    std::vector<apsim::Mac> before;
    int filterBefore;
    std::function<void(CMacFilterDlg&)> edit;
    std::optional<platform::MessageResult> emptyAnswer;  // the question about an empty list
    int result;
    int filterAfter;
    std::vector<apsim::Mac> tableAfter;
    bool restarted;
  } cases[] = {
      {"rows in list order",
       {mac(1)},
       1,
       [](CMacFilterDlg& d) {
         add(d, "000a1b2c3d09");
         add(d, "000a1b2c3d04");
       },
       std::nullopt,
       modal::ok,
       1,
       {mac(1), mac(9), mac(4)},
       true},
      {"filtering switched on",
       {mac(1)},
       2,
       [](CMacFilterDlg& d) { d.item<ComboBox>(1061).select(0); },
       std::nullopt,
       modal::ok,
       1,
       {mac(1)},
       true},
      {"filtering switched off leaves the table",
       {mac(1), mac(2)},
       1,
       [](CMacFilterDlg& d) {
         d.item<Button>(1084).click();
         d.item<ComboBox>(1061).select(1);
       },
       std::nullopt,
       modal::ok,
       2,
       {mac(1), mac(2)},
       true},
      {"an empty list, Yes clears the table",
       {mac(1)},
       1,
       [](CMacFilterDlg& d) { d.item<Button>(1084).click(); },
       platform::MessageResult::Yes,
       modal::ok,
       1,
       {},
       true},
      {"an empty list, No keeps the dialog open",
       {mac(1)},
       2,
       [](CMacFilterDlg& d) {
         d.item<ComboBox>(1061).select(0);
         d.item<Button>(1084).click();
       },
       platform::MessageResult::No,
       modal::cancel,
       1,
       {mac(1)},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset so that the writes of one case do not carry into the next.
    device() = apsim::fleetMemberSettings(0, "pw");
    table(c.before, c.filterBefore);
    const int before = restarts();
    // Only the cases with an empty list expect the question, answered as the case says.
    if (c.emptyAnswer)
      ui.responder().expectMessage({.text =
                                        "There is no filtering address be set.\n It will cause no wireless "
                                        "station is able to associate with AP.\nDo you want save it?",
                                    .caption = "snmp",
                                    .icon = platform::MessageIcon::Question,
                                    .buttons = platform::MessageButtons::YesNo,
                                    .answer = *c.emptyAnswer,
                                    .exactText = true});
    const int result = run([&](CMacFilterDlg& d) {
      c.edit(d);
      d.item<Button>(1).click();
      // When OK leaves the dialog open, as after No, Cancel closes it.
      if (d.modalResult() == modal::none) d.item<Button>(2).click();
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(device().macFilter, c.filterAfter);
    EXPECT_EQ(device().macTable, c.tableAfter);
    // A save that goes through counts one restart; a dialog kept open counts none.
    EXPECT_EQ(restarts() - before, c.restarted ? 1 : 0);
    EXPECT_EQ(ui.responder().unmet(), std::vector<std::string>{});
    clock.advance(3000);
  }
}

TEST_F(MacFilterDialog, AnAccessPointThatStopsAnsweringKeepsTheDialogOpen) {
  table({mac(1)});
  expectFailure("CONNECT AP FAIL");
  const int result = run([&](CMacFilterDlg& d) {
    add(d, "000a1b2c3d02");
    // The agent stops replying before OK is clicked.
    silence();
    d.item<Button>(1).click();
    EXPECT_EQ(d.modalResult(), modal::none);
    EXPECT_EQ(rows(d), numbered({text(1), text(2)})) << "nothing the user did is lost";
    d.item<Button>(2).click();
  });
  EXPECT_EQ(result, modal::cancel);
  EXPECT_EQ(device().macTable, std::vector<apsim::Mac>{mac(1)});
}

TEST_F(MacFilterDialog, EveryEntryWriteIsTriedWhenSomeFail) {
  table({mac(1), mac(2)});
  ui.responder().alwaysAnswer({.text = "Unexpected Error"});
  // Two entries and two failure messages: each entry write is attempted, and the dialog still ends
  // with ok and one restart.
  expectFailure("DLELET MAC FAIL");
  expectFailure("DLELET MAC FAIL");
  EXPECT_EQ(run([this](CMacFilterDlg& d) {
              refuse("AuthorizedMac");
              d.item<Button>(1).click();
            }),
            modal::ok);
  EXPECT_EQ(restarts(), 1);
}

TEST_F(MacFilterDialog, ATableReadThatFailsLeavesTheListEmpty) {
  table({mac(1), mac(2)});
  run([&](CMacFilterDlg& d) {
    // With the agent silent, switching the filter off leaves the list with no rows.
    silence();
    d.item<ComboBox>(1061).select(1);
    EXPECT_TRUE(rows(d).empty());
    d.item<Button>(2).click();
  });
}

}  // namespace
}  // namespace manager::test
