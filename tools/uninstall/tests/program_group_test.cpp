// The program group of a real installation run, common or personal, and the built uninstaller
// (started through the registered UninstallString by kitroot) taking its items back out: the
// group chosen from the list of common groups receives the items there, and the uninstaller
// removes them from that group, and the group itself only when that leaves it empty.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/uninstall/tests/installed_root.h"

namespace {

using setup::testing::ScriptText;

struct GroupCase {
  const char* name;
  const char* group;                      // the group name the wizard hands over
  std::vector<std::string> commonBefore;  // files and folders below Common Programs before
  bool intoCommon;                        // where the items are expected
  std::string leftOver;  // the difference of the root's files after the uninstall ("<common>": that folder)
};

const GroupCase kGroups[] = {
    {"ExistingCommonGroupKeepsItsOtherItems", "Tools", {"Tools\\Other.lnk"}, true, ""},
    {"NewGroupIsPersonal", "Demo Group", {"Tools\\Other.lnk"}, false, ""},
    // The items went into a group that was there already, empty: it goes with them.
    {"ExistingEmptyCommonGroupGoesWithTheItems", "Tools", {"Tools\\"}, true, "removed: <common>/Tools\n"},
};

struct ProgramGroup : uninstall::testing::InstalledRoot, ::testing::WithParamInterface<GroupCase> {};

TEST_P(ProgramGroup, ItemsGoWhereTheGroupIsAndComeOutAgain) {
  const GroupCase& c = GetParam();
  const std::string common = system->root().shellFolder("Common Programs");
  const std::string personal = system->root().shellFolder("Programs");
  ASSERT_FALSE(common.empty());
  for (const std::string& p : c.commonBefore) {
    if (p.back() == '\\')
      ASSERT_TRUE(system->fs().forceDirectories(common + "\\" + p));
    else
      writeWin(common + "\\" + p, "another product's item");
  }
  std::vector<std::string> lines = {"[software]",
                                    "name_display=Demo",
                                    "name=DemoApp",
                                    "dir=C:\\Demo",
                                    std::string("prggrp=") + c.group,
                                    "o_standard=1",
                                    "Opt1_name=Program",
                                    "Opt1_space=100",
                                    "Opt1_standard=1",
                                    "[uninst]",
                                    "yes=1",
                                    "prggrp=1",
                                    "[media]",
                                    "readme=none",
                                    "[dirs_1]",
                                    "total=0",
                                    "d0=%install%\\",
                                    "[prggrp_1]",
                                    "total=1",
                                    "f1=%install%\\app.exe",
                                    "p1=Demo App"};
  auto options = pack({{1, "app.exe", "program", 0}});
  lines.insert(lines.end(), options.begin(), options.end());
  addKitPrograms();
  system->registry().save();
  const auto filesBefore = files();
  const auto valuesBefore = values();

  ui.responder().expectMessage("m21");
  install(ScriptText(lines));
  EXPECT_TRUE(ui.responder().unmet().empty());
  const std::string used = (c.intoCommon ? common : personal) + "\\" + c.group;
  const std::string other = (c.intoCommon ? personal : common) + "\\" + c.group;
  for (const char* item : {"Demo App.lnk", "m61.lnk"}) {
    EXPECT_TRUE(system->fs().isFile(used + "\\" + item)) << used << " " << item;
    EXPECT_FALSE(system->fs().exists(other + "\\" + item)) << other << " " << item;
  }
  wizard.reset();
  system->registry().save();

  const kittest::ProcessResult r =
      kitroot({"uninstall", system->root().hostDir().string(), "DemoApp", "/silent"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // The snapshot names files below drive C: with "/".
  std::string leftOver = c.leftOver;
  if (auto at = leftOver.find("<common>"); at != std::string::npos) {
    std::string below = common.substr(3);  // without "C:\"
    std::replace(below.begin(), below.end(), '\\', '/');
    leftOver.replace(at, 8, below);
  }
  EXPECT_EQ(kittest::snapshotDifference(filesBefore, files()), leftOver + "added: windows/gendel32.exe\n")
      << r.out;
  EXPECT_EQ(kittest::registryDifference(valuesBefore, values()), "") << r.out;
}

INSTANTIATE_TEST_SUITE_P(Groups, ProgramGroup, ::testing::ValuesIn(kGroups),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
