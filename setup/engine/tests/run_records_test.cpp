// A whole run with every recording step: a shared library that registers itself, a font, an
// association, a shell link, the program group, a text line, an INI entry and a registry entry,
// and the order in which the uninstall log lists them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "platform/dde/bus.h"
#include "platform/ini/ini_file.h"
#include "platform/shell/font_table.h"
#include "platform/shell/progman_service.h"
#include "setup/engine/system_records.h"
#include "setup/engine/tests/run_fixture.h"

namespace setup {
namespace {

using platform::RootKey;
using testing::ProductFile;
using testing::RunFixture;

// Reads a host file whole, in binary, so CR LF pairs and library bytes come back unchanged.
std::string ReadHost(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A run with the program-group service on a DDE bus, a font table to collect fonts, and a mark
// file that the self-registering test library writes to.
struct RunRecords : RunFixture {
  platform::dde::Bus bus{clock};
  platform::FontTable fonts;
  std::filesystem::path mark = temp.path() / "registered.txt";

  // registerOn's result is not checked here; the group files asserted in the test show whether the
  // service was reached.
  RunRecords() {
    platform::ProgmanService::registerOn(bus, system->fs(), system->registry());
    context.setDdeBus(&bus);
    context.setFonts(&fonts);
    ::setenv("KIT_REGISTER_MARK", mark.c_str(), 1);
  }
  // Removes the variable again so later tests in the same process do not find a mark file set.
  ~RunRecords() override { ::unsetenv("KIT_REGISTER_MARK"); }
};

// The order of the expected log sections below follows the order in which the run writes them.
TEST_F(RunRecords, EveryStepRecordsInTheRunsOrder) {
  // An uninstaller on the CD, so the group gets its m61 item; autoexec.bat must exist, as text
  // lines only go to existing files.
  writeWin("C:\\CD\\vtu_u32.ex_", "uninstaller");
  writeWin("C:\\Demo\\autoexec.bat", "@echo off\r\n");
  std::vector<std::string> lines = {
      "[software]", "name_display=Demo", "name=DemoApp", "dir=C:\\Demo", "prggrp=Demo Group", "o_standard=1",
      "Opt1_name=Program", "Opt1_space=100", "Opt1_standard=1", "[uninst]", "yes=1", "prggrp=1", "[media]",
      "readme=none", "[dirs_1]", "total=1", "d0=%install%\\", "d1=%fonts%\\",
      // the association, the link, the group item
      "[ext_1]", "total=1", "e1=dmo", "n1=Demo data", "f1=%install%\\app.exe", "c1=%1", "[Shortcut_1]",
      "total=1", "f1=%install%\\app.exe", "e1=Desktop", "p1=Demo", "[prggrp_1]", "total=1",
      "f1=%install%\\app.exe", "p1=Demo",
      // a text line, an INI entry, a registry entry
      "[dos1]", "file=C:\\Demo\\autoexec.bat", "total=1", "1=SET DEMO=1", "[ini_0]", "inis=1", "not32=0",
      "n=%install%\\demo.ini", "s1=Demo", "k1=On", "v1=1", "[sysreg]", "total=1", "k1=3", "p1=Software\\Demo",
      "b1=Dir", "e1=%install%"};
  // Keys count per option from 1, so app.exe is f1, shared.dll f2 and demo.ttf f3; the font uses
  // directory index 1, which the script maps to %fonts%.
  std::vector<std::string> options = pack({
      {1, "app.exe", "program", 0},
      {1, "shared.dll", ReadHost(KIT_REGISTER_OK), 0},
      {1, "demo.ttf", "font", 1},
  });
  lines.insert(lines.end(), options.begin(), options.end());
  // shared.dll (key 2) is counted and registers itself.
  lines.insert(std::find(lines.begin(), lines.end(), "[Option_1]") + 1, {"h2=1", "x2=1"});
  // The single message box the whole run may show.
  ui.responder().expectMessage("m21");
  install(testing::ScriptText(lines));
  ASSERT_EQ(boxTexts(), std::vector<std::string>{"m21"});

  const std::string font = context.state.fontsDir + "\\demo.ttf";
  const std::string desktopLink = system->root().shellFolder("Desktop") + "\\Demo.lnk";
  const std::string programs = system->root().shellFolder("Programs");
  platform::Registry& reg = system->registry();
  EXPECT_EQ(reg.readDword(RootKey::LocalMachine, kSharedDllsKey, "C:\\Demo\\shared.dll"), 1u);
  // The test library wrote this line exactly once, so self-registration ran once.
  EXPECT_EQ(ReadHost(mark), "registered 0\n");
  EXPECT_EQ(fonts.fonts(), std::vector<std::string>{font});
  EXPECT_EQ(reg.readString(RootKey::ClassesRoot, ".dmo", ""), "dmoautofile");
  EXPECT_TRUE(system->fs().isFile(desktopLink));
  EXPECT_TRUE(system->fs().isFile(programs + "\\Demo Group\\Demo.lnk"));
  EXPECT_TRUE(system->fs().isFile(programs + "\\Demo Group\\m61.lnk"));
  EXPECT_EQ(readWin("C:\\Demo\\autoexec.bat"), "@echo off\r\nSET DEMO=1\r\n");
  EXPECT_EQ(readWin("C:\\Demo\\demo.ini"), "[Demo]\r\nOn=1\r\n\r\n");
  EXPECT_EQ(reg.readString(RootKey::CurrentUser, "Software\\Demo", "Dir"), "C:\\Demo");

  // The uninstall log is read back as INI text to check its sections and keys.
  platform::IniFile log = platform::IniFile::fromText(readWin("C:\\Demo\\setup\\uninst.log"));
  EXPECT_EQ(
      log.sectionNames(),
      (std::vector<std::string>{"info", "files", "directories", "extensions", "language", "uninst", "fileset",
                                "dirs_1", "Option_1", "SharedDLLs", "ext_1", "prggrp_1", "sysreg"}));
  struct Key {
    const char* section;
    const char* key;
    std::string value;
  };
  // The desktop link is logged as f4, after the three product files, and total follows at 4;
  // dirs_1 gets the desktop folder as d2 after the script's d0 and d1, so its total is 2.
  const Key keys[] = {
      {"Option_1", "f2", "C:\\Demo\\shared.dll"},
      {"Option_1", "x2", "1"},
      {"Option_1", "f3", font},
      {"Option_1", "f4", desktopLink},  // the link after the component's files
      {"Option_1", "total", "4"},
      {"dirs_1", "d2", system->root().shellFolder("Desktop") + "\\"},
      {"dirs_1", "total", "2"},
      {"SharedDLLs", "1", "C:\\Demo\\shared.dll"},
      {"ext_1", "e1", "dmo"},
      {"info", "prggrp", "Demo Group"},
      {"uninst", "prggrp_u", "m61"},
      {"prggrp_1", "e1", "Demo"},
      {"sysreg", "p1", "Software\\Demo"},
      {"sysreg", "b1", "Dir"},
  };
  for (const Key& k : keys)
    EXPECT_EQ(log.readString(k.section, k.key, "<none>"), k.value) << k.section << "/" << k.key;
  // Software\Demo had no Dir value before the run, so no old value is logged for it.
  EXPECT_FALSE(log.valueExists("sysreg", "e1")) << "no value before";
}

}  // namespace
}  // namespace setup
