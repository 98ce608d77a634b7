// What the recording steps leave, read by outside tools: the shell links and group items by
// lnkinfo, the registry values by Wine's reg.exe on the root itself.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/dde/bus.h"
#include "platform/shell/progman_service.h"
#include "platform/shell/tests/lnkinfo_fields.h"
#include "setup/engine/shell_links.h"
#include "setup/engine/system_records.h"
#include "setup/engine/tests/records_fixture.h"
#include "setup/script/loading_work.h"
#include "tools/testing/wine_prefix.h"

namespace setup {
namespace {

using platform::testing::LnkFields;
using platform::testing::lnkinfo;
using testing::RecordsFixture;

// Skips each test of this fixture before its body when the lnkinfo tool is not installed, so a
// machine without it reports the tests as skipped rather than failed.
struct LnkinfoPeer : RecordsFixture {
  void SetUp() override {
    if (!platform::testing::haveLnkinfo()) GTEST_SKIP() << "lnkinfo is not installed";
  }
};

// One shell link to inspect: its Windows path, the lnkinfo fields it must show with their exact
// text, and the names of fields that must not appear at all.
struct LinkCase {
  std::string link;
  LnkFields expected;
  std::vector<std::string> absent;
};

// Runs lnkinfo on the host file behind each link and compares field by field; a status of "0" is
// required first, and absent fields are checked with count, so a field that is present but empty
// still fails.
void ExpectFields(RecordsFixture& f, const std::vector<LinkCase>& cases) {
  for (const LinkCase& c : cases) {
    LnkFields got = lnkinfo(f.host(c.link));
    EXPECT_EQ(got["status"], "0") << c.link;
    for (const auto& [name, value] : c.expected) EXPECT_EQ(got[name], value) << c.link << ": " << name;
    for (const std::string& name : c.absent) EXPECT_EQ(got.count(name), 0u) << c.link << ": " << name;
  }
}

// The first link uses every script key (target, arguments, folder, icon and icon index); the
// second gives only a target and a sub-path below Programs, so lnkinfo must report no arguments,
// working directory, icon or description for it.
TEST_F(LnkinfoPeer, ShellLinksCarryTargetArgumentsFolderAndIcon) {
  begin({"[Shortcut_1]", "total=2", "f1=%windows%\\demo.exe", "r1=-v \"a b\"", "w1=C:\\Demo",
         "i1=C:\\Demo\\demo.ico", "ii1=2", "e1=Desktop", "p1=Demo App", "f2=C:\\Demo\\tool.exe",
         "e2=Programs", "u2=\\Demo Group", "p2=Tool"});
  MakeShellLinks(context, *log, stageUi);
  // Read after begin, because the %windows% macro in f1 expands to this folder.
  const std::string w = context.state.windowsDir;
  ExpectFields(*this, {
                          {system->root().shellFolder("Desktop") + "\\Demo App.lnk",
                           {{"Local path", w + "\\demo.exe"},
                            {"Command line arguments", "-v \"a b\""},
                            {"Working directory", "C:\\Demo"},
                            {"Icon location", "C:\\Demo\\demo.ico"},
                            {"Icon index", "2"}},
                           {"Description"}},
                          {system->root().shellFolder("Programs") + "\\Demo Group\\Tool.lnk",
                           {{"Local path", "C:\\Demo\\tool.exe"}},
                           {"Command line arguments", "Working directory", "Icon location", "Description"}},
                      });
}

// The group items are made by the program-group service over the DDE bus, so the service must be
// registered on the bus before the stage runs.
TEST_F(LnkinfoPeer, GroupItemsCarryTheirShortFoldersAndIcons) {
  platform::dde::Bus bus(clock);
  ASSERT_TRUE(platform::ProgmanService::registerOn(bus, system->fs(), system->registry()));
  begin({"[prggrp_1]", "total=1", "f1=C:\\Demo\\demo.exe", "r1=/x 100%", "p1=Demo", "i1=C:\\Demo\\demo.ico",
         "ii1=3", "w1=C:\\Demo"});
  // Without the bus the stage has no service to talk to, and without groupPageApplies it makes no
  // group at all.
  context.setDdeBus(&bus);
  context.state.groupPageApplies = true;
  context.state.programGroup = "Demo Group";
  // An uninstaller in the uninstall folder gives the group its m61 item, which points at it and,
  // as checked below, carries no working directory.
  writeWin("C:\\Demo\\setup\\uninst.exe", "uninstaller");
  BuildProgramGroup(context, *log, stageUi);
  const std::string group = system->root().shellFolder("Programs") + "\\Demo Group";
  ExpectFields(
      *this,
      {
          {group + "\\Demo.lnk",
           {{"Local path", "C:\\Demo\\demo.exe"},
            {"Command line arguments", "/x 100%"},
            {"Working directory", "C:\\Demo"},
            {"Icon location", "C:\\Demo\\demo.ico"},
            {"Icon index", "3"}},
           {}},
          {group + "\\m61.lnk", {{"Local path", "C:\\Demo\\setup\\uninst.exe"}}, {"Working directory"}},
      });
}

// Wine's reg.exe on a prefix Wine made itself, which serves as the root of the stage.
class WineRegPeer : public ::testing::Test {
 protected:
  // WinePrefix::missing gives a non-empty reason when Wine cannot be used here; otherwise the
  // prefix is booted so that its registry hives exist before the stage writes into them.
  void SetUp() override {
    if (std::string why = kittest::WinePrefix::missing(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(prefix.boot()) << "wineboot failed";
  }
  // Stops the prefix's wineserver; skipped tests never booted the prefix, so there is nothing to
  // stop for them.
  void TearDown() override {
    if (!IsSkipped()) prefix.server("-k");
  }

  kittest::WinePrefix prefix;
};

TEST_F(WineRegPeer, RegReadsTheValuesTheStageWrote) {
  {
    // The stage over the prefix as a root, with its script in C:\CD; the hives are saved before
    // Wine looks (no wineserver runs now).
    // The installer is a 32-bit program: its HKLM\Software is Wine's 32-bit view.
    auto system = platform::System::open(prefix.path(), platform::ProgramBits::Bits32);
    SetupContext context(system->fs(), system->registry());
    platform::VirtualClock clock;
    platform::ui::HeadlessBackend backend{clock};
    platform::ui::Application app{backend, clock};
    // The stage's C:\CD as a host path, where setup.inf must lie so that the loading step finds
    // the script next to SETUP.EXE.
    const std::filesystem::path cd = *system->fs().toHost("C:\\CD");
    std::filesystem::create_directories(cd);
    std::ofstream(cd / "setup.inf", std::ios::binary)
        << testing::ScriptText({"[sysreg]", "total=5",
                                "k1=3",     "p1=Software\\Demo",
                                "b1=Count", "e1=$1F",
                                "k2=3",     "p2=Software\\Demo",
                                "b2=Text",  "e2=10",
                                "k3=2",     "p3=.dmo",
                                "b3=",      "e3=dmoautofile",
                                "k4=4",     "p4=Software\\Demo",
                                "b4=Path",  "e4=C:\\Program Files\\Demo\\",
                                "k5=4",     "p5=Software\\Demo",
                                "b5=",      "e5=Demo \"Pro\""});
    // Loads the script as a start from C:\CD\SETUP.EXE would; the empty argument is the rest of
    // the command line.
    ASSERT_TRUE(RunLoadingWork(context, "C:\\CD\\SETUP.EXE", ""));
    UninstallLog log(context);
    // A StageUi with all four callbacks empty: no labels or bars are collected here.
    WriteRegistryEntries(context, log, StageUi{app, {}, {}, {}, {}});
    // Writes the hives to the prefix's files, the only way Wine sees the values once the stage is
    // gone.
    system->registry().save();
  }

  // One reg query: its arguments after "reg query" and a line that must appear in its output.
  struct Case {
    const char* query;
    std::string line;  // what reg query prints for the value
  };
  // "$1F" becomes a DWORD and "10" stays a string; an empty b gives the key's default value, read
  // with /ve; the HKLM values are read from the 32-bit view.
  const Case cases[] = {
      {"HKCU\\Software\\Demo /v Count", "REG_DWORD    0x1f"},
      {"HKCU\\Software\\Demo /v Text", "REG_SZ    10"},
      {"HKCR\\.dmo /ve", "REG_SZ    dmoautofile"},
      {"HKLM\\Software\\Demo /v Path /reg:32", "REG_SZ    C:\\Program Files\\Demo\\"},
      {"HKLM\\Software\\Demo /ve /reg:32", "REG_SZ    Demo \"Pro\""},
  };
  // Each query is split at whitespace into separate arguments for wine.
  for (const Case& c : cases) {
    // The key and the options; no key here holds a space.
    std::vector<std::string> args = {"wine", "reg", "query"};
    std::istringstream words(c.query);
    for (std::string w; words >> w;) args.push_back(w);
    // prefix.run gives the exit code and the captured output of wine.
    const kittest::ProcessResult r = prefix.run(args);
    ASSERT_EQ(r.exitCode, 0) << c.query;
    // A substring search, because reg also prints the key path and the value name around the type
    // and data.
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.query << "\n" << r.out;
  }
  // Nothing at the 64-bit place.
  const kittest::ProcessResult r = prefix.run({"wine", "reg", "query", "HKLM\\Software\\Demo", "/reg:64"});
  // The HKLM values went to the 32-bit view only, so the 64-bit view has no such key and reg exits
  // with an error.
  EXPECT_NE(r.exitCode, 0) << r.out;
}

}  // namespace
}  // namespace setup
