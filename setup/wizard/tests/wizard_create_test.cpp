// The wizard's creation (texts, welcome lines, opt.dat, readme, side picture or the narrowed
// layout, the msg1 box, the media), the system warnings, the keys, Exit, the summary and the
// hand-over on page 9.
#include <gtest/gtest.h>

#include "platform/ui/bitmap.h"
#include "setup/wizard/tests/wizard_fixture.h"
#include "tools/mkdist/archive_writer.h"

using namespace platform;
using namespace platform::ui;
using namespace setup;
using namespace setup::testing;

namespace {

// Create adds a helper that packs name/text pairs into an archive with mkdist::WriteArchive and
// writes it as C:\CD\opt.dat beside the program, so the next start() finds it; every entry gets
// the same two fixed numeric fields.
struct Create : WizardFixture {
  void writeOptDat(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<mkdist::EntryInput> entries;
    for (const auto& [name, text] : files)
      entries.push_back({name, mkdist::Bytes(text.begin(), text.end()), 0x5A210000u, 0x20});
    const auto archive = mkdist::WriteArchive(std::move(entries), {});
    // The archive bytes are copied into a std::string because writeWin takes the file's contents
    // in that form.
    writeWin("C:\\CD\\opt.dat", std::string(archive.bytes.begin(), archive.bytes.end()));
  }
};

// total=2 makes the welcome lines m0, m1 and m2; m1 is absent and gives an empty line, and each
// line ends with "\r", so "Hello Demo", "" and "Bye" become "Hello Demo\r\rBye\r", with %software%
// taken from name_display.
TEST_F(Create, TextsWelcomeLinesAndColour) {
  start(ScriptText({"[software]", "name_display=Demo", "[leader]", "total=2", "m0=Hello %software%", "m2=Bye",
                    "r=10", "g=20", "b=30"}));
  Tleader& w = *wizard;
  EXPECT_TRUE(w.visible());
  EXPECT_TRUE(w.stayOnTop());
  EXPECT_EQ(w.clientHeight(), 327);
  EXPECT_EQ(context.state.page, 1);
  // The caption and every label below come from the message table, where message n reads "m<n>".
  EXPECT_EQ(w.caption(), "m30");
  EXPECT_FALSE(w.Btn_back.enabled());
  EXPECT_EQ(w.Label1.text(), "Hello Demo\r\rBye\r") << "total is the index of the last line";
  EXPECT_EQ(w.Label1.font().color, Color::rgb(10, 20, 30));
  // Each pair is a control and the text it must show; btn_exit2 adds " (F3)" to m56, Lbl_8 shares
  // m47 with cfl_custom, and the two free-space labels start as "---".
  const std::pair<Control*, const char*> texts[] = {
      {&w.Btn_back, "m12"},   {&w.Btn_weiter, "m17"}, {&w.Btn_exit, "m56"},     {&w.btn_exit2, "m56 (F3)"},
      {&w.Lbl_u, "m60"},      {&w.Btn_folder, "m24"}, {&w.Lbl_1, "m36"},        {&w.Lbl_3, "m37"},
      {&w.Lbl_6, "m38"},      {&w.Lbl_7, "m39"},      {&w.Lbl_4, "m40"},        {&w.cf_standard, "m41"},
      {&w.cf_min, "m42"},     {&w.cf_custom, "m43"},  {&w.cfl_standard, "m44"}, {&w.cfl_min, "m45"},
      {&w.cfl_custom, "m47"}, {&w.Lbl_8, "m47"},      {&w.Lbl_9, "m49"},        {&w.Lbl_need2, "m25"},
      {&w.Lbl_free, "m26"},   {&w.Label2, "m46"},     {&w.Label4, "m10"},       {&w.Lbl_10, "m50"},
      {&w.Lbl_11, "m51"},     {&w.Lbl_12, "m52"},     {&w.Lbl_13, "m48"},       {&w.Lbl_14, "m19"},
      {&w.Lbl_free2z, "---"}, {&w.Lbl_freez, "---"},
  };
  for (const auto& [control, text] : texts) EXPECT_EQ(control->text(), text) << control->name();
  // Creation calls the selectMedia link once, which the fixture records as "select".
  EXPECT_EQ(media, (std::vector<std::string>{"select"}));
}

// Without total only m0 shows, and without r, g and b the label colour is (195, 195, 195).
TEST_F(Create, WelcomeDefaults) {
  start(ScriptText({"[leader]", "m0=Only"}));
  EXPECT_EQ(wizard->Label1.text(), "Only\r");
  EXPECT_EQ(wizard->Label1.font().color, Color::rgb(195, 195, 195));
}

// Both opt.dat and readme.txt exist: the archive's entries go to C:\temp (extra.bin shows this),
// and the memo is filled from vtu.txt, not from readme.txt; its CR LF breaks give two lines and no
// empty third line.
TEST_F(Create, OptDatSuppliesTheReadmeIntoTemp) {
  writeWin("C:\\CD\\readme.txt", "beside the program");
  writeOptDat({{"vtu.txt", "From opt.dat\r\nline two\r\n"}, {"extra.bin", "x"}});
  start(ScriptText({"[media]", "readme=readme.txt"}));
  EXPECT_TRUE(system->fs().isFile("C:\\temp\\extra.bin"));
  EXPECT_EQ(wizard->memo.lines(), (std::vector<std::string>{"From opt.dat", "line two"}));
}

// Without opt.dat the readme named in [media] is read from the program's folder C:\CD, with the
// trailing CR LF giving no empty line.
TEST_F(Create, ReadmeBesideTheProgramOtherwise) {
  writeWin("C:\\CD\\readme.txt", "beside the program\r\n");
  start(ScriptText({"[media]", "readme=readme.txt"}));
  EXPECT_EQ(wizard->memo.lines(), (std::vector<std::string>{"beside the program"}));
}

// An opt.dat that is not an archive only leaves the memo empty; creation still ends on page 1.
TEST_F(Create, DamagedOptDatLeavesTheReadmeOut) {
  writeWin("C:\\CD\\opt.dat", std::string("not an archive at all, just text"));
  start(ScriptText({"[software]"}));
  EXPECT_EQ(wizard->memo.lineCount(), 0u);
  EXPECT_EQ(visiblePage(), 1);
}

// OptEntryTarget keeps only the last part of an entry name under C:\temp, dropping parent steps,
// roots, forward-slash folders and a drive prefix; ".", "..", an empty name, a name ending in a
// separator and CON give the empty string.
TEST_F(Create, OptEntriesStayInsideTemp) {
  startUp(ScriptText({"[software]"}));
  const std::pair<const char*, const char*> rows[] = {
      {"vtu.txt", "C:\\temp\\vtu.txt"},
      {"..\\..\\windows\\win.ini", "C:\\temp\\win.ini"},
      {"\\windows\\system32\\evil.dll", "C:\\temp\\evil.dll"},
      {"sub/dir/x.txt", "C:\\temp\\x.txt"},
      {"D:x.txt", "C:\\temp\\x.txt"},
      {"..", ""},
      {".", ""},
      {"", ""},
      {"dir\\", ""},
      {"CON", ""},
  };
  // Only startUp runs here, since OptEntryTarget needs the file system and no windows.
  for (const auto& [entry, target] : rows) EXPECT_EQ(OptEntryTarget(system->fs(), entry), target) << entry;
}

// A 40-pixel-wide vtu12.bmp keeps the full layout: the welcome panel sits at 144, Exit at 366, and
// the client width is 466; dlgc=0 turns centring of the picture off.
TEST_F(Create, SidePictureKeepsTheLayout) {
  writeWin("C:\\CD\\vtu12.bmp", Bitmap(40, 100, Color::rgb(0, 128, 0)).toBmp());
  start(ScriptText({"[media]", "dlgc=0"}));
  ASSERT_TRUE(wizard->Img_Setup.bitmap());
  EXPECT_EQ(wizard->Img_Setup.bitmap()->width(), 40);
  EXPECT_FALSE(wizard->Img_Setup.center());
  EXPECT_EQ(wizard->Ebn_welcome.left(), 144);
  EXPECT_EQ(wizard->Btn_exit.left(), 366);
  EXPECT_EQ(wizard->clientWidth(), 466);
}

// With no dlgc key the side picture is centred.
TEST_F(Create, SidePictureCentredByDefault) {
  writeWin("C:\\CD\\vtu12.bmp", Bitmap(40, 100, Color::rgb(0, 128, 0)).toBmp());
  start(ScriptText({"[software]"}));
  EXPECT_TRUE(wizard->Img_Setup.center());
}

// The first pass writes no picture and the second writes text that is no bitmap; either way there
// is no bitmap, ref() is 100, the window is 324 wide, every page panel and Back start at 7, Next
// at 97 and Exit at 324 - 85 - 10 = 229.
TEST_F(Create, WithoutSidePictureTheWindowNarrows) {
  for (const char* picture : {"", "not a bitmap"}) {
    SCOPED_TRACE(picture);
    if (*picture) writeWin("C:\\CD\\vtu12.bmp", picture);
    start(ScriptText({"[software]"}));
    Tleader& w = *wizard;
    EXPECT_FALSE(w.Img_Setup.bitmap());
    EXPECT_EQ(w.ref(), 100);
    EXPECT_EQ(w.strich.left(), 5);
    EXPECT_EQ(w.Ebn_welcome.left(), 7);
    EXPECT_EQ(w.width(), 324);
    EXPECT_EQ(w.Btn_back.left(), 7);
    EXPECT_EQ(w.Btn_weiter.left(), 97);
    EXPECT_EQ(w.Btn_exit.left(), 324 - 85 - 10);
    for (Panel* p : {&w.Ebn_readme, &w.Ebn_folder, &w.Ebn_configuration, &w.Ebn_components, &w.Ebn_prggroup,
                     &w.ebn_reg, &w.Ebn_start})
      EXPECT_EQ(p->left(), 7) << p->name();
    // Both forms are dropped so that the next pass's start() creates them anew; context is not
    // reset, so start-up runs again on the same context.
    wizard.reset();
    dialog.reset();
  }
}

// The msg1 box must come with exactly the text and caption given, %software% replaced in both, an
// information icon and OK; selectMediaNote records how many boxes were shown when the media link
// ran.
TEST_F(Create, Msg1BoxComesWithTheWizardThenTheMedia) {
  ui.responder().expectMessage({.text = "Welcome to Demo",
                                .caption = "Note for Demo",
                                .icon = MessageIcon::Information,
                                .buttons = MessageButtons::Ok,
                                .exactText = true});
  selectMediaNote = [this] {
    media.push_back("select after " + std::to_string(ui.responder().shown().size()));
  };
  start(ScriptText(
      {"[software]", "name_display=Demo", "msg1=Welcome to %software%", "msg1t=Note for %software%"}));
  EXPECT_TRUE(ui.responder().unmet().empty());
  ASSERT_EQ(ui.responder().shown().size(), 1u);
  const auto& forms = ui.responder().shown()[0].visibleForms;
  // visibleForms holds the forms shown when the box came up, so Tleader among them means the
  // wizard showed first.
  EXPECT_NE(std::find(forms.begin(), forms.end(), "Tleader"), forms.end());
  // "select after 1" means the media choice came after the msg1 box.
  EXPECT_EQ(media, (std::vector<std::string>{"select after 1"}));
}

// One warning case: the [syspara] keys, the screen the headless backend reports, and the box texts
// expected when page 1 is left.
struct WarningCase {
  const char* name;
  std::vector<std::string> syspara;
  ScreenMetrics screen;
  std::vector<std::string> boxes;
};

// ramsize 2 gives no box and 3 gives one; a colour depth warns only above the screen's (32 against
// 24); scrres warns from 556 at 640 wide, 694 at 800 and 888 at 1024; box texts keep %software%
// unreplaced; all three come in the order ram, depth, resolution.
const WarningCase kWarnings[] = {
    {"NoKeysNoWarning", {}, {1024, 768, 24}, {}},
    {"RamTwoIsEnough", {"ramsize=2", "ram=more memory"}, {1024, 768, 24}, {}},
    {"RamThreeAlwaysWarns",
     {"ramsize=3", "ram=more memory %software%"},
     {1024, 768, 24},
     {"more memory %software%"}},
    {"DepthEqualToScreen", {"cdepth=24", "cdepthtxt=colours"}, {1024, 768, 24}, {}},
    {"DepthAboveScreen", {"cdepth=32", "cdepthtxt=colours"}, {1024, 768, 24}, {"colours"}},
    {"Resolution640At555", {"scrres=555", "scrrestxt=bigger screen"}, {640, 480, 24}, {}},
    {"Resolution640At556", {"scrres=556", "scrrestxt=bigger screen"}, {640, 480, 24}, {"bigger screen"}},
    {"Resolution800At693", {"scrres=693", "scrrestxt=bigger screen"}, {800, 600, 24}, {}},
    {"Resolution800At694", {"scrres=694", "scrrestxt=bigger screen"}, {800, 600, 24}, {"bigger screen"}},
    {"Resolution1024At887", {"scrres=887", "scrrestxt=bigger screen"}, {1024, 768, 24}, {}},
    {"Resolution1024At888", {"scrres=888", "scrrestxt=bigger screen"}, {1024, 768, 24}, {"bigger screen"}},
    {"AllThreeInOrder",
     {"ramsize=9", "ram=r", "cdepth=99", "cdepthtxt=c", "scrres=9999", "scrrestxt=s"},
     {1024, 768, 8},
     {"r", "c", "s"}},
};

struct Warnings : WizardFixture, ::testing::WithParamInterface<WarningCase> {};

// Every box is answered with the default; Back then Next leaves page 1 a second time, so the same
// boxes come again and the list doubles.
TEST_P(Warnings, ComeEachTimeTheWelcomePageIsLeft) {
  const WarningCase& c = GetParam();
  ui.setScreen(c.screen);
  ui.responder().alwaysAnswer({});
  // [syspara] is the last section, so the case's keys land in it.
  std::vector<std::string> lines = {"[software]", "name_display=Demo", "[syspara]"};
  lines.insert(lines.end(), c.syspara.begin(), c.syspara.end());
  start(ScriptText(lines));
  wizard->Btn_weiter.click();
  EXPECT_EQ(boxTexts(), c.boxes);
  for (const auto& m : ui.responder().shown()) {
    EXPECT_EQ(m.caption, "Setup");
    EXPECT_EQ(m.icon, MessageIcon::None);
    EXPECT_EQ(m.buttons, MessageButtons::Ok);
  }
  wizard->Btn_back.click();
  ASSERT_EQ(visiblePage(), 1);
  wizard->Btn_weiter.click();
  std::vector<std::string> twice = c.boxes;
  twice.insert(twice.end(), c.boxes.begin(), c.boxes.end());
  EXPECT_EQ(boxTexts(), twice);
}

INSTANTIATE_TEST_SUITE_P(Wizard, Warnings, ::testing::ValuesIn(kWarnings),
                         [](const auto& param) { return std::string(param.param.name); });

// Walks the sample to the summary page: folder C:\Demo, group "Demo Group", user "Jo".
struct Summary : WizardFixture {
  // The script offers standard and custom; Program belongs to both types and Help only to custom;
  // [URS] name=1 adds the user page 7, and readme=none gives no readme text.
  void walk(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines = {"[software]",
                                      "name_display=Demo",
                                      "dir=C:\\Demo",
                                      "prggrp=Demo Group",
                                      "o_standard=1",
                                      "o_custom=1",
                                      "Opt1_name=Program",
                                      "Opt1_space=10",
                                      "Opt1_standard=1",
                                      "Opt1_custom=1",
                                      "Opt2_name=Help",
                                      "Opt2_space=20",
                                      "Opt2_custom=1",
                                      "[URS]",
                                      "name=1",
                                      "[media]",
                                      "readme=none"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    start(ScriptText(lines));
    // At most eight Next clicks, so a wizard that never reaches page 7 ends the loop and the
    // ASSERT below fails.
    for (int i = 0; i < 8 && visiblePage() != 7; ++i) wizard->Btn_weiter.click();
    ASSERT_EQ(visiblePage(), 7);
    wizard->Edit1.type("Jo");
    wizard->Btn_weiter.click();
    ASSERT_EQ(visiblePage(), 8);
  }
};

// Standard is selected, so the summary shows type m41 and only Program, each option indented by
// nine spaces, then the quoted folder after m57 and the quoted group after m63, with empty lines
// between.
TEST_F(Summary, ListsTypeCheckedOptionsFolderAndGroup) {
  walk();
  EXPECT_EQ(context.state.userName, "Jo");
  EXPECT_EQ(wizard->m_start.lines(),
            (std::vector<std::string>{"m32: m41", "         Program", "", "m57 \"C:\\Demo\"", "",
                                      "m63: \"Demo Group\""}));
}

// Back from 6 lands on 4 because page 5 shows only for custom; after custom is picked, Next goes
// 4, 5, 6, and a group of two spaces counts as empty and is replaced by name_display.
TEST_F(Summary, IsRebuiltWhenEnteredAgain) {
  walk();
  wizard->Btn_back.click();
  wizard->Btn_back.click();
  ASSERT_EQ(visiblePage(), 6);
  wizard->Btn_back.click();
  ASSERT_EQ(visiblePage(), 4);
  wizard->cf_custom.click();
  wizard->Btn_weiter.click();
  ASSERT_EQ(visiblePage(), 5);
  wizard->Btn_weiter.click();
  wizard->Edt_prggroup.userReplace("  ");
  wizard->Btn_weiter.click();
  wizard->Btn_weiter.click();
  ASSERT_EQ(visiblePage(), 8);
  EXPECT_EQ(wizard->Edt_prggroup.text(), "Demo") << "an empty group takes the product's name";
  // The rebuilt summary lists custom m43 and both options, and the group line takes "Demo".
  EXPECT_EQ(wizard->m_start.lines(),
            (std::vector<std::string>{"m32: m43", "         Program", "         Help", "", "m57 \"C:\\Demo\"",
                                      "", "m63: \"Demo\""}));
}

// prggrp=0 in [uninst] removes the group page, and clearing the folder on page 3 removes the
// folder line, so neither line nor its empty separator appears.
TEST_F(Summary, NoFolderLineForAnEmptyFolderAndNoGroupLineWithoutGroupPage) {
  walk({"[uninst]", "prggrp=0"});
  for (int i = 0; i < 8 && visiblePage() != 3; ++i) wizard->Btn_back.click();
  ASSERT_EQ(visiblePage(), 3);
  wizard->edt_verz.userReplace("");
  for (int i = 0; i < 8 && visiblePage() != 8; ++i) wizard->Btn_weiter.click();
  ASSERT_EQ(visiblePage(), 8);
  EXPECT_EQ(wizard->m_start.lines(), (std::vector<std::string>{"m32: m41", "         Program"}));
}

// Next on page 8 calls runInstallation once and moves to page 9: both buttons off, the caption
// becomes name_display, and the window shrinks to 362 by 103, left at (1024 - 362) / 2 = 331 and
// top at 768 * 2 / 3 + 5 = 517.
TEST_F(Summary, NextHandsOverOnTheProgressLayout) {
  walk();
  wizard->Btn_weiter.click();
  Tleader& w = *wizard;
  EXPECT_EQ(context.state.page, 9);
  EXPECT_EQ(visiblePage(), 9);
  EXPECT_EQ(installationRuns, 1);
  EXPECT_FALSE(w.Btn_weiter.enabled());
  EXPECT_FALSE(w.Btn_back.enabled());
  EXPECT_TRUE(w.visible());
  EXPECT_EQ(w.caption(), "Demo");
  EXPECT_EQ(w.width(), 362);
  EXPECT_EQ(w.height(), 103);
  EXPECT_EQ(w.top(), 517);  // R(768 * 2 / 3) + 5
  EXPECT_EQ(w.left(), (1024 - 362) / 2);
  // Everything on the progress panel lies inside the shrunken window.
  for (Control* c : w.P_copy.children()) {
    EXPECT_LE(c->rectInForm().bottom(), w.clientHeight()) << c->name();
    EXPECT_LE(c->rectInForm().right(), w.clientWidth()) << c->name();
    EXPECT_GE(c->rectInForm().top, 0) << c->name();
  }
}

// One key case: the key pressed on the summary page, the focused control's name, and the box texts
// expected.
struct KeyCase {
  const char* name;
  Key key;
  const char* control;  // the focused control; empty: none
  std::vector<std::string> boxes;
};

// Escape or F4 on a button or the window asks m27; Escape inside the summary memo does nothing;
// F12 shows kInstallerInfo; F5 does nothing.
const KeyCase kKeys[] = {
    {"EscapeOnNext", Key::Escape, "Btn_weiter", {"m27"}},
    {"F4OnBack", Key::F4, "Btn_back", {"m27"}},
    {"EscapeInTheSummaryTextDoesNothing", Key::Escape, "m_start", {}},
    {"EscapeOnTheWindow", Key::Escape, "", {"m27"}},
    {"F12ShowsTheInfo", Key::F12, "Btn_exit", {kInstallerInfo}},
    {"OtherKeysDoNothing", Key::F5, "Btn_weiter", {}},
};

struct Keys : Summary, ::testing::WithParamInterface<KeyCase> {};

// Every box is answered No, so the exit question never closes anything: the wizard stays on page
// 8, nothing terminates and media holds only the first "select".
TEST_P(Keys, ActOnTheSummaryPage) {
  const KeyCase& c = GetParam();
  walk();
  ui.responder().alwaysAnswer({.answer = MessageResult::No});
  // findControl looks a control up by name; an empty name gives nullptr, so the key goes to the
  // window itself.
  Control* target = *c.control ? wizard->findControl(c.control) : nullptr;
  wizard->setFocusedControl(target);
  wizard->handleKey(target, c.key, {});
  EXPECT_EQ(boxTexts(), c.boxes);
  for (const auto& m : ui.responder().shown()) {
    const bool info = m.text == kInstallerInfo;
    // The info box has the caption "Info" and an information icon; the exit question has "Setup"
    // and a question icon.
    EXPECT_EQ(m.caption, info ? "Info" : "Setup");
    EXPECT_EQ(m.icon, info ? MessageIcon::Information : MessageIcon::Question);
  }
  EXPECT_EQ(context.state.page, 8);
  EXPECT_EQ(visiblePage(), 8);
  EXPECT_FALSE(app.terminated());
  EXPECT_FALSE(context.state.exitRequested);
  EXPECT_TRUE(media == std::vector<std::string>{"select"});
}

INSTANTIATE_TEST_SUITE_P(Wizard, Keys, ::testing::ValuesIn(kKeys),
                         [](const auto& param) { return std::string(param.param.name); });

// F3 on an option checkbox and Escape in the group field each ask m27; pressKey returning true
// means the key was handled, and the No answer keeps the wizard on page 6.
TEST_F(Summary, KeysOnTheOptionsAndTheGroupField) {
  walk();
  ui.responder().alwaysAnswer({.answer = MessageResult::No});
  // The components page shows only for custom, so the walk goes back to page 4 to pick it.
  for (int i = 0; i < 8 && visiblePage() != 4; ++i) wizard->Btn_back.click();
  wizard->cf_custom.click();
  wizard->Btn_weiter.click();
  ASSERT_EQ(visiblePage(), 5);
  wizard->Opt_2.setFocus();
  EXPECT_TRUE(wizard->Opt_2.pressKey(Key::F3));
  wizard->Btn_weiter.click();
  ASSERT_EQ(visiblePage(), 6);
  wizard->Edt_prggroup.setFocus();
  EXPECT_TRUE(wizard->Edt_prggroup.pressKey(Key::Escape));
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"m27", "m27"}));
  EXPECT_EQ(visiblePage(), 6);
}

// rfind with position 0 tests that the info text begins with the version line, and two "\r" make
// three lines, the last one without a break.
TEST(InstallerInfo, StartsWithTheVersionTextAndHasTwoMoreLines) {
  const std::string info = kInstallerInfo;
  EXPECT_EQ(info.rfind("vantrel-up 3.5 Pro 32-bit\r", 0), 0u);
  EXPECT_EQ(std::count(info.begin(), info.end(), '\r'), 2);
}

// Yes to the exact m27 question closes the media after "select", destroys the start screen once,
// terminates the application, asks for exit without rollback, hides the wizard and sets caption
// m35.
TEST_F(Summary, ExitAnsweredYesClosesEverything) {
  walk();
  ui.responder().expectMessage({.text = "m27",
                                .caption = "Setup",
                                .icon = MessageIcon::Question,
                                .buttons = MessageButtons::YesNo,
                                .answer = MessageResult::Yes,
                                .exactText = true});
  wizard->Btn_exit.click();
  EXPECT_TRUE(ui.responder().unmet().empty());
  EXPECT_EQ(media, (std::vector<std::string>{"select", "close"}));
  EXPECT_EQ(startScreenDestroyed, 1);
  EXPECT_TRUE(app.terminated());
  EXPECT_TRUE(context.state.exitRequested);
  EXPECT_FALSE(context.state.rollbackOnExit);
  EXPECT_FALSE(wizard->visible());
  EXPECT_EQ(wizard->caption(), "m35");
}

// The test marks the installation as running and shows btn_exit2 and the progress panel itself;
// with every box answered Yes, rollbackOnExit follows [uninst] yes=1, and the caption becomes m58.
TEST_F(Summary, ExitDuringTheRunAsksForTheRollback) {
  for (const char* uninst : {"yes=1", "yes=0"}) {
    SCOPED_TRACE(uninst);
    walk({"[uninst]", uninst});
    context.state.installRunning = true;
    ui.responder().alwaysAnswer({.answer = MessageResult::Yes});
    wizard->btn_exit2.show();
    wizard->P_copy.show();
    wizard->btn_exit2.click();
    EXPECT_EQ(context.state.rollbackOnExit, std::string(uninst) == "yes=1");
    EXPECT_EQ(wizard->caption(), "m58");
    EXPECT_TRUE(context.state.exitRequested);
    wizard.reset();
    dialog.reset();
    // A fresh SetupState keeps the first pass's installRunning and exitRequested out of the
    // second.
    context.state = SetupState{};
  }
}

// On a 640 by 360 screen the wizard starts at top 97; after it is moved to 10, activating the
// dialog and then the wizard again leaves it at 10.
TEST_F(Create, FirstActivationMovesTheWindowBelowTheTitles) {
  ui.setScreen({640, 360, 24});
  start(ScriptText({"[software]"}));
  EXPECT_EQ(wizard->top(), 97);
  wizard->setTop(10);
  dialog->show();
  app.setForeground(*dialog);
  app.setForeground(*wizard);
  EXPECT_EQ(wizard->top(), 10) << "only the first activation moves it";
}

}  // namespace
