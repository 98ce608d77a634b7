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

const std::filesystem::path kDemo = std::filesystem::path(KIT_SOURCE_DIR) / "examples/demo";

std::string HostBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct DemoCase {
  const char* name;
  std::vector<std::string> packArgs;
};

struct Demo : RunFixture, ::testing::WithParamInterface<DemoCase> {};

TEST_P(Demo, InstallsTheSampleProduct) {
  std::vector<std::string> args = {"pack",
                                   "--product",
                                   (kDemo / "product").string(),
                                   "--inf",
                                   (kDemo / "setup.inf").string(),
                                   "--out",
                                   host("C:\\CD").string()};
  args.insert(args.end(), GetParam().packArgs.begin(), GetParam().packArgs.end());
  std::ostringstream out, err;
  ASSERT_EQ(mkdist::RunCommandLine(args, out, err), 0) << err.str();

  ui.responder().alwaysAnswer({});
  startUp(HostBytes(host("C:\\CD\\setup.inf")));
  makeRunWindows();
  for (int i = 0; i < 12 && installationRuns == 0; ++i) {
    if (wizard->ebn_reg.visible()) wizard->Edit1.type("Demo User");
    wizard->Btn_weiter.click();
  }
  ASSERT_EQ(installationRuns, 1);

  const std::string dir = "C:\\Program Files\\Demo AP\\";
  const std::pair<std::string, std::string> files[] = {{dir + "demoap.exe", "demoap.exe"},
                                                       {dir + "doc\\readme.txt", "readme.txt"},
                                                       {dir + "data\\channels.dat", "data/channels.dat"},
                                                       {dir + "data\\regions.ini", "data/regions.ini"}};
  for (const auto& [win, source] : files)
    EXPECT_EQ(readWin(win), HostBytes(kDemo / "product" / source)) << win;
  const std::string log = readWin(dir + "setup\\uninst.log");
  EXPECT_NE(
      log.find("[Option_1]\r\ntotal=2\r\nf1=" + dir + "demoap.exe\r\nf2=" + dir + "doc\\readme.txt\r\n"),
      std::string::npos)
      << log;
  EXPECT_EQ(system->registry().readString(
                RootKey::LocalMachine,
                "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoAPUtility", "DisplayName"),
            "Demo Access Point Utility");
  EXPECT_TRUE(context.state.exitRequested);
  std::vector<std::string> boxes = boxTexts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), ScriptMessage(context, 21));
}

INSTANTIATE_TEST_SUITE_P(Packs, Demo,
                         ::testing::Values(DemoCase{"OneDisk", {}},
                                           DemoCase{"FourKilobyteDisks", {"--disk-size", "4K"}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
