// The font table: files of the root join it once, under their normalised path; others do not.
#include "platform/shell/font_table.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/system/system.h"
#include "tools/testing/temp_dir.h"

namespace platform {
namespace {

TEST(FontTable, RecordsFilesOfTheRootOnceAndCountsBroadcasts) {
  kittest::TempDir dir;
  auto system = System::create(dir.path() / "root");
  const std::string fonts = system->root().fontsDir();
  std::ofstream(*system->fs().toHost(fonts + "\\demo.ttf")) << "font";

  FontTable table;
  struct Case {
    std::string path;
    bool added;
  };
  const Case cases[] = {
      {fonts + "\\demo.ttf", true},
      {fonts + "\\DEMO.TTF", true},  // the same file, differently spelled
      {fonts + "\\none.ttf", false},
      {fonts, false},  // a folder is no font file
  };
  for (const Case& c : cases) EXPECT_EQ(table.addFontResource(system->fs(), c.path), c.added) << c.path;
  ASSERT_EQ(table.fonts().size(), 1u);
  EXPECT_EQ(table.fonts()[0], fonts + "\\demo.ttf");
  EXPECT_EQ(table.fontChangeBroadcasts(), 0);
  table.broadcastFontChange();
  EXPECT_EQ(table.fontChangeBroadcasts(), 1);
}

}  // namespace
}  // namespace platform
