// The ".lnk" files the shell link object and the program-group service write, read back by
// lnkinfo (liblnk).
#include <gtest/gtest.h>
#include <stdio.h>

#include <map>

#include "platform/fs/file_system.h"
#include "platform/shell/shell_link.h"
#include "platform/shell/tests/lnkinfo_fields.h"
#include "platform/shell/tests/shell_root.h"

namespace platform {
namespace {

using Fields = testing::LnkFields;
using testing::lnkinfo;

// Runs only where the lnkinfo tool is found, and reads back links written by the fixture's service
// or by a ShellLink.
class LnkinfoPeerTest : public testing::ShellRoot {
 protected:
  void SetUp() override {
    if (!testing::haveLnkinfo()) GTEST_SKIP() << "lnkinfo is not installed";
  }
};

TEST_F(LnkinfoPeerTest, ProgramGroupItemsReadBackWithTargetArgumentsFolderAndIcon) {
  // Three items in one group: one with only a target; one with quoted arguments, icon index 2 and
  // a working folder; and one whose names hold a byte outside ASCII.
  ASSERT_TRUE(execute(
      "[CreateGroup(\"Demo Product\")][AddItem(\"C:\\Program Files\\Demo\\uninst.exe\",Uninstall Demo)]\r\n"
      "[AddItem(\"C:\\Program Files\\Demo\\demo.exe\" -v \"a b\",Demo 100%,C:\\PROGRA~1\\Demo\\demo.ico,2,,,"
      "C:\\PROGRA~1\\Demo)]\r\n"
      "[AddItem(\"C:\\Demo\\caf\xE9.exe\",Caf\xE9,C:\\Demo\\caf\xE9.exe,0)]\r\n"));
  struct Case {
    std::string link;
    Fields expected;
    std::vector<std::string> absent;
  };
  // absent lists fields lnkinfo must not print at all, such as arguments for an item given none,
  // or Description for an item whose name only became its file name.
  const Case cases[] = {
      {"Uninstall Demo.lnk",
       {{"Local path", "C:\\Program Files\\Demo\\uninst.exe"},
        {"Icon index", "0"},
        {"Drive type", "Fixed (3)"}},
       {"Command line arguments", "Working directory", "Icon location"}},
      {"Demo 100%.lnk",
       {{"Local path", "C:\\Program Files\\Demo\\demo.exe"},
        {"Command line arguments", "-v \"a b\""},
        {"Working directory", "C:\\PROGRA~1\\Demo"},
        {"Icon location", "C:\\PROGRA~1\\Demo\\demo.ico"},
        {"Icon index", "2"}},
       {"Description"}},
      {"Caf\xC3\xA9.lnk",  // the host name is UTF-8
       {{"Local path", "C:\\Demo\\caf\xC3\xA9.exe"}, {"Icon location", "C:\\Demo\\caf\xC3\xA9.exe"}},
       {"Working directory"}},
  };
  // The group's folder on the host; each item's link file inside it is named after the item.
  std::filesystem::path group = host(programs + "\\Demo Product");
  for (const Case& c : cases) {
    Fields f = lnkinfo(group / c.link);
    EXPECT_EQ(f["status"], "0") << c.link;
    // f[name] adds an empty entry for a field lnkinfo left out, which then fails the comparison;
    // absence is therefore checked with count.
    for (const auto& [name, value] : c.expected) EXPECT_EQ(f[name], value) << c.link << ": " << name;
    for (const std::string& name : c.absent) EXPECT_EQ(f.count(name), 0u) << c.link << ": " << name;
  }
}

TEST_F(LnkinfoPeerTest, ShellLinkRecordsAnExistingTargetsSizeAttributesAndDate) {
  FileSystem& fs = system->fs();
  ASSERT_TRUE(fs.forceDirectories("C:\\Demo"));
  // A 10-byte target that exists, so serialize can record its size, attributes and date.
  File target = fs.create("C:\\Demo\\demo.exe");
  target.write("0123456789", 10);
  target.close();
  // The date is set explicitly so that the year 2001 can be looked for in the modification time.
  ASSERT_TRUE(fs.setDosDateTime("C:\\Demo\\demo.exe", *DosDateTime::pack(2001, 2, 3, 4, 5, 6)));

  ShellLink link;
  link.setArguments("/x");
  link.setPath("C:\\Demo\\demo.exe");
  link.setWorkingDirectory("C:\\Demo");
  // Index -1 checks that a negative index survives the unsigned header field.
  link.setIconLocation("C:\\Demo\\demo.exe", -1);
  link.setDescription("Demo program");
  std::string linkPath = system->root().shellFolder("Desktop") + "\\Demo.lnk";
  ASSERT_TRUE(link.save(fs, linkPath));
  ASSERT_TRUE(link.save(fs, linkPath)) << "an existing link is replaced";

  Fields f = lnkinfo(host(linkPath));
  EXPECT_EQ(f["Local path"], "C:\\Demo\\demo.exe");
  EXPECT_EQ(f["File size"], "10 bytes");
  EXPECT_EQ(f["Icon index"], "-1");
  EXPECT_EQ(f["Description"], "Demo program");
  EXPECT_EQ(f["Command line arguments"], "/x");
  // A nonzero value shows that the existing target's attributes were read.
  EXPECT_NE(f["File attribute flags"], "0x00000000");
  EXPECT_NE(f["Modification time"].find("2001"), std::string::npos) << f["Modification time"];
}

TEST_F(LnkinfoPeerTest, ShareAndRelativeTargets) {
  struct Case {
    std::string target, field, value;
  };
  const Case cases[] = {
      {"\\\\SERVER\\share\\dir\\p.exe", "Network path", "\\\\SERVER\\share\\dir\\p.exe"},
      {"notepad.exe", "Relative path", "notepad.exe"},
  };
  for (const Case& c : cases) {
    ShellLink link;
    link.setPath(c.target);
    // Every case reuses the same link file, and each save replaces it.
    ASSERT_TRUE(link.save(system->fs(), "C:\\temp\\x.lnk"));
    Fields f = lnkinfo(host("C:\\temp\\x.lnk"));
    EXPECT_EQ(f[c.field], c.value) << c.target;
    EXPECT_EQ(f.count("Local path"), 0u) << c.target;
  }
}

}  // namespace
}  // namespace platform
