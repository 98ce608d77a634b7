// The destination folder and the program group: the default folder and a previous installation,
// the checks of both fields with their exact messages, the group list from the programs folder
// and from the program-group service, and the folder dialog.
#include <gtest/gtest.h>

#include "setup/Setup/ttrailer.h"
#include "setup/wizard/folder_checks.h"
#include "setup/wizard/program_groups.h"
#include "setup/wizard/tests/wizard_fixture.h"

using namespace platform;
using namespace platform::ui;
using namespace setup;
using namespace setup::testing;

namespace {

// Uninstall key under HKLM for script name DemoProduct, where the Previous tests plant an
// UninstallString.
const char* const kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoProduct";
// Key of the shell folder values ProgramsFolder reads; under HKU it is prefixed with .Default.
const char* const kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// One input for a field check, with the cleaned text and the complete message text expected back.
struct FieldCase {
  const char* input;
  const char* text;     // written back into the field
  const char* message;  // empty: passes
};

const char* const kBadFolder = "m2\r? * | \" < >\rm3";
const char* const kBadDrive = "m4\rm3";

const FieldCase kFolderCases[] = {
    {"  C:\\Programs\\ \t", "C:\\Programs", ""},
    {"c:\\demo", "c:\\demo", ""},
    {"C:\\", "C:", ""},
    {"C:\\a\\\\", "C:\\a\\", ""},
    {"", "", ""},
    {"   ", "", ""},
    {"C:\\a*b", "C:\\a*b", kBadFolder},
    {"C:\\a?b", "C:\\a?b", kBadFolder},
    {"C:\\a|b", "C:\\a|b", kBadFolder},
    {"C:\\\"x\"", "C:\\\"x\"", kBadFolder},
    {"C:\\<x>", "C:\\<x>", kBadFolder},
    {"Q:\\nowhere", "Q:\\nowhere", kBadDrive},
    {"\\\\server\\share\\x", "\\\\server\\share\\x", kBadDrive},
    {"1:\\x", "1:\\x", kBadDrive},
    {"Q:\\a*b", "Q:\\a*b", kBadFolder},  // the characters are checked first
};

struct FolderField : WizardFixture, ::testing::WithParamInterface<FieldCase> {};

TEST_P(FolderField, IsCleanedAndChecked) {
  const FieldCase& c = GetParam();
  startUp(ScriptText({"[software]"}));
  // The cleaned text comes back even when the check refuses it; on success the message is absent.
  const FieldCheck r = CheckFolderText(context, c.input);
  EXPECT_EQ(r.text, c.text);
  EXPECT_EQ(r.message.value_or(""), c.message);
}

INSTANTIATE_TEST_SUITE_P(Folder, FolderField, ::testing::ValuesIn(kFolderCases));

const char* const kBadGroup = "m6\r( ) ? : \" < >\rm3";

// Group input is trimmed of CR and LF too, and empty or blank input takes the script's
// name_display, Demo Product. Backslash, asterisk and bar pass; parentheses, question mark, colon,
// quotes and angle brackets are refused, with the text kept as typed.
const FieldCase kGroupCases[] = {
    {"  Demo Tools \r\n", "Demo Tools", ""},
    {"", "Demo Product", ""},
    {" \t ", "Demo Product", ""},
    {"Tools\\Sub*|", "Tools\\Sub*|", ""},  // backslash, asterisk and bar are allowed
    {"Tools (old)", "Tools (old)", kBadGroup},
    {"Tools)", "Tools)", kBadGroup},
    {"Tools?", "Tools?", kBadGroup},
    {"C:Tools", "C:Tools", kBadGroup},
    {"\"Tools\"", "\"Tools\"", kBadGroup},
    {"<Tools>", "<Tools>", kBadGroup},
};

struct GroupField : WizardFixture, ::testing::WithParamInterface<FieldCase> {};

TEST_P(GroupField, IsCleanedAndChecked) {
  const FieldCase& c = GetParam();
  startUp(ScriptText({"[software]", "name_display=Demo Product"}));
  const FieldCheck r = CheckGroupText(context, c.input);
  EXPECT_EQ(r.text, c.text);
  EXPECT_EQ(r.message.value_or(""), c.message);
}

INSTANTIATE_TEST_SUITE_P(Group, GroupField, ::testing::ValuesIn(kGroupCases));

// One start-up against a previous installation: the planted uninstall entry and log, the
// [vercheck] lines, the answer given to every box, and the expected boxes, install folder and
// whether setup ends.
struct PreviousCase {
  const char* name;
  const char* uninstallString;  // nullptr: no uninstall entry
  const char* log;              // nullptr: no log file
  std::vector<std::string> vercheck;
  MessageResult answer;
  std::vector<std::string> boxes;
  const char* installDir;
  bool ends;
};

// The log sits beside the uninstall program in C:\Old Demo\setup; a bare uninst.exe names no
// folder, so no log is found for it.
const char* const kOldLog = "[info]\r\nversion=2\r\ndir=C:\\Old Demo\r\n";

// v is set against the log's version 2. With v=5 the installed copy is older and its dir replaces
// ours unless t=0; with v=1 it is newer, a box appears, and its dir is still taken. m=1 offers
// removal only when the installed copy is older, and Yes ends setup. Equal versions, here both
// unset in the last row, offer nothing.
const PreviousCase kPrevious[] = {
    {"NoUninstallEntry", nullptr, nullptr, {"v=5", "m=1"}, MessageResult::Ok, {}, "C:\\Demo", false},
    {"EntryWithoutLog",
     "C:\\Old Demo\\setup\\uninst.exe",
     nullptr,
     {"v=5"},
     MessageResult::Ok,
     {},
     "C:\\Demo",
     false},
    {"EntryWithoutFolder", "uninst.exe", kOldLog, {"v=5"}, MessageResult::Ok, {}, "C:\\Demo", false},
    {"OlderInstalledTakesItsFolder",
     "C:\\Old Demo\\setup\\uninst.exe",
     kOldLog,
     {"v=5"},
     MessageResult::Ok,
     {},
     "C:\\Old Demo",
     false},
    {"OlderInstalledKeepsOursWithoutT",
     "C:\\Old Demo\\setup\\uninst.exe",
     kOldLog,
     {"v=5", "t=0"},
     MessageResult::Ok,
     {},
     "C:\\Demo",
     false},
    {"NewerInstalledSaysSoAndGoesOn",
     "C:\\Old Demo\\setup\\uninst.exe",
     kOldLog,
     {"v=1"},
     MessageResult::Ok,
     {"m28"},
     "C:\\Old Demo",
     false},
    {"NewerInstalledNeverOffersRemoval",
     "C:\\Old Demo\\setup\\uninst.exe",
     kOldLog,
     {"v=1", "m=1"},
     MessageResult::Ok,
     {"m28"},
     "C:\\Old Demo",
     false},
    {"OlderWithOfferAnsweredNo",
     "C:\\Old Demo\\setup\\uninst.exe",
     kOldLog,
     {"v=5", "m=1"},
     MessageResult::No,
     {"m11"},
     "C:\\Old Demo",
     false},
    {"OlderWithOfferAnsweredYesEnds",
     "C:\\Old Demo\\setup\\uninst.exe",
     kOldLog,
     {"v=5", "m=1"},
     MessageResult::Yes,
     {"m11"},
     "C:\\Old Demo",
     true},
    {"SameVersionOffersNothing",
     "C:\\Old Demo\\setup\\uninst.exe",
     kOldLog,
     {"v=2", "m=1"},
     MessageResult::Ok,
     {},
     "C:\\Old Demo",
     false},
    {"LogWithoutDirKeepsOurs",
     "C:\\Old Demo\\setup\\uninst.exe",
     "[info]\r\nversion=2\r\n",
     {"v=5"},
     MessageResult::Ok,
     {},
     "C:\\Demo",
     false},
    {"VersionsDefaultToMinusOne",
     "C:\\Old Demo\\setup\\uninst.exe",
     "[info]\r\ndir=C:\\X\r\n",
     {"m=1"},
     MessageResult::Ok,
     {},
     "C:\\X",
     false},
};

struct Previous : WizardFixture, ::testing::WithParamInterface<PreviousCase> {};

TEST_P(Previous, InstallationIsFoundAndHandled) {
  const PreviousCase& c = GetParam();
  if (c.uninstallString) {
    ASSERT_TRUE(system->registry().writeString(RootKey::LocalMachine, kUninstallKey, "UninstallString",
                                               c.uninstallString));
  }
  if (c.log) writeWin("C:\\Old Demo\\setup\\uninst.log", c.log);
  std::vector<std::string> lines = {"[software]", "name=DemoProduct", "dir=C:\\Demo", "[vercheck]"};
  lines.insert(lines.end(), c.vercheck.begin(), c.vercheck.end());
  // Every box gets this one answer; only the removal offer asks Yes or No.
  ui.responder().alwaysAnswer({.answer = c.answer});
  bool ended = false;
  // Ending setup surfaces as SetupExit thrown out of startUp, with code 0 after the removal offer
  // is accepted.
  try {
    startUp(ScriptText(lines));
  } catch (const SetupExit& e) {
    ended = true;
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(ended, c.ends);
  EXPECT_EQ(boxTexts(), c.boxes);
  for (const auto& m : ui.responder().shown()) {
    EXPECT_EQ(m.caption, "Setup");
    // The removal offer is a Yes/No question; every other box is a plain Ok box, and all are
    // captioned Setup.
    EXPECT_EQ(m.icon, m.text == "m11" ? MessageIcon::Question : MessageIcon::None);
    EXPECT_EQ(m.buttons, m.text == "m11" ? MessageButtons::YesNo : MessageButtons::Ok);
  }
  EXPECT_EQ(context.state.installDir, c.installDir);
  // started records the programs launched: the uninstall string when setup ended, nothing
  // otherwise.
  EXPECT_EQ(started, c.ends ? std::vector<std::string>{c.uninstallString} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Folder, Previous, ::testing::ValuesIn(kPrevious),
                         [](const auto& param) { return std::string(param.param.name); });

// Padding of kMaxPreviousLogBytes on top of the real lines makes the log too large to read, so
// neither version 9 nor C:\Old is used: the folder stays C:\Demo and no box appears, although v=1
// would otherwise report a newer installation.
TEST_F(WizardFixture, OversizedPreviousLogIsNotRead) {
  ASSERT_TRUE(system->registry().writeString(RootKey::LocalMachine, kUninstallKey, "UninstallString",
                                             "C:\\Old\\uninst.exe"));
  writeWin("C:\\Old\\uninst.log",
           "[info]\r\nversion=9\r\ndir=C:\\Old\r\n" + std::string(kMaxPreviousLogBytes, 'x'));
  startUp(ScriptText({"[software]", "name=DemoProduct", "dir=C:\\Demo", "[vercheck]", "v=1"}));
  EXPECT_EQ(context.state.installDir, "C:\\Demo");
  EXPECT_TRUE(ui.responder().shown().empty());
}

// Each deletion uncovers the next source: HKLM Common Programs, then HKU .Default Programs, then
// HKCU Programs, and with none left the never-existing vtu_~nix. Every folder found gains a
// trailing backslash.
TEST_F(WizardFixture, ProgramsFolderFollowsTheRegistryOrder) {
  startUp(ScriptText({"[software]"}));
  Registry& reg = system->registry();
  const std::string common =
      reg.readString(RootKey::LocalMachine, kShellFolders, "Common Programs").value_or("");
  ASSERT_FALSE(common.empty()) << "the template of a modern NT has common shell folders";
  EXPECT_EQ(ProgramsFolder(context), common + "\\");
  reg.deleteValue(RootKey::LocalMachine, kShellFolders, "Common Programs");
  reg.writeString(RootKey::Users, std::string(".Default\\") + kShellFolders, "Programs",
                  "C:\\Default Programs");
  EXPECT_EQ(ProgramsFolder(context), "C:\\Default Programs\\");
  reg.deleteValue(RootKey::Users, std::string(".Default\\") + kShellFolders, "Programs");
  const std::string user = reg.readString(RootKey::CurrentUser, kShellFolders, "Programs").value_or("");
  ASSERT_FALSE(user.empty());
  EXPECT_EQ(ProgramsFolder(context), user + "\\");
  reg.deleteValue(RootKey::CurrentUser, kShellFolders, "Programs");
  EXPECT_EQ(ProgramsFolder(context), "vtu_~nix");
}

TEST_F(WizardFixture, GroupListFromTheProgramsFolderFirst) {
  const std::string programs = ProgramsFolder(context);
  // The group list is read from the folder only when one exists, so the template must provide it.
  ASSERT_NE(programs, "vtu_~nix");
  // Folders whose names hold .lnk or .pif, in either case as Games.PIF shows, are left out;
  // Readme.lnk below is a file and is left out as well.
  for (const char* dir : {"Zeta Tools", "accessories", "Old.lnk folder", "Games.PIF"}) {
    auto host = system->fs().toHost(programs + dir);
    ASSERT_TRUE(host);
    std::filesystem::create_directories(*host);
  }
  writeWin(programs + "Readme.lnk", "not a folder");
  bool asked = false;
  // A group service that records whether it was asked.
  groupService = [&] {
    asked = true;
    return std::vector<std::string>{"From Service"};
  };
  start(ScriptText({"[software]"}));
  EXPECT_FALSE(asked) << "the service is asked only when the folder is missing";
  std::vector<std::string> items = wizard->lstprggrp.items();
  // The template's own groups (Startup and whatever it holds) are there too; ours in sorted order.
  auto at = [&](const std::string& s) { return std::find(items.begin(), items.end(), s) - items.begin(); };
  // at gives items.size() for a name that is not listed.
  ASSERT_LT(at("accessories"), static_cast<long>(items.size()));
  ASSERT_LT(at("Zeta Tools"), static_cast<long>(items.size()));
  // accessories comes before Zeta Tools although 'a' follows 'Z' in ASCII, so the list's sorting
  // ignores case.
  EXPECT_LT(at("accessories"), at("Zeta Tools"));
  // Also absent: the service's answer and the . and .. entries of the folder listing.
  for (const char* absent : {"Old.lnk folder", "Games.PIF", "Readme.lnk", "From Service", ".", ".."})
    EXPECT_EQ(at(absent), static_cast<long>(items.size())) << absent;
  // Next is clicked until the group page, 6, shows, at most eight times, so a page that blocks
  // navigation fails the assert instead of looping.
  for (int i = 0; i < 8 && visiblePage() != 6; ++i) wizard->Btn_weiter.click();
  ASSERT_EQ(visiblePage(), 6);
  // Clicking a list entry copies its name into the group field.
  wizard->lstprggrp.clickItem(static_cast<int>(at("Zeta Tools")));
  EXPECT_EQ(wizard->Edt_prggroup.text(), "Zeta Tools");
}

// Deletes the two values the template sets, so ProgramsFolder finds no folder and the group list
// must come from the service.
void removeProgramsFolders(Registry& reg) {
  reg.deleteValue(RootKey::LocalMachine, kShellFolders, "Common Programs");
  reg.deleteValue(RootKey::CurrentUser, kShellFolders, "Programs");
}

TEST_F(WizardFixture, GroupListFromTheServiceWhenTheFolderIsMissing) {
  removeProgramsFolders(system->registry());
  groupService = [] { return std::vector<std::string>{"Main", "Accessories", "Games"}; };
  start(ScriptText({"[software]", "prggrp=Demo"}));
  // The service's names arrive unsorted and are shown sorted; the field keeps the script's prggrp
  // default.
  EXPECT_EQ(wizard->lstprggrp.items(), (std::vector<std::string>{"Accessories", "Games", "Main"}));
  EXPECT_EQ(wizard->Edt_prggroup.text(), "Demo");
}

TEST_F(WizardFixture, GroupListEmptyWithoutFolderAndService) {
  removeProgramsFolders(system->registry());
  start(ScriptText({"[software]"}));
  EXPECT_EQ(wizard->lstprggrp.count(), 0);
  // Without a folder and without an answering service the list stays empty and no message is
  // shown.
  EXPECT_TRUE(ui.responder().shown().empty());
}

TEST_F(WizardFixture, FolderDialogListsTheRootsDrivesAndKeepsItsPlace) {
  // The second argument gives message 57 a text, which becomes the caption; message 56 has none,
  // so the cancel button shows m56.
  start(ScriptText({"[software]", "dir=C:\\Demo"}, {"l57=Choose a folder"}));
  EXPECT_EQ(dialog->caption(), "Choose a folder");
  EXPECT_EQ(dialog->Btn_abbr.text(), "m56");
  EXPECT_EQ(dialog->lstdir.directory(), "C:\\") << "starts at drive C:, not at the folder text";
  EXPECT_EQ(dialog->DriveComboBox1.drives(), system->fs().drives());
  writeWin("C:\\Programs\\Sub\\x.txt", "x");
  // Runs when the wizard shows the dialog modally: it opens Programs and clicks Ok.
  ui.responder().onModal("Tdlg_folder", [](Form& f) {
    auto& d = static_cast<Tdlg_folder&>(f);
    // The list was filled before C:\Programs\Sub was written, so it is read again first.
    d.lstdir.refresh();
    const auto& items = d.lstdir.items();
    const auto it = std::find(items.begin(), items.end(), "Programs");
    ASSERT_NE(it, items.end());
    d.lstdir.openItem(static_cast<int>(it - items.begin()));
    d.Btn_ok.click();
  });
  // Next leads to the folder page, 3, where Btn_folder opens the dialog.
  wizard->Btn_weiter.click();
  ASSERT_EQ(visiblePage(), 3);
  wizard->Btn_folder.click();
  // Ok puts the directory list's folder into the folder field, without a trailing backslash.
  EXPECT_EQ(wizard->edt_verz.text(), "C:\\Programs");
  // Cancelled the second time: the field stays, the dialog is still where it was.
  ui.responder().onModal("Tdlg_folder", [](Form& f) { static_cast<Tdlg_folder&>(f).Btn_abbr.click(); });
  wizard->Btn_folder.click();
  EXPECT_EQ(wizard->edt_verz.text(), "C:\\Programs");
  // The same dialog object serves every opening, so after the cancel it is still at C:\Programs.
  EXPECT_EQ(dialog->lstdir.directory(), "C:\\Programs");
  // unmet is empty when every registered modal handler was used.
  EXPECT_TRUE(ui.responder().unmet().empty());
}

// A non-empty default counts as edited from the start; leaving the folder page writes the cleaned
// text, trimmed and without its trailing backslash, back into the field.
TEST_F(WizardFixture, FolderFieldCountsAsEditedFromCreationAndIsWrittenBack) {
  start(ScriptText({"[software]", "dir=  C:\\Demo\\  ", "[media]", "readme=none"}));
  EXPECT_TRUE(context.state.folderEdited);
  wizard->Btn_weiter.click();
  wizard->Btn_weiter.click();
  EXPECT_EQ(wizard->edt_verz.text(), "C:\\Demo");
}

// An empty dir leaves folderEdited false until a key is typed on the folder page.
TEST_F(WizardFixture, EmptyDefaultFolderIsNotEditedUntilTyped) {
  start(ScriptText({"[software]", "[media]", "readme=none"}));
  EXPECT_FALSE(context.state.folderEdited);
  wizard->Btn_weiter.click();
  wizard->edt_verz.type("D");
  EXPECT_TRUE(context.state.folderEdited);
}

}  // namespace
