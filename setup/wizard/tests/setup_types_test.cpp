// Setup types, options and disk space: the totals read at start-up, the needed and free figures
// on the type and component pages, hidden, locked and forced options, and the space warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "setup/wizard/disk_space.h"
#include "setup/wizard/setup_types.h"
#include "setup/wizard/tests/wizard_fixture.h"

using namespace platform;
using namespace platform::ui;
using namespace setup;
using namespace setup::testing;

namespace {

// One set of [software] type keys and one [compression] line, with the three totals expected over
// kOptions.
struct TotalsCase {
  const char* name;
  std::vector<std::string> software;
  std::string compression;
  std::int32_t standard, minimum, custom;
};

// Option sizes 1, 10, 100 with membership standard {1,2}, minimum {1}, custom {1,2,3}.
const std::vector<std::string> kOptions = {"Opt1_space=1",    "Opt2_space=10",   "Opt3_space=100",
                                           "Opt1_standard=1", "Opt2_standard=1", "Opt1_min=1",
                                           "Opt1_custom=1",   "Opt2_custom=1",   "Opt3_custom=1"};

// With sizes 1, 10 and 100: standard 1+10=11, minimum 1, custom 111, and compression 5000 is added
// to all three. Without the minimum type, the minimum total copies custom (111), or standard (11)
// when standard is offered. With no type keys nothing is copied, and size=1 gives 12, 2, 112. Opt9
// at 1000 in the minimum preset counts even without a name, giving 1001. "12x" and an 11-digit
// size both parse as 0.
const TotalsCase kTotals[] = {
    {"AllTypes", {"o_standard=1", "o_min=1", "o_custom=1"}, "", 11, 1, 111},
    {"CompressionAddsToEveryTotal", {"o_standard=1", "o_min=1", "o_custom=1"}, "size=5000", 5011, 5001, 5111},
    {"NoMinimumTakesCustom", {"o_standard=0", "o_min=0", "o_custom=1"}, "", 11, 111, 111},
    {"NoMinimumTakesStandardOverCustom", {"o_standard=1", "o_min=0", "o_custom=1"}, "", 11, 11, 111},
    {"NoTypeAtAllKeepsMinimum", {}, "size=1", 12, 2, 112},
    {"HiddenOptionsCountToo", {"o_min=1", "Opt9_space=1000", "Opt9_min=1"}, "", 11, 1001, 111},
    {"BadSizeIsZero",
     {"o_min=1", "Opt4_space=12x", "Opt4_min=1", "Opt5_space=99999999999", "Opt5_min=1"},
     "",
     11,
     1,
     111},
};

class Totals : public WizardFixture, public ::testing::WithParamInterface<TotalsCase> {};

// The options come after the type keys in one [software] section; the [compression] section is
// written even when it is empty.
TEST_P(Totals, AreSumsOfThePresetsWithTheMinimumStandIn) {
  const TotalsCase& c = GetParam();
  std::vector<std::string> lines = {"[software]"};
  lines.insert(lines.end(), c.software.begin(), c.software.end());
  lines.insert(lines.end(), kOptions.begin(), kOptions.end());
  lines.push_back("[compression]");
  if (!c.compression.empty()) lines.push_back(c.compression);
  startUp(ScriptText(lines));
  EXPECT_EQ(context.state.totalStandard, c.standard);
  EXPECT_EQ(context.state.totalMinimum, c.minimum);
  EXPECT_EQ(context.state.totalCustom, c.custom);
}

INSTANTIATE_TEST_SUITE_P(SetupTypes, Totals, ::testing::ValuesIn(kTotals),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Megabytes, FiguresAndRounding) {
  struct Row {
    std::int32_t bytes;
    std::int32_t plusOne, rounded;
  };
  const Row rows[] = {
      {0, 1, 0},
      {1048575, 1, 1},
      {1048576, 2, 1},
      {1048576 + 524288, 2, 2},      // 1.5 rounds to 2
      {2 * 1048576 + 524288, 3, 2},  // 2.5 rounds to the even 2
      {3 * 1048576 + 524288, 4, 4},  // 3.5 rounds to 4
  };
  for (const Row& r : rows) {
    EXPECT_EQ(MegabytesPlusOne(r.bytes), r.plusOne) << r.bytes;
    EXPECT_EQ(MegabytesRounded(r.bytes), r.rounded) << r.bytes;
  }
}

// Short means the free megabytes fall below the need rounded half to even.
TEST(SpaceWarning, ShortWhenFreeIsBelowTheRoundedNeed) {
  struct Row {
    std::int64_t freeMb;
    std::int32_t bytes;
    bool shortOfSpace;
  };
  // 2*1048576+524289 is just over 2.5 MB, so it rounds to 3 and 2 MB free is short.
  // kFreeSpaceUnknown is never short, even against the largest 32-bit size, and a zero need is
  // never short.
  const Row rows[] = {
      {1, 1048576, false},               // need 1
      {0, 1048576, true},                // need 1
      {1, 1048576 + 524288, true},       // need 2
      {2, 2 * 1048576 + 524288, false},  // need 2 (half to even)
      {2, 2 * 1048576 + 524289, true},   // need 3
      {kFreeSpaceUnknown, 2147483647, false},
      {0, 0, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(SpaceIsShort(r.freeMb, r.bytes), r.shortOfSpace) << r.freeMb << " " << r.bytes;
}

struct Space : WizardFixture {};

// FreeMegabytes takes the drive of any path under it; paths without a reachable drive letter give
// kFreeSpaceUnknown.
TEST_F(Space, FreeMegabytesOfTheDriveAndUnknownForUnreachableDrives) {
  startUp(ScriptText({"[software]"}));
  // The disk is shared with whatever else runs, so the figures are taken between two readings of
  // the drive that agree (a bounded number of tries).
  std::optional<DiskFreeSpace> space;
  std::int64_t mb = 0, mbOfDrive = 0;
  bool steady = false;
  // At most 100 tries; a try counts only when the free bytes read before and after the two
  // FreeMegabytes calls agree.
  for (int attempt = 0; attempt < 100 && !steady; ++attempt) {
    space = system->fs().freeSpace("C:\\");
    ASSERT_TRUE(space);
    mb = FreeMegabytes(system->fs(), "C:\\Demo\\deep\\folder");
    mbOfDrive = FreeMegabytes(system->fs(), "c:");
    const auto after = system->fs().freeSpace("C:\\");
    ASSERT_TRUE(after);
    steady = after->freeBytes == space->freeBytes;
  }
  ASSERT_TRUE(steady) << "the drive's free space never held still";
  // The figure is the drive's free bytes in megabytes (cluster counts are capped at 32 bits).
  EXPECT_LE(mb, static_cast<std::int64_t>(space->freeBytes / 1048576));
  EXPECT_GT(mb, 0);
  // A deep path and a bare "c:" resolve to the same drive and so to the same figure.
  EXPECT_EQ(mbOfDrive, mb);
  // An unknown drive, a UNC path, a relative path and empty text each give kFreeSpaceUnknown.
  for (const char* unknown : {"Q:\\nowhere", "\\\\server\\share\\dir", "relative\\dir", ""})
    EXPECT_EQ(FreeMegabytes(system->fs(), unknown), kFreeSpaceUnknown) << unknown;
  // Unknown free space never warns, whatever the size.
  SpaceWarning(context, app, "Q:\\nowhere", 2147483647);
  EXPECT_TRUE(ui.responder().shown().empty());
}

// The sample with a standard total of exactly 1 MB and a custom option of 1 MB on its own.
std::string FiguresScript(const std::vector<std::string>& extra = {}) {
  // Standard installs Core at 1048576 bytes. Custom installs Extra at 3145728 plus the unnamed
  // third at 524288. No option is in the minimum preset, and Opt1_locked=0 lets Core be cleared.
  std::vector<std::string> lines = {"[software]", "dir=C:\\Demo"};
  lines.insert(lines.end(), extra.begin(), extra.end());
  for (const char* l :
       {"o_standard=1", "o_min=1", "o_custom=1", "Opt1_locked=0", "Opt1_name=Core", "Opt1_space=1048576",
        "Opt1_standard=1", "Opt2_name=Extra", "Opt2_space=3145728", "Opt2_custom=1",
        "Opt3_name=", "Opt3_space=524288", "Opt3_standard=0", "Opt3_custom=1"})
    lines.push_back(l);
  lines.push_back("[media]");
  lines.push_back("readme=none");
  return ScriptText(lines);
}

// On arrival the type page shows div plus one; clicking a type button switches that figure to the
// rounded form.
TEST_F(Space, FiguresOnArrivalAndAfterClicks) {
  start(FiguresScript());
  EXPECT_EQ(context.state.totalStandard, 1048576);
  wizard->Btn_weiter.click();  // folder page
  ASSERT_EQ(visiblePage(), 3);
  // Arrival puts the drive's free megabytes there. Other processes share the disk, so the figure
  // must lie between readings taken before and after.
  const std::int64_t before = FreeMegabytes(system->fs(), "C:\\Demo");
  // The readings around this click bound the free figure the type page shows on arrival.
  wizard->Btn_weiter.click();  // type page
  const std::int64_t after = FreeMegabytes(system->fs(), "C:\\Demo");
  ASSERT_EQ(visiblePage(), 4);
  for (const Label* figure : {&wizard->Lbl_free2z, &wizard->Lbl_freez}) {
    const std::int64_t shown = std::stoll(figure->text());
    EXPECT_GE(shown, std::min(before, after)) << figure->text();
    EXPECT_LE(shown, std::max(before, after)) << figure->text();
  }
  EXPECT_EQ(wizard->Lbl_free2z.text(), wizard->Lbl_freez.text());
  EXPECT_EQ(wizard->Lbl_need2z.text(), "2") << "(1 MB div 1 MB) + 1 on arrival";
  wizard->cf_standard.click();
  EXPECT_EQ(wizard->Lbl_need2z.text(), "1") << "rounded, without the 1, after a click";
  wizard->cf_custom.click();
  EXPECT_EQ(wizard->Lbl_need2z.text(), "4") << "custom: 3.5 MB rounds to 4";
  wizard->cf_min.click();
  // No option is in the minimum preset, so its total and figure are 0.
  EXPECT_EQ(wizard->Lbl_need2z.text(), "0");
  wizard->cf_custom.click();
  wizard->Btn_weiter.click();  // components page with the custom preset: Extra and the hidden third
  ASSERT_EQ(visiblePage(), 5);
  EXPECT_FALSE(wizard->Opt_1.checked());
  EXPECT_TRUE(wizard->Opt_2.checked());
  EXPECT_TRUE(wizard->Opt_3.checked());
  EXPECT_FALSE(wizard->Opt_3.visible()) << "an option without a name is hidden";
  // The boxes already held the custom preset, so no box changed and the figure is still the one
  // ShowSpaceFigures put there from the standard total.
  EXPECT_EQ(wizard->Lbl_needz.text(), "2");
  wizard->Opt_1.click();
  // Core, Extra and the third sum to 4718592 bytes, 4.5 MB; an option change shows div plus one, 4
  // + 1 = 5, on both pages, where rounding would have given 4.
  EXPECT_EQ(wizard->Lbl_needz.text(), "5");
  EXPECT_EQ(wizard->Lbl_need2z.text(), "5");
  wizard->Btn_weiter.click();
  // The hidden third option stays selected, and requiredBytes sums all three selected sizes.
  EXPECT_EQ(context.state.selected,
            (OptionFlags{true, true, true, false, false, false, false, false, false}));
  EXPECT_EQ(context.state.requiredBytes, 1048576 + 3145728 + 524288);
  EXPECT_TRUE(ui.responder().shown().empty());
}

// A standard total of 0 shows 0 div 1 MB + 1 = 1 on arrival and 0 once the type button is clicked.
TEST_F(Space, StandardTotalOfZeroShowsOneThenZero) {
  start(ScriptText({"[software]", "o_standard=1", "o_min=1", "Opt1_space=0", "Opt1_standard=1", "[media]",
                    "readme=none"}));
  wizard->Btn_weiter.click();
  wizard->Btn_weiter.click();
  ASSERT_EQ(visiblePage(), 4);
  EXPECT_EQ(wizard->Lbl_need2z.text(), "1");
  wizard->cf_standard.click();
  EXPECT_EQ(wizard->Lbl_need2z.text(), "0");
}

// Going back from the components page to the types and forward again reapplies the custom preset,
// undoing the clicks on Opt_1 and Opt_2.
TEST_F(Space, BackToTypesAndForwardRestoresThePreset) {
  start(FiguresScript());
  for (int i = 0; i < 2; ++i) wizard->Btn_weiter.click();
  wizard->cf_custom.click();
  wizard->Btn_weiter.click();
  ASSERT_EQ(visiblePage(), 5);
  wizard->Opt_2.click();
  wizard->Opt_1.click();
  EXPECT_FALSE(wizard->Opt_2.checked());
  EXPECT_TRUE(wizard->Opt_1.checked());
  wizard->Btn_back.click();
  ASSERT_EQ(visiblePage(), 4);
  wizard->Btn_weiter.click();
  ASSERT_EQ(visiblePage(), 5);
  EXPECT_FALSE(wizard->Opt_1.checked());
  EXPECT_TRUE(wizard->Opt_2.checked());
}

// No Opt1_locked key is given, so the first option is locked: a click leaves it checked, and the
// recomputed figure is 2097152 div 1048576 + 1 = 3.
TEST_F(Space, LockedFirstOptionCannotBeCleared) {
  start(ScriptText({"[software]", "o_custom=1", "o_standard=1", "Opt1_name=Core", "Opt1_space=2097152",
                    "Opt1_custom=1", "Opt2_name=Extra", "Opt2_space=1048576", "[media]", "readme=none"}));
  EXPECT_TRUE(context.state.option1Locked) << "the default";
  for (int i = 0; i < 2; ++i) wizard->Btn_weiter.click();
  wizard->cf_custom.click();
  wizard->Btn_weiter.click();
  ASSERT_EQ(visiblePage(), 5);
  EXPECT_TRUE(wizard->Opt_1.checked());
  wizard->Opt_1.click();
  EXPECT_TRUE(wizard->Opt_1.checked());
  EXPECT_EQ(wizard->Lbl_needz.text(), "3") << "its size still counts";
}

// Opt2 has no name, so it is hidden on the components page yet stays in the standard selection: 10
// + 20 = 30 bytes. Its summary line holds only the indentation.
TEST_F(Space, UnnamedStandardOptionIsInstalledUnseenAndNotInTheSummary) {
  start(ScriptText({"[software]", "o_standard=1", "Opt1_name=Core", "Opt1_space=10", "Opt1_standard=1",
                    "Opt2_space=20", "Opt2_standard=1", "[media]", "readme=none"}));
  for (int i = 0; i < 3; ++i) wizard->Btn_weiter.click();  // folder, group, summary
  ASSERT_EQ(visiblePage(), 8);
  EXPECT_TRUE(context.state.selected[1]);
  EXPECT_FALSE(wizard->Opt_2.visible());
  EXPECT_EQ(context.state.requiredBytes, 30);
  EXPECT_EQ(wizard->m_start.lines()[0], "m32: m41");
  EXPECT_EQ(wizard->m_start.lines()[1], "         Core");
  EXPECT_EQ(wizard->m_start.lines()[2], "         ") << "the hidden option's empty caption";
}

// Lines for [ifthenelse] with the selection they should give. c<n>=1 adds option n when winver
// equals the Windows version text, and v<n>=1 does so when setupver equals the setup version text.
// "nt 10" does not match "NT 10". Option 1 comes from the custom preset in each row.
struct ForcedCase {
  const char* name;
  std::vector<std::string> ifthenelse;
  OptionFlags selected;
};

// Running on a modern NT whose version text is "NT 10"; setup version text "3.5".
const ForcedCase kForced[] = {
    {"NoKeysForceNothing", {"c3=1", "v4=1"}, {true}},
    {"WinverMatchForcesC", {"winver=NT 10", "c3=1", "v4=1"}, {true, false, true}},
    {"WinverIsCaseSensitive", {"winver=nt 10", "c3=1"}, {true}},
    {"SetupverMatchForcesV", {"setupver=3.5", "c3=1", "v4=1"}, {true, false, false, true}},
    {"BothMatch",
     {"winver=NT 10", "setupver=3.5", "c3=1", "v4=1", "c9=1"},
     {true, false, true, true, false, false, false, false, true}},
};

class Forced : public WizardFixture, public ::testing::WithParamInterface<ForcedCase> {};

TEST_P(Forced, OptionsJoinTheSelectionButNotTheSummary) {
  const ForcedCase& c = GetParam();
  // [WinVer] nt_gui and [StpVer] 32 supply the texts the keys are matched against; options 2 to 4
  // are named but in no preset, and Opt9 has no name.
  std::vector<std::string> lines = {"[software]",   "o_custom=1",     "Opt1_name=Core", "Opt1_custom=1",
                                    "Opt1_space=1", "Opt2_name=Two",  "Opt2_space=2",   "Opt3_name=Three",
                                    "Opt3_space=4", "Opt4_name=Four", "Opt4_space=8",   "Opt9_space=256",
                                    "[WinVer]",     "nt_gui=NT 10",   "[StpVer]",       "32=3.5",
                                    "[media]",      "readme=none",    "[ifthenelse]"};
  lines.insert(lines.end(), c.ifthenelse.begin(), c.ifthenelse.end());
  start(ScriptText(lines));
  ASSERT_EQ(context.state.winVerText, "NT 10");
  for (int i = 0; i < 3; ++i) wizard->Btn_weiter.click();  // folder, components (custom only), group
  ASSERT_EQ(visiblePage(), 6);
  // BothMatch selects options 1, 3, 4 and 9, so requiredBytes is 1+4+8+256 = 269.
  EXPECT_EQ(context.state.selected, c.selected);
  std::int32_t bytes = 0;
  // The expected byte count is rebuilt from the expected selection and the loaded sizes.
  for (int i = 0; i < 9; ++i)
    if (c.selected[i]) bytes += context.state.optionSpace[i];
  EXPECT_EQ(context.state.requiredBytes, bytes);
  wizard->Btn_weiter.click();
  ASSERT_EQ(visiblePage(), 8);
  EXPECT_EQ(wizard->m_start.lines()[0], "m32: m43");
  EXPECT_EQ(wizard->m_start.lines()[1], "         Core");
  // Forced options join the selection, but the summary lists only Core, whose box is checked.
  EXPECT_EQ(wizard->m_start.lines()[2], "") << "only the checked box is listed";
}

INSTANTIATE_TEST_SUITE_P(SetupTypes, Forced, ::testing::ValuesIn(kForced),
                         [](const auto& param) { return std::string(param.param.name); });

struct TypeLayoutCase {
  const char* name;
  bool standard, minimum, custom;
  std::string checked;                 // the radio button checked after creation
  std::vector<std::string> visibleAt;  // the visible buttons with their tops, from the top
};

// Offered buttons stack from top 2 in steps of 53, in the fixed order standard, minimum, custom.
// The first offered one is checked; with none offered, cf_custom is checked although nothing
// shows.
const TypeLayoutCase kLayouts[] = {
    {"All", true, true, true, "cf_standard", {"cf_standard@2", "cf_min@55", "cf_custom@108"}},
    {"MinimumAndCustom", false, true, true, "cf_min", {"cf_min@2", "cf_custom@55"}},
    {"StandardAndCustom", true, false, true, "cf_standard", {"cf_standard@2", "cf_custom@55"}},
    {"CustomOnly", false, false, true, "cf_custom", {"cf_custom@2"}},
    {"MinimumOnly", false, true, false, "cf_min", {"cf_min@2"}},
    {"None", false, false, false, "cf_custom", {}},
};

class TypeLayout : public WizardFixture, public ::testing::WithParamInterface<TypeLayoutCase> {};

// Only the type keys are written, so every option's size and preset keep their defaults.
TEST_P(TypeLayout, OfferedTypesStandInOrderWithoutGapsAndTheFirstIsChecked) {
  const TypeLayoutCase& c = GetParam();
  start(ScriptText({"[software]", std::string("o_standard=") + (c.standard ? "1" : "0"),
                    std::string("o_min=") + (c.minimum ? "1" : "0"),
                    std::string("o_custom=") + (c.custom ? "1" : "0")}));
  std::vector<std::string> visible;
  std::string checked;
  for (RadioButton* r : {&wizard->cf_standard, &wizard->cf_min, &wizard->cf_custom}) {
    if (r->visible()) visible.push_back(r->name() + "@" + std::to_string(r->top()));
    if (r->checked()) checked += r->name();
  }
  // Sorting by the number after @ orders the buttons by where they sit on the page rather than by
  // loop order.
  std::sort(visible.begin(), visible.end(), [](const std::string& a, const std::string& b) {
    return std::stoi(a.substr(a.find('@') + 1)) < std::stoi(b.substr(b.find('@') + 1));
  });
  EXPECT_EQ(visible, c.visibleAt);
  EXPECT_EQ(checked, c.checked);
  // The descriptions move with their buttons.
  EXPECT_EQ(wizard->cfl_custom.top(), wizard->cf_custom.top() + 1);
  EXPECT_EQ(wizard->cfl_min.top(), wizard->cf_min.top() + 1);
}

INSTANTIATE_TEST_SUITE_P(SetupTypes, TypeLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
