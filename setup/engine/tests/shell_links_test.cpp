// Shell links in the user's shell folders and the program group made through the shell's
// program-group service, with what both write into the uninstall log.
#include "setup/engine/shell_links.h"

#include <gtest/gtest.h>

#include "platform/dde/bus.h"
#include "platform/shell/progman_service.h"
#include "setup/engine/tests/records_fixture.h"

namespace setup {
namespace {

using testing::RecordsFixture;

// Host-side names of the root's Desktop and Programs shell folders, as the registry of the root
// gives them.
struct ShellLinks : RecordsFixture {
  std::string desktop() { return system->root().shellFolder("Desktop"); }
  std::string programs() { return system->root().shellFolder("Programs"); }
};

// Links are numbered after the highest file key already in the component: the log holds f1 and f3,
// so the links become f4 to f6 and total is 6, as is logFileCount.
TEST_F(ShellLinks, LinksLandInTheirFoldersAndFollowTheComponentsFilesInTheLog) {
  begin({"[Shortcut_1]", "total=3",
         // on the desktop, with arguments, folder and icon
         "f1=%windows%\\demo.exe", "r1=-v \"a b\"", "w1=C:\\Demo", "i1=C:\\Demo\\demo.ico", "ii1=2",
         "e1=Desktop", "p1=Demo App",
         // below the Programs folder, in a folder that does not exist yet
         "f2=C:\\Demo\\tool.exe", "e2=Programs", "u2=\\Demo Group\\Tools", "p2=Tool 100%",
         // a shell folder the registry does not name: the sub-path alone
         "f3=C:\\Demo\\odd.exe", "e3=NoSuchFolder", "u3=C:\\Demo\\links", "p3=Odd",
         // component 2 is not selected
         "[Shortcut_2]", "total=1", "f1=C:\\x.exe", "e1=Desktop", "p1=Never"});
  // The component's own files and folders come first.
  log->recordDirectory(1, 0, "C:\\Demo\\");
  // Writes dirs_1's total line right after d0; the stage later updates that same line to 3 as it
  // adds the link folders d1 to d3.
  log->recordDirectoryTotal(1, 0);
  log->recordFile(1, 1, "C:\\Demo\\demo.exe");
  log->recordFile(1, 3, "C:\\Demo\\tool.exe");

  MakeShellLinks(context, *log, stageUi);

  const std::string links[] = {desktop() + "\\Demo App.lnk",
                               programs() + "\\Demo Group\\Tools\\Tool 100%.lnk", "C:\\Demo\\links\\Odd.lnk"};
  for (const std::string& l : links) EXPECT_TRUE(system->fs().isFile(l)) << l;
  EXPECT_FALSE(system->fs().exists(desktop() + "\\Never.lnk"));
  // One label for each link made; component 2 is not selected, so its link adds no label.
  EXPECT_EQ(labels, std::vector<std::string>(3, "Shortcuts..."));
  EXPECT_EQ(context.state.logFileCount, 6);

  // Links follow the files in Option_1, and each link's folder is logged in dirs_1 with a trailing
  // backslash, including the sub-path-only folder C:\Demo\links.
  const std::string text = finish();
  EXPECT_EQ(Section(text, "Option_1"),
            "[Option_1]\r\ntotal=6\r\nf1=C:\\Demo\\demo.exe\r\nf3=C:\\Demo\\tool.exe\r\n"
            "f4=" +
                links[0] + "\r\nf5=" + links[1] + "\r\nf6=" + links[2] + "\r\n\r\n");
  EXPECT_EQ(Section(text, "dirs_1"), "[dirs_1]\r\nd0=C:\\Demo\\\r\ntotal=3\r\nd1=" + desktop() +
                                         "\\\r\nd2=" + programs() +
                                         "\\Demo Group\\Tools\\\r\nd3=C:\\Demo\\links\\\r\n\r\n");
}

// With logging off the link is still made, but the log stays unwritten and its file count stays 0.
TEST_F(ShellLinks, WithoutLoggingNothingIsRecorded) {
  begin({"[Shortcut_1]", "total=1", "f1=C:\\Demo\\a.exe", "e1=Desktop", "p1=A"}, false);
  MakeShellLinks(context, *log, stageUi);
  EXPECT_TRUE(system->fs().isFile(desktop() + "\\A.lnk"));
  EXPECT_EQ(context.state.logFileCount, 0);
  EXPECT_EQ(finish(), "");
}

// A file already stands where the link's folder must be made, so creating the folder fails and the
// stage throws instead of going on.
TEST_F(ShellLinks, UnwritableLinkEndsTheStage) {
  begin({"[Shortcut_1]", "total=1", "f1=C:\\Demo\\a.exe", "e1=Desktop", "u1=\\blocked", "p1=A"});
  writeWin(desktop() + "\\blocked", "a file where the folder should be");
  EXPECT_THROW(MakeShellLinks(context, *log, stageUi), std::system_error);
}

// One case of the group's command lines: the script, whether the uninstaller file exists, and the
// lines expected before the component items are filled in.
struct GroupCase {
  const char* name;
  std::vector<std::string> script;
  bool uninstallerThere;
  std::vector<std::string> lines;
};

// Each expected string is one line of service commands; the uninstaller item, when made, shares
// the first line with CreateGroup.
TEST_F(ShellLinks, GroupCommandLines) {
  const std::string u = "[AddItem(\"C:\\Demo\\setup\\uninst.exe\",m61)]";
  const std::vector<std::string> items = {"[prggrp_1]",
                                          "total=3",
                                          "f1=C:\\Demo\\demo.exe",
                                          "r1=-v \"a b\"",
                                          "p1=Demo 100%",
                                          "i1=C:\\Demo\\demo.ico",
                                          "ii1=2",
                                          "w1=C:\\Demo",
                                          "f2=%windows%\\notepad.exe",
                                          "r2=",
                                          "p2=Read me",
                                          "i2=",
                                          "f3=C:\\Demo\\x.exe"};
  // Item 1 quotes the target before its arguments, then gives name, icon, icon index, two empty
  // fields and the working folder.
  const std::string item1 =
      "[AddItem(\"C:\\Demo\\demo.exe\" -v \"a b\",Demo 100%,C:\\Demo\\demo.ico,2,,,C:\\Demo)]";
  // Item 3 has no p3, so its name is "_"; with no icon the index is 0.
  const std::string item3 = "[AddItem(\"C:\\Demo\\x.exe\",_,,0)]";
  const GroupCase cases[] = {
      {"uninstaller first", items, true, {"[CreateGroup(\"Demo Group 50%\")]" + u, "", "", ""}},
      {"no uninstaller file", items, false, {"[CreateGroup(\"Demo Group 50%\")]", "", ""}},
      {"uninstaller item off",
       [&] {
         // prggrp=0 in the uninst section turns the uninstaller item off even though the file
         // exists.
         auto s = items;
         s.insert(s.begin(), {"[uninst]", "prggrp=0"});
         return s;
       }(),
       true,
       {"[CreateGroup(\"Demo Group 50%\")]", "", ""}},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own root and log, so it builds a fresh fixture inside the test.
    testing::FreshRecords f;
    f.begin(c.script);
    f.context.state.programGroup = "Demo Group 50%";
    if (c.uninstallerThere) f.writeWin("C:\\Demo\\setup\\uninst.exe", "uninstaller");
    std::vector<std::string> expected = c.lines;
    // The component items follow; the group creation sits in front of the first line.
    const std::string item2 = "[AddItem(\"" + f.context.state.windowsDir + "\\notepad.exe\",Read me,,0)]";
    const std::size_t first = c.uninstallerThere && c.lines.size() == 4 ? 1 : 0;
    expected[first] += item1;
    expected[first + 1] = item2;
    expected[first + 2] = item3;
    EXPECT_EQ(ProgramGroupCommands(f.context, *f.log, f.stageUi), expected);
    const std::string text = f.finish();
    // The item names are logged the same in each case, including "_" for the item without a name.
    EXPECT_EQ(Section(text, "prggrp_1"),
              "[prggrp_1]\r\ntotal=3\r\ne1=Demo 100%\r\ne2=Read me\r\ne3=_\r\n\r\n");
    // The missing uninstaller file still leaves prggrp_u=m61 in the log; only prggrp=0 removes it.
    const bool uninstallerItem = std::string(c.name) != "uninstaller item off";
    EXPECT_EQ(Section(text, "uninst").find("prggrp_u=m61\r\n") != std::string::npos, uninstallerItem);
    EXPECT_NE(Section(text, "info").find("prggrp=Demo Group 50%\r\n"), std::string::npos);
  }
}

// The virtual clock shows the stage waits a little over four seconds after sending its commands;
// the three items become files in the group folder.
TEST_F(ShellLinks, GroupIsMadeThroughTheServiceAndTheRunWaitsFourSeconds) {
  platform::dde::Bus bus(clock);
  ASSERT_TRUE(platform::ProgmanService::registerOn(bus, system->fs(), system->registry()));
  begin({"[prggrp_1]", "total=2", "f1=C:\\Demo\\demo.exe", "p1=Demo", "w1=C:\\Demo", "f2=C:\\Demo\\help.txt",
         "p2=Help"});
  context.setDdeBus(&bus);
  context.state.groupPageApplies = true;
  context.state.programGroup = "Demo Group";
  writeWin("C:\\Demo\\setup\\uninst.exe", "uninstaller");

  // The clock is virtual, so the wait is measured exactly and costs no real time.
  const platform::Millis before = clock.now();
  BuildProgramGroup(context, *log, stageUi);
  const platform::Millis waited = clock.now() - before;
  EXPECT_GT(waited, 4000);
  EXPECT_LE(waited, 4100);
  for (const char* item : {"\\Demo Group\\m61.lnk", "\\Demo Group\\Demo.lnk", "\\Demo Group\\Help.lnk"})
    EXPECT_TRUE(system->fs().isFile(programs() + item)) << item;
}

// Without groupPageApplies the stage returns at once; with it, the wait happens even though no
// service answers.
TEST_F(ShellLinks, NoServiceStillWaitsFourSecondsAndNoGroupPageSendsNothing) {
  platform::dde::Bus bus(clock);  // nobody serves "progman"
  begin({"[prggrp_1]", "total=1", "f1=C:\\Demo\\demo.exe", "p1=Demo"});
  context.setDdeBus(&bus);
  context.state.programGroup = "Demo Group";

  // The group page not part of the wizard: no group, no wait, no log entries.
  BuildProgramGroup(context, *log, stageUi);
  // The clock still stands at its start, so no wait was made.
  EXPECT_EQ(clock.now(), 0);

  context.state.groupPageApplies = true;
  BuildProgramGroup(context, *log, stageUi);
  EXPECT_GT(clock.now(), 4000);
  EXPECT_LE(clock.now(), 4100);
  // No service made the folder, yet the group name is still logged in the info section.
  EXPECT_FALSE(system->fs().exists(programs() + "\\Demo Group"));
  EXPECT_NE(Section(finish(), "info").find("prggrp=Demo Group\r\n"), std::string::npos);
}

}  // namespace
}  // namespace setup
