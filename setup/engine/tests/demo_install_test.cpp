// The sample distribution of examples/demo, packed with the packer's command line onto one disk
// and onto 4 KB disks, installed into a fresh root by walking the wizard to its end.
#include <gtest/gtest.h>

#include <sstream>

#include "setup/engine/tests/run_fixture.h"
#include "setup/script/script_message.h"
#include "tools/mkdist/cli.h"

using namespace platform;
using namespace setup;
using namespace setup::testing;

namespace {

// setup.inf comes from the source tree, while the product files come from the build tree.
const std::filesystem::path kDemo = std::filesystem::path(KIT_SOURCE_DIR) / "examples/demo";
// The product as the build gathers it: product/ and the built program demoap.exe.
const std::filesystem::path kProduct = std::filesystem::path(KIT_BINARY_DIR) / "demo/product";

// Reads a host file whole as bytes; a file that cannot be opened gives an empty string.
std::string HostBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// packArgs are appended to the pack command line, and name becomes the instance's test name
// suffix.
struct DemoCase {
  const char* name;
  std::vector<std::string> packArgs;
};

struct Demo : RunFixture, ::testing::WithParamInterface<DemoCase> {};

TEST_P(Demo, InstallsTheSampleProduct) {
  std::vector<std::string> args = {"pack",
                                   "--product",
                                   kProduct.string(),
                                   "--inf",
                                   (kDemo / "setup.inf").string(),
                                   "--out",
                                   host("C:\\CD").string()};
  args.insert(args.end(), GetParam().packArgs.begin(), GetParam().packArgs.end());
  std::ostringstream out, err;
  ASSERT_EQ(mkdist::RunCommandLine(args, out, err), 0) << err.str();

  ui.responder().alwaysAnswer({});
  // The run starts from the packed setup.inf in C:\CD rather than the source copy, so the packer's
  // output drives it.
  startUp(HostBytes(host("C:\\CD\\setup.inf")));
  makeRunWindows();
  // Clicks Next at most 12 times. The registration page needs a user name, which later appears in
  // demoap.ini as Name=Demo User.
  for (int i = 0; i < 12 && installationRuns == 0; ++i) {
    if (wizard->ebn_reg.visible()) wizard->Edit1.type("Demo User");
    wizard->Btn_weiter.click();
  }
  // Exactly one installation must have run within those clicks.
  ASSERT_EQ(installationRuns, 1);

  const std::string dir = "C:\\Program Files\\Demo AP\\";
  const std::pair<std::string, std::string> files[] = {{dir + "demoap.exe", "demoap.exe"},
                                                       {dir + "doc\\readme.txt", "readme.txt"},
                                                       {dir + "data\\channels.dat", "data/channels.dat"},
                                                       {dir + "data\\regions.ini", "data/regions.ini"}};
  for (const auto& [win, source] : files) EXPECT_EQ(readWin(win), HostBytes(kProduct / source)) << win;
  const std::string desktopLink = system->root().shellFolder("Desktop") + "\\Demo AP Utility.lnk";
  EXPECT_TRUE(system->fs().isFile(desktopLink));
  // The uninstall log lives in the setup subfolder of the install folder.
  const std::string log = readWin(dir + "setup\\uninst.log");
  // The component's files, then its link on the desktop.
  EXPECT_NE(log.find("[Option_1]\r\ntotal=3\r\nf1=" + dir + "demoap.exe\r\nf2=" + dir +
                     "doc\\readme.txt\r\nf3=" + desktopLink + "\r\n"),
            std::string::npos)
      << log;
  // The shared library is listed once in the log's SharedDLLs section.
  EXPECT_NE(log.find("[SharedDLLs]\r\ntotal=1\r\n1=" + dir + "apshared.dll\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[prggrp_1]\r\ntotal=2\r\ne1=Demo AP Utility\r\ne2=Read me\r\n"), std::string::npos)
      << log;

  // The hidden component: a registry file, the shared library with its count, the font.
  const std::pair<std::string, std::string> hidden[] = {
      {"C:\\windows\\demoap.reg", "demoap.reg"},
      {dir + "apshared.dll", "apshared.dll"},
      {"C:\\windows\\Fonts\\demoap.ttf", "fonts/demoap.ttf"}};
  for (const auto& [win, source] : hidden) EXPECT_EQ(readWin(win), HostBytes(kProduct / source)) << win;
  // After a fresh install the library's shared-use count is exactly 1.
  platform::Registry& reg = system->registry();
  EXPECT_EQ(reg.readDword(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                          dir + "apshared.dll"),
            1u);
  // The association, the INI entries, the registry section and the final program's import.
  EXPECT_EQ(reg.readString(RootKey::ClassesRoot, ".dap", ""), "dapautofile");
  // The Data line holds the install folder, so the script's value went through macro expansion.
  EXPECT_EQ(readWin(dir + "demoap.ini"),
            "[Paths]\r\nData=" + dir + "data\r\n\r\n[User]\r\nName=Demo User\r\n\r\n");
  const std::string productKey = "Software\\Demo Networks\\Demo AP";
  EXPECT_EQ(reg.readString(RootKey::CurrentUser, productKey, "InstallDir"), "C:\\Program Files\\Demo AP");
  EXPECT_EQ(reg.readString(RootKey::CurrentUser, productKey, "Version"), "1.0");
  // The folder the program reads back, machine-wide.
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, productKey, "InstallDir"), "C:\\Program Files\\Demo AP");
  EXPECT_EQ(reg.readString(RootKey::CurrentUser, productKey + "\\Defaults", "Region"), "EU");
  // Channel is stored as a DWORD and Region as a string under the same Defaults key.
  EXPECT_EQ(reg.readDword(RootKey::CurrentUser, productKey + "\\Defaults", "Channel"), 6u);
  EXPECT_EQ(system->registry().readString(
                RootKey::LocalMachine,
                "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoAPUtility", "DisplayName"),
            "Demo Access Point Utility");
  EXPECT_TRUE(context.state.exitRequested);
  std::vector<std::string> boxes = boxTexts();
  // The script's closing message, then the installer's own.
  ASSERT_GE(boxes.size(), 2u);
  // The script's closing text must be the second-to-last box, and script message 21 the last.
  EXPECT_EQ(boxes[boxes.size() - 2], "Thank you for installing Demo Access Point Utility.");
  EXPECT_EQ(boxes.back(), ScriptMessage(context, 21));
}

// The same install runs from one disk, from 8K disks and from 4K disks; the disk size is the only
// pack option that changes.
INSTANTIATE_TEST_SUITE_P(Packs, Demo,
                         ::testing::Values(DemoCase{"OneDisk", {}},
                                           DemoCase{"TwoEightKilobyteDisks", {"--disk-size", "8K"}},
                                           DemoCase{"FourKilobyteDisks", {"--disk-size", "4K"}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
