/*
 * Tests the PROGMAN command parser and the program-group service over the ShellRoot fixture.
 * Covered are parsing and refusing command strings, groups as folders under the Programs folders,
 * and items as .lnk files. Further tests cover deleting, keeping hostile names inside the Programs
 * folder, choosing the common or personal folder through the registry and a flag, and ShellLink's
 * text bounds. Service tests send command strings through the fixture's execute and check the
 * guest drive through the file system or through driveTree snapshots.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fs/file_system.h"
#include "platform/shell/progman_commands.h"
#include "platform/shell/shell_link.h"
#include "platform/shell/tests/shell_root.h"

namespace platform {
namespace {

using Params = std::vector<std::string>;

// Parameters keep their quotes, with unquote applied separately, and blanks around names, brackets
// and parameters are dropped. Empty parameters between commas are kept, while "()" yields no
// parameters at all. Commas and brackets inside quotes do not split, and unquoted parentheses
// inside a parameter stay part of it.
TEST(ProgmanCommandsTest, ParsesCommandsAndParameters) {
  struct Case {
    std::string text;
    std::vector<ProgmanCommand> commands;
  };
  const Case cases[] = {
      {"[CreateGroup(\"My Tools\")]", {{"CreateGroup", {"\"My Tools\""}}}},
      {"[CreateGroup(\"A\")][AddItem(\"C:\\a b\\p.exe\" -x,Tool,C:\\i.ico,2,,,C:\\w)]",
       {{"CreateGroup", {"\"A\""}},
        {"AddItem", {"\"C:\\a b\\p.exe\" -x", "Tool", "C:\\i.ico", "2", "", "", "C:\\w"}}}},
      {"[CreateGroup(\"A\")]\r\n[AddItem(\"C:\\u.exe\",Uninstall)]\r\n",
       {{"CreateGroup", {"\"A\""}}, {"AddItem", {"\"C:\\u.exe\"", "Uninstall"}}}},
      {"  [ ShowGroup ( x , 1 ) ]", {{"ShowGroup", {"x", "1"}}}},
      {"[Reload]", {{"Reload", {}}}},
      {"[AddItem()]", {{"AddItem", {}}}},
      {"[AddItem(\"p\",Tool (beta),,0)]", {{"AddItem", {"\"p\"", "Tool (beta)", "", "0"}}}},
      {"[AddItem(\"a,b)]\",c)]", {{"AddItem", {"\"a,b)]\"", "c"}}}},
      {"[CreateGroup(100%)]", {{"CreateGroup", {"100%"}}}},
      {"", {}},
  };
  // ASSERT stops the test at the first case that fails to parse or yields the wrong count, before
  // indexing past the parsed commands.
  for (const Case& c : cases) {
    auto parsed = parseProgmanCommands(c.text);
    ASSERT_TRUE(parsed) << c.text;
    ASSERT_EQ(parsed->size(), c.commands.size()) << c.text;
    for (std::size_t i = 0; i < parsed->size(); ++i) {
      EXPECT_EQ((*parsed)[i].name, c.commands[i].name) << c.text;
      EXPECT_EQ((*parsed)[i].params, c.commands[i].params) << c.text;
    }
  }
}

TEST(ProgmanCommandsTest, RefusesMalformedStrings) {
  // Missing or stray brackets, an unclosed quote, an empty or spaced command name, and text after
  // the last bracket each make the whole string fail.
  for (std::string text : {"CreateGroup(A)", "[CreateGroup(A)", "[CreateGroup(A]", "[CreateGroup(\"A)]",
                           "[(A)]", "[Create Group(A)]", "[A(x)] junk", "[A(x) y]", "[A(x)]]"})
    EXPECT_FALSE(parseProgmanCommands(text)) << text;
  // kMaxProgmanCommands + 1 commands are refused, so the bound itself is still allowed.
  std::string many;
  for (std::size_t i = 0; i <= kMaxProgmanCommands; ++i) many += "[Reload]";
  EXPECT_FALSE(parseProgmanCommands(many));
  // kMaxProgmanParams commas make one parameter more than the bound.
  EXPECT_FALSE(parseProgmanCommands("[A(" + std::string(kMaxProgmanParams, ',') + ")]"));
  EXPECT_EQ(unquote("\"Tools\""), "Tools");
  // unquote drops quote characters wherever they stand, so a"b c" becomes ab c.
  EXPECT_EQ(unquote("a\"b c\""), "ab c");
}

using ProgmanServiceTest = testing::ShellRoot;

// Groups are the folders under Programs, listed in case-insensitive order; a file lying there is
// no group.
TEST_F(ProgmanServiceTest, GroupsAreTheFoldersUnderPrograms) {
  ASSERT_FALSE(programs.empty());
  FileSystem& fs = system->fs();
  for (const char* name : {"Zeta", "accessories", "Main"})
    ASSERT_TRUE(fs.createDirectory(programs + "\\" + name));
  File f = fs.create(programs + "\\Loose.lnk");
  f.close();
  // The service is found on the bus by name and cast to its type to reach groups().
  auto service = std::dynamic_pointer_cast<ProgmanService>(bus.findService("PROGMAN"));
  ASSERT_TRUE(service);
  std::vector<std::string> groups = service->groups();
  EXPECT_NE(std::find(groups.begin(), groups.end(), "Zeta"), groups.end());
  EXPECT_EQ(std::find(groups.begin(), groups.end(), "Loose.lnk"), groups.end()) << "files are no groups";
  EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end(), [](const std::string& a, const std::string& b) {
    return compareIgnoreCase(a, b) < 0;
  }));

  // Through the bus, as a client sees it: each name followed by CR LF.
  dde::Ddeml& lib = bus.library();
  dde::InstanceId id = 0;
  // A client-only instance is enough to request data from the service.
  lib.initialize(id, dde::kAppCmdClientOnly);
  dde::Hsz name = lib.createStringHandle(id, "PROGMAN", dde::kCpWinAnsi);
  dde::Hsz item = lib.createStringHandle(id, "groups", dde::kCpWinAnsi);
  // Service and topic are both PROGMAN.
  dde::HConv conv = lib.connect(id, name, name);
  // A text request for the "groups" item with a 7500 timeout; 0 means the service gave no data.
  dde::HData data = lib.clientTransaction(nullptr, 0, conv, item, dde::kCfText, dde::kXtypRequest, 7500);
  ASSERT_NE(data, 0u);
  std::uint32_t size = 0;
  const char* bytes = lib.accessData(data, &size);
  std::string expected;
  for (const std::string& g : groups) expected += g + "\r\n";
  // The reply is the names, each followed by CR LF, plus one trailing NUL byte.
  EXPECT_EQ(std::string(bytes, size), expected + std::string(1, '\0'));
  // Another item or format is refused at once.
  dde::Hsz other = lib.createStringHandle(id, "PROGMAN", dde::kCpWinAnsi);
  // A string handle with another name stands for an unknown item, and format 13 is anything but
  // kCfText.
  EXPECT_EQ(lib.clientTransaction(nullptr, 0, conv, other, dde::kCfText, dde::kXtypRequest, 7500), 0u);
  EXPECT_EQ(lib.clientTransaction(nullptr, 0, conv, item, 13, dde::kXtypRequest, 7500), 0u);
  // The clock staying at zero shows that neither refused request spent any of its timeout.
  EXPECT_EQ(clock.now(), 0);
  lib.uninitialize(id);
}

TEST_F(ProgmanServiceTest, CreateGroupAndAddItemMakeFoldersAndLinks) {
  // CreateGroup makes the group current for the AddItems after it in the same string. An AddItem
  // without a name takes the target's file name without its extension, so readme.exe gives
  // readme.lnk.
  ASSERT_TRUE(execute(
      "[CreateGroup(\"Demo Product\")]"
      "[AddItem(\"C:\\Program Files\\Demo\\uninst.exe\",Uninstall Demo)]\r\n"
      "[AddItem(\"C:\\Program Files\\Demo\\demo.exe\" -v,Demo 100%,C:\\Program Files\\Demo\\demo.ico,1,,,"
      "C:\\Program Files\\Demo)]\r\n"
      "[AddItem(\"C:\\Program Files\\Demo\\readme.exe\")]"));
  FileSystem& fs = system->fs();
  EXPECT_TRUE(fs.isDirectory(programs + "\\Demo Product"));
  for (const char* item : {"Uninstall Demo.lnk", "Demo 100%.lnk", "readme.lnk"})
    EXPECT_TRUE(fs.isFile(programs + "\\Demo Product\\" + item)) << item;

  // A second conversation starts without a current group until it names one.
  EXPECT_FALSE(execute("[AddItem(\"C:\\x.exe\",X)]"));
  // ShowGroup names the current group without creating it, so the following AddItem has somewhere
  // to go.
  EXPECT_TRUE(execute("[ShowGroup(\"Demo Product\",1)][AddItem(\"C:\\x.exe\",X)]"));
  EXPECT_TRUE(fs.isFile(programs + "\\Demo Product\\X.lnk"));
  // Nested groups.
  EXPECT_TRUE(execute("[CreateGroup(Vendor\\Tools)][AddItem(C:\\t.exe,T)]"));
  EXPECT_TRUE(fs.isFile(programs + "\\Vendor\\Tools\\T.lnk"));
}

TEST_F(ProgmanServiceTest, DeleteItemAndDeleteGroupUndoWhatWasAdded) {
  FileSystem& fs = system->fs();
  // Two groups: Demo with items A and B, and Kept with item K, which also gets a subfolder so it
  // cannot be deleted as a whole.
  ASSERT_TRUE(execute("[CreateGroup(Demo)][AddItem(C:\\a.exe,A)][AddItem(C:\\b.exe,B)]"));
  ASSERT_TRUE(execute("[CreateGroup(Kept)][AddItem(C:\\k.exe,K)]"));
  ASSERT_TRUE(fs.forceDirectories(programs + "\\Kept\\Sub"));
  struct Case {
    std::string commands;
    bool ok;
  };
  // The cases run in order and depend on each other: the second DeleteItem(A) fails because the
  // first one removed the link.
  const Case cases[] = {
      {"[ShowGroup(Demo,1)][DeleteItem(A)]", true},
      {"[ShowGroup(Demo,1)][DeleteItem(A)]", false},          // already gone
      {"[DeleteItem(B)]", false},                             // no current group
      {"[ShowGroup(Demo,1)][DeleteItem(..\\..\\x)]", false},  // not a plain name
      {"[DeleteGroup(..)]", false},
      {"[DeleteGroup(Kept)]", false},  // holds a folder besides its item
      {"[DeleteGroup(Demo)]", true},   // its last item goes with it
      {"[DeleteGroup(Demo)]", false},
  };
  for (const Case& c : cases) EXPECT_EQ(execute(c.commands), c.ok) << c.commands;
  EXPECT_FALSE(fs.exists(programs + "\\Demo"));
  EXPECT_TRUE(fs.isFile(programs + "\\Kept\\K.lnk"));
  // Deleting a group removes only the group's folder; Programs itself stays.
  EXPECT_TRUE(fs.isDirectory(programs));
}

TEST_F(ProgmanServiceTest, ProcessingStopsAtTheFirstFailingCommand) {
  // Commands before the failing one keep their effect, so G exists, while the AddItem after it
  // never runs.
  EXPECT_FALSE(execute("[CreateGroup(\"G\")][Bogus(1)][AddItem(\"C:\\a.exe\",A)]"));
  EXPECT_TRUE(system->fs().isDirectory(programs + "\\G"));
  EXPECT_FALSE(system->fs().exists(programs + "\\G\\A.lnk"));
  // A non-numeric icon index makes AddItem fail, and no link is made.
  EXPECT_FALSE(execute("[CreateGroup(\"H\")][AddItem(\"C:\\a.exe\",A,,x1)]"));
  EXPECT_FALSE(system->fs().exists(programs + "\\H\\A.lnk"));
}

// Group and item names come from scripts: whatever they say, nothing lands outside the Programs
// folder, and a name the shell cannot keep as it is is refused.
TEST_F(ProgmanServiceTest, HostileNamesStayConfined) {
  // A snapshot of the drive; binary_search below needs this list to be sorted.
  const std::vector<std::string> before = driveTree();
  // The Programs folder as the tree lists it ("users/<user>/AppData/.../Programs").
  const std::string programsTree =
      std::filesystem::relative(host(programs), dir.path() / "root" / "drive_c").string();
  // The cases cover climbing out with "..", absolute drive and UNC paths, device names even with
  // an extension, forward slashes, a trailing dot or blank, control characters, overlong or empty
  // names, an empty target and overlong arguments.
  const std::string hostile[] = {
      "[CreateGroup(\"..\\..\\..\\Windows\")]",
      "[CreateGroup(\"..\")]",
      "[CreateGroup(\".\")]",
      "[CreateGroup(\"C:\\Evil\")]",
      "[CreateGroup(\"\\\\server\\share\")]",
      "[CreateGroup(\"\\Evil\")]",
      "[CreateGroup(\"A\\..\\..\\Evil\")]",
      "[CreateGroup(\"CON\")]",
      "[CreateGroup(\"lpt1.txt\")]",
      "[CreateGroup(\"A/B\")]",
      "[CreateGroup(\"Trailing. \")]",
      "[CreateGroup(\"Tab\tName\")]",
      "[CreateGroup(\"" + std::string(300, 'x') + "\")]",
      "[CreateGroup(\"\")]",
      "[CreateGroup(G)][AddItem(\"C:\\a.exe\",..\\..\\Evil)]",
      "[CreateGroup(G)][AddItem(\"C:\\a.exe\",C:\\Evil)]",
      "[CreateGroup(G)][AddItem(\"C:\\a.exe\",NUL)]",
      "[CreateGroup(G)][AddItem(\"C:\\a.exe\",a:b)]",
      "[CreateGroup(G)][AddItem(\"C:\\a.exe\",..)]",
      "[CreateGroup(G)][AddItem(,Name)]",
      "[CreateGroup(G)][AddItem(\"C:\\a.exe\"," + std::string(250, 'n') + ")]",
      "[CreateGroup(G)][AddItem(\"C:\\a.exe\" " + std::string(2000, 'a') + ",Long)]",
  };
  for (const std::string& commands : hostile) {
    EXPECT_FALSE(execute(commands)) << commands.substr(0, 80);
    for (const std::string& path : driveTree()) {
      bool known = std::binary_search(before.begin(), before.end(), path);
      // The only new paths allowed are those of the group G, which several cases create before
      // their AddItem fails.
      bool inPrograms = path.rfind(programsTree + "/G", 0) == 0;
      EXPECT_TRUE(known || inPrograms) << commands.substr(0, 80) << " made " << path;
    }
  }
  // The folders above the drive are checked directly, since driveTree only covers drive_c.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Evil"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "root" / "Evil"));
}

TEST_F(ProgmanServiceTest, WithoutProgramsFolderNothingIsMade) {
  // With both Programs entries gone from the registry, the service has no folder to put groups in.
  system->registry().deleteValue(RootKey::CurrentUser,
                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                 "Programs");
  system->registry().deleteValue(RootKey::LocalMachine,
                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                 "Common Programs");
  const std::vector<std::string> before = driveTree();
  EXPECT_FALSE(execute("[CreateGroup(\"G\")]"));
  // A failed CreateGroup leaves the drive unchanged, and the listing of groups is empty.
  EXPECT_EQ(driveTree(), before);
  auto service = std::dynamic_pointer_cast<ProgmanService>(bus.findService("PROGMAN"));
  EXPECT_TRUE(service->groups().empty());
}

TEST_F(ProgmanServiceTest, ProgramsFolderIsWhatTheRegistrySays) {
  // The service takes the personal and common folders from these values, not from a fixed path.
  ASSERT_TRUE(system->registry().writeString(
      RootKey::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
      "Programs", "C:\\Menu\\Programme"));
  ASSERT_TRUE(system->registry().writeString(
      RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
      "Common Programs", "C:\\Menu\\Alle"));
  ASSERT_TRUE(execute("[CreateGroup(\"Demo\")][AddItem(\"C:\\d.exe\",D)]"));
  // Flag 1 sends the group to the common folder; groups() lists both folders together.
  ASSERT_TRUE(execute("[CreateGroup(\"Shared\",1)][AddItem(\"C:\\s.exe\",S)]"));
  EXPECT_TRUE(system->fs().isFile("C:\\Menu\\Programme\\Demo\\D.lnk"));
  EXPECT_TRUE(system->fs().isFile("C:\\Menu\\Alle\\Shared\\S.lnk"));
  EXPECT_FALSE(system->fs().exists(programs + "\\Demo"));
  auto service = std::dynamic_pointer_cast<ProgmanService>(bus.findService("PROGMAN"));
  EXPECT_EQ(service->groups(), (std::vector<std::string>{"Demo", "Shared"}));
}

// Common groups live under the machine's Common Programs folder, personal ones under the user's
// Programs folder; the flag chooses, and without it an existing group is found, the common one
// first, and a new group is personal.
TEST_F(ProgmanServiceTest, CommonFlagChoosesTheProgramsFolder) {
  const std::string common = system->root().shellFolder("Common Programs");
  ASSERT_FALSE(common.empty());
  FileSystem& fs = system->fs();
  struct Case {
    const char* name;
    std::vector<std::string> before;  // group folders made first ("common\X", "personal\X")
    std::string commands;
    bool ok;
    std::vector<std::string> present;  // paths that exist afterwards
    std::vector<std::string> missing;  // paths that must not exist afterwards
  };
  const Case cases[] = {
      {"FlagOneMakesACommonGroup",
       {},
       "[CreateGroup(\"Tools\",1)][AddItem(\"C:\\t.exe\",T)]",
       true,
       {"common\\Tools\\T.lnk"},
       {"personal\\Tools"}},
      {"FlagZeroMakesAPersonalGroup",
       {"common\\Tools"},
       "[CreateGroup(\"Tools\",0)][AddItem(\"C:\\t.exe\",T)]",
       true,
       {"personal\\Tools\\T.lnk"},
       {"common\\Tools\\T.lnk"}},
      {"NoFlagTakesTheExistingCommonGroup",
       {"common\\Tools"},
       "[CreateGroup(\"Tools\")][AddItem(\"C:\\t.exe\",T)]",
       true,
       {"common\\Tools\\T.lnk"},
       {"personal\\Tools"}},
      {"NoFlagTakesTheCommonGroupBeforeThePersonalOne",
       {"common\\Tools", "personal\\Tools"},
       "[CreateGroup(\"Tools\")][AddItem(\"C:\\t.exe\",T)]",
       true,
       {"common\\Tools\\T.lnk"},
       {"personal\\Tools\\T.lnk"}},
      {"NoFlagTakesAnExistingPersonalGroup",
       {"personal\\Tools"},
       "[CreateGroup(\"Tools\")][AddItem(\"C:\\t.exe\",T)]",
       true,
       {"personal\\Tools\\T.lnk"},
       {"common\\Tools"}},
      {"NoFlagMakesANewGroupPersonal",
       {},
       "[CreateGroup(\"Tools\")][AddItem(\"C:\\t.exe\",T)]",
       true,
       {"personal\\Tools\\T.lnk"},
       {"common\\Tools"}},
      {"AGroupFileParameterIsNoFlag",
       {},
       "[CreateGroup(\"Tools\",C:\\windows\\tools.grp)][AddItem(\"C:\\t.exe\",T)]",
       true,
       {"personal\\Tools\\T.lnk"},
       {"common\\Tools", "C:\\windows\\tools.grp"}},
      {"ShowGroupWithTheFlagFindsOnlyThatGroup",
       {"personal\\Tools"},
       "[ShowGroup(\"Tools\",1,1)][AddItem(\"C:\\t.exe\",T)]",
       false,
       {},
       {"common\\Tools", "personal\\Tools\\T.lnk"}},
      {"ShowGroupWithABadFlagFails",
       {"common\\Tools"},
       "[ShowGroup(\"Tools\",1,yes)][AddItem(\"C:\\t.exe\",T)]",
       false,
       {},
       {"common\\Tools\\T.lnk"}},
      {"DeleteGroupWithTheFlagLeavesTheOther",
       {"common\\Tools", "personal\\Tools"},
       "[DeleteGroup(\"Tools\",0)]",
       true,
       {"common\\Tools"},
       {"personal\\Tools"}},
      {"DeleteGroupWithoutTheFlagTakesTheCommonOne",
       {"common\\Tools", "personal\\Tools"},
       "[DeleteGroup(\"Tools\")]",
       true,
       {"personal\\Tools"},
       {"common\\Tools"}},
  };
  // Turns a case path into a guest path: "common\Tools" minus its six-letter prefix leaves
  // "\Tools", which is appended to the common folder; "personal\" is eight letters. Other paths
  // are used as they stand.
  auto resolve = [&](const std::string& p) {
    if (p.rfind("common\\", 0) == 0) return common + p.substr(6);
    if (p.rfind("personal\\", 0) == 0) return programs + p.substr(8);
    return p;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one root, so both Tools folders are emptied and removed first; one level of
    // files is enough because no case makes subfolders.
    for (const std::string& p : {common + "\\Tools", programs + "\\Tools"}) {
      if (auto entries = fs.listDirectory(p))
        for (const DirEntry& e : *entries) fs.deleteFile(p + "\\" + e.name);
      fs.removeDirectory(p);
    }
    for (const std::string& p : c.before) ASSERT_TRUE(fs.forceDirectories(resolve(p)));
    // EXPECT rather than ASSERT lets the presence checks run even when the result is wrong.
    EXPECT_EQ(execute(c.commands), c.ok);
    for (const std::string& p : c.present) EXPECT_TRUE(fs.exists(resolve(p))) << p;
    for (const std::string& p : c.missing) EXPECT_FALSE(fs.exists(resolve(p))) << p;
  }
}

TEST_F(ProgmanServiceTest, GroupsListsCommonAndPersonalGroupsOnce) {
  const std::string common = system->root().shellFolder("Common Programs");
  FileSystem& fs = system->fs();
  auto service = std::dynamic_pointer_cast<ProgmanService>(bus.findService("PROGMAN"));
  // The groups a fresh root already has (Wine's profile holds "Administrative Tools"), without Startup.
  auto withoutStartup = [](std::vector<std::string> groups) {
    std::erase_if(groups, [](const std::string& g) { return equalsIgnoreCase(g, "Startup"); });
    return groups;
  };
  std::vector<std::string> expected = withoutStartup(service->groups());
  // "Both" and "both" name the same group in the two folders, and the listing holds it once,
  // spelled as in the common folder.
  for (const std::string& p :
       {common + "\\Shared", common + "\\Both", programs + "\\both", programs + "\\Mine"})
    ASSERT_TRUE(fs.forceDirectories(p));
  // std::sort is case-sensitive, so this expectation matches the service's case-insensitive order
  // only while the names compare the same either way.
  expected.insert(expected.end(), {"Both", "Mine", "Shared"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(withoutStartup(service->groups()), expected);
}

TEST(ShellLinkTest, RefusesTextsBeyondTheirBounds) {
  ShellLink link;
  link.setPath("C:\\a.exe");
  // Serializing without a file system works for a path within its bound.
  EXPECT_TRUE(link.serialize());
  link.setArguments(std::string(ShellLink::kMaxText + 1, 'a'));
  EXPECT_FALSE(link.serialize());
  link.setArguments("");
  // The length 6 is given so that the string keeps its embedded NUL and the bytes after it.
  link.setPath(std::string("C:\\a\0b", 6));
  EXPECT_FALSE(link.serialize());
  // The drive prefix plus kMaxPath letters is three characters over the bound.
  link.setPath("C:\\" + std::string(ShellLink::kMaxPath, 'p'));
  EXPECT_FALSE(link.serialize());
}

}  // namespace
}  // namespace platform
