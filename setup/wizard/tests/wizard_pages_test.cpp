// The wizard's page sequence on the headless backend: tables of scripts and user actions against
// the pages that show, every rule of Next and Back, the checks that send the user back, and the
// texts the pages end with.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "setup/wizard/tests/wizard_fixture.h"

using namespace platform;
using namespace platform::ui;
using namespace setup;
using namespace setup::testing;

namespace {

using Sections = std::map<std::string, std::vector<std::string>>;

// The sample product: three types, two options, an uninstall log, a readme beside the program.
const Sections kBase = {
    {"software",
     {"name_display=Demo", "name=DemoProduct", "dir=C:\\Demo", "prggrp=Demo Group", "o_standard=1", "o_min=1",
      "o_custom=1", "Opt1_name=Program", "Opt1_space=1000", "Opt1_standard=1", "Opt1_min=1", "Opt1_custom=1",
      "Opt2_name=Help", "Opt2_space=2000", "Opt2_standard=1", "Opt2_custom=1"}},
    {"media", {"readme=readme.txt"}},
};

// The case's lines come first in their section, so that they win over the sample's.
std::string Compose(const Sections& overrides, const std::vector<std::string>& language = {}) {
  // operator[] adds a section the sample lacks; the map writes sections in key order, so "URS"
  // comes before "media", "software" and "uninst", and ScriptText appends the [language] table
  // after them.
  Sections all = kBase;
  for (const auto& [section, lines] : overrides)
    all[section].insert(all[section].begin(), lines.begin(), lines.end());
  std::vector<std::string> lines;
  for (const auto& [section, keys] : all) {
    lines.push_back("[" + section + "]");
    lines.insert(lines.end(), keys.begin(), keys.end());
  }
  return ScriptText(lines, language);
}

struct SequenceCase {
  const char* name;
  Sections script;
  std::vector<std::string> actions;   // N, B, custom, standard, min, name=..., folder=..., group=...
  std::vector<std::string> expected;  // after each action: the visible page, "/p" when `page` differs
  std::vector<std::string> boxes;     // the texts of the boxes that came up, in order
};

// The box for a folder with a forbidden character: m2, the forbidden characters, then m3,
// separated by "\r".
const char* const kBadFolderText = "m2\r? * | \" < >\rm3";

// With fix=1 and a bad default folder the skipped folder page still fails its check, so page 2
// stays visible while page reads 3 ("2/3") and each Next shows the box; Q:\nowhere gives "m4\rm3",
// an empty folder passes to page 4, an empty user name gives "m5\rm22", and a group with a
// parenthesis gives m6 with its own character list.
const SequenceCase kSequences[] = {
    {"EveryPageForwardAndBack",
     {{"URS", {"name=1"}}},
     {"N", "N", "N", "custom", "N", "N", "N", "name=Jo", "N", "B", "B", "B", "B", "B", "B", "B"},
     {"2", "3", "4", "4", "5", "6", "7", "7", "8", "7", "6", "5", "4", "3", "2", "1"},
     {}},
    {"EmptyReadmeSkipsItsPageBothWays", {{"media", {"readme=missing.txt"}}}, {"N", "B"}, {"3", "1"}, {}},
    {"FixPassesOverTheFolderPage", {{"software", {"fix=1"}}}, {"N", "N", "B"}, {"2", "4", "2"}, {}},
    {"NoUninstallLogAndNothingToCopyHasNoFolderPage",
     {{"software", {"Opt1_space=0", "Opt2_space=0"}}, {"uninst", {"yes=0"}}},
     {"N", "N", "B"},
     {"2", "4", "2"},
     {}},
    {"OneSizedOptionShowsTheFolderPageWithoutUninstallLog",
     {{"software", {"Opt1_space=0"}}, {"uninst", {"yes=0"}}},
     {"N", "N"},
     {"2", "3"},
     {}},
    {"OnlyStandardSkipsTypeAndComponentPages",
     {{"software", {"o_min=0", "o_custom=0"}}},
     {"N", "N", "N", "B"},
     {"2", "3", "6", "3"},
     {}},
    {"OnlyMinimumNextShowsTypePageBackPassesOverIt",
     {{"software", {"o_standard=0", "o_custom=0"}}},
     {"N", "N", "N", "N", "B"},
     {"2", "3", "4", "6", "3"},
     {}},
    {"StandardAndMinimumBackShowsTypePage",
     {{"software", {"o_custom=0"}}},
     {"N", "N", "N", "N", "B"},
     {"2", "3", "4", "6", "4"},
     {}},
    {"ComponentsOnlyWithCustom",
     {},
     {"N", "N", "N", "N", "B", "custom", "N", "B"},
     {"2", "3", "4", "6", "4", "4", "5", "4"},
     {}},
    {"NoGroupItemsNoUninstallItemWithCustomSkipsGroupPage",
     {{"uninst", {"prggrp=0"}}},
     {"N", "N", "N", "N", "B"},
     {"2", "3", "4", "8", "4"},
     {}},
    {"SelectedOptionWithItemsMakesGroupPageApply",
     {{"uninst", {"prggrp=0"}}, {"software", {"Opt2_prgitem=1"}}},
     {"N", "N", "N", "N"},
     {"2", "3", "4", "6"},
     {}},
    {"ClearedOptionWithItemsDoesNotCount",
     {{"uninst", {"prggrp=0"}}, {"software", {"Opt2_prgitem=1"}}},
     {"N", "N", "N", "min", "N"},
     {"2", "3", "4", "4", "8"},
     {}},
    {"WithoutCustomStandardAndFirstOptionsItemsApply",
     {{"uninst", {"prggrp=0"}},
      {"software", {"o_min=0", "o_custom=0", "Opt1_locked=0", "Opt1_standard=0", "Opt1_prgitem=1"}}},
     {"N", "N", "N"},
     {"2", "3", "6"},
     {}},
    {"WithoutCustomMinimumAndSecondOptionsItemsApply",
     {{"uninst", {"prggrp=0"}}, {"software", {"o_standard=0", "o_custom=0", "Opt2_prgitem=1"}}},
     {"N", "N", "N", "N"},
     {"2", "3", "4", "6"},
     {}},
    {"WithoutCustomMinimumAndFirstOptionsItemsDoNotApply",
     {{"uninst", {"prggrp=0"}},
      {"software", {"o_standard=0", "o_custom=0", "Opt1_locked=0", "Opt1_min=0", "Opt1_prgitem=1"}}},
     {"N", "N", "N", "N"},
     {"2", "3", "4", "8"},
     {}},
    {"WithCustomOfferedFirstOptionsItemsDoNotApply",
     {{"uninst", {"prggrp=0"}}, {"software", {"Opt1_locked=0", "Opt1_standard=0", "Opt1_prgitem=1"}}},
     {"N", "N", "N", "N"},
     {"2", "3", "4", "8"},
     {}},
    {"FixWithBadDefaultFolderStopsAtTheSkippedPage",
     {{"software", {"fix=1", "dir=C:\\a*b"}}},
     {"N", "N", "N", "B"},
     {"2", "2/3", "2/3", "2"},
     {kBadFolderText, kBadFolderText}},
    {"BadFolderStaysOnFolderPage",
     {},
     {"N", "N", "folder=C:\\x?y", "N", "folder=Q:\\nowhere", "N", "folder=", "N"},
     {"2", "3", "3", "3", "3", "3", "3", "4"},
     {kBadFolderText, "m4\rm3"}},
    {"EmptyNameStaysOnUserPage",
     {{"URS", {"name=1"}}},
     {"N", "N", "N", "N", "N", "N", "name=Jo", "N"},
     {"2", "3", "4", "6", "7", "7", "7", "8"},
     {"m5\rm22"}},
    {"GroupNameWithParenthesisStaysOnGroupPage",
     {},
     {"N", "N", "N", "N", "group=Tools (old)", "N", "group=Tools", "N"},
     {"2", "3", "4", "6", "6", "6", "6", "8"},
     {"m6\r( ) ? : \" < >\rm3"}},
};

class Sequences : public WizardFixture, public ::testing::WithParamInterface<SequenceCase> {};

// "3" when the visible panel and context.state.page agree; "2/3" when panel 2 shows while page is
// 3.
std::string pageText(int visible, int page) {
  return visible == page ? std::to_string(visible) : std::to_string(visible) + "/" + std::to_string(page);
}

// The readme is written first so page 2 shows; every box is answered with the default, and after
// each action the page text is recorded and compared at the end.
TEST_P(Sequences, PagesFollowTheRules) {
  const SequenceCase& c = GetParam();
  writeWin("C:\\CD\\readme.txt", "Read me first.\r\nSecond line.\r\n");
  ui.responder().alwaysAnswer({});
  start(Compose(c.script));
  ASSERT_EQ(visiblePage(), 1);
  std::vector<std::string> seen;
  for (const std::string& a : c.actions) {
    if (a == "N") {
      EXPECT_TRUE(wizard->Btn_weiter.click()) << a;
    } else if (a == "B") {
      EXPECT_TRUE(wizard->Btn_back.click()) << a;
    } else if (a == "custom") {
      EXPECT_TRUE(wizard->cf_custom.click());
    } else if (a == "min") {
      EXPECT_TRUE(wizard->cf_min.click());
    } else if (a.rfind("name=", 0) == 0) {
      EXPECT_TRUE(wizard->Edit1.type(a.substr(5)));
    } else if (a.rfind("folder=", 0) == 0) {
      // userReplace replaces the whole field as a user edit; "folder=" with nothing after it
      // empties the field.
      wizard->edt_verz.userReplace(a.substr(7));
    } else if (a.rfind("group=", 0) == 0) {
      wizard->Edt_prggroup.userReplace(a.substr(6));
    } else {
      FAIL() << "unknown action " << a;
    }
    seen.push_back(pageText(visiblePage(), context.state.page));
  }
  // On a mismatch the form dump is printed to show what was on screen.
  EXPECT_EQ(seen, c.expected) << dumpForm(*wizard);
  EXPECT_EQ(boxTexts(), c.boxes);
  // No case reaches page 9, so the installation never runs.
  EXPECT_EQ(installationRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(Wizard, Sequences, ::testing::ValuesIn(kSequences),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
