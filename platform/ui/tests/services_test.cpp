// Resources by number, the file-open dialog's filter text, and the headless file dialog and help.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/application.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/headless.h"
#include "platform/ui/resources.h"
#include "tools/testing/temp_dir.h"

using namespace platform;
using namespace platform::ui;

namespace {

// parseFileFilter splits the text on '|' into description and pattern pairs, and splits the
// patterns on ';', dropping the empty piece after a trailing ';'. Empty text, or a description
// with no patterns, yields no filter.
TEST(FileFilter, ParsesTheSystemsFilterText) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::vector<std::string>>> filters;
  } cases[] = {
      {"Text Files (*.txt)|*.txt;|All Files (*.*)|*.*||",
       {{"Text Files (*.txt)", {"*.txt"}}, {"All Files (*.*)", {"*.*"}}}},
      {"Pictures|*.bmp;*.dib||", {{"Pictures", {"*.bmp", "*.dib"}}}},
      {"A|*.a||B|*.b", {{"A", {"*.a"}}}},  // "||" ends the list
      {"", {}},
      {"Lonely description", {}},
  };
  for (const auto& c : cases) {
    const auto got = parseFileFilter(c.text);
    // The sizes are asserted first so the loop below never indexes past the shorter vector.
    ASSERT_EQ(got.size(), c.filters.size()) << c.text;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].description, c.filters[i].first);
      EXPECT_EQ(got[i].patterns, c.filters[i].second);
    }
  }
}

// Only the last path component counts for the dot test, with both '/' and '\\' as separators:
// "/a.b/macs" gains ".txt" while "macs.lst" keeps its own extension. An empty name or an empty
// extension is returned unchanged.
TEST(FileFilter, DefaultExtensionOnlyForANameWithoutOne) {
  struct Case {
    const char* name;
    const char* ext;
    const char* result;
  } cases[] = {
      {"macs", "txt", "macs.txt"},
      {"macs.lst", "txt", "macs.lst"},
      {"/a.b/macs", "txt", "/a.b/macs.txt"},
      {"c:\\x.y\\macs", "txt", "c:\\x.y\\macs.txt"},
      {"macs", "", "macs"},
      {"", "txt", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(withDefaultExtension(c.name, c.ext), c.result) << c.name;
}

// Members are built in declaration order: the backend and the application both take the clock, and
// dir needs temp, so reordering them would use objects not yet built.
struct Services : ::testing::Test {
  VirtualClock clock;
  HeadlessBackend ui{clock};
  Application app{ui, clock};
  kittest::TempDir temp{"ui-services"};
  std::filesystem::path dir = temp.path();
  Services() { std::filesystem::create_directories(dir / "help"); }
};

// A numbered bitmap comes either from one added in memory or from "<number>.bmp" in the resource
// folder. Junk contents, a folder of that name, a missing file and a negative number all give an
// empty optional.
TEST_F(Services, BitmapsComeFromMemoryOrTheFolder) {
  Bitmap red(4, 3, Color{200, 30, 40});
  std::ofstream(dir / "141.bmp", std::ios::binary) << red.toBmp();
  std::ofstream(dir / "142.bmp", std::ios::binary) << "not a picture";
  std::filesystem::create_directories(dir / "143.bmp");
  app.resources().setFolder(dir);
  app.resources().addBitmap(150, Bitmap(2, 2, colors::white));

  auto fromFile = LoadBitmapResource(app, 141);
  ASSERT_TRUE(fromFile.has_value());
  EXPECT_EQ(fromFile->width(), 4);
  EXPECT_EQ(fromFile->pixel(0, 0), (Color{200, 30, 40}));
  EXPECT_FALSE(LoadBitmapResource(app, 142).has_value()) << "not a picture";
  EXPECT_FALSE(LoadBitmapResource(app, 143).has_value()) << "a folder";
  EXPECT_FALSE(LoadBitmapResource(app, 144).has_value()) << "missing";
  EXPECT_FALSE(LoadBitmapResource(app, -1).has_value());
  ASSERT_TRUE(LoadBitmapResource(app, 150).has_value());
  EXPECT_EQ(LoadBitmapResource(app, 150)->width(), 2);
}

TEST_F(Services, StringTable) {
  app.resources().addString(128, "&About snmp...");
  EXPECT_EQ(LoadStringResource(app, 128), "&About snmp...");
  EXPECT_TRUE(app.resources().hasString(128));
  EXPECT_EQ(LoadStringResource(app, 129), "");
  EXPECT_FALSE(app.resources().hasString(129));
}

TEST_F(Services, HelpIsRecordedWithItsTopicFile) {
  app.resources().setFolder(dir);
  app.showHelp(2004);
  app.showHelp(2002);
  // Contexts are recorded in call order, and each topic path is the resource folder's help
  // subfolder plus "<context>.html".
  EXPECT_EQ(ui.helpContexts(), (std::vector<int>{2004, 2002}));
  EXPECT_EQ(ui.helpTopics().front(), dir / "help" / "2004.html");
}

// Queued answers are used in order: a path, then a cancel given as nullopt. A third request with
// nothing queued throws UnexpectedDialog but is still recorded, which makes three requests, and no
// queued answer is left unused.
TEST_F(Services, FileDialogsAreAnsweredInOrderAndNeverWithoutAnAnswer) {
  ui.responder().answerFileDialog("/tmp/a.txt");
  ui.responder().answerFileDialog(std::nullopt);
  FileOpenRequest r;
  r.filter = "Text Files (*.txt)|*.txt;||";
  r.defaultExtension = "txt";
  EXPECT_EQ(app.openFileDialog(r), std::optional<std::string>("/tmp/a.txt"));
  EXPECT_EQ(app.openFileDialog(r), std::nullopt);
  EXPECT_THROW(app.openFileDialog(r), UnexpectedDialog);
  ASSERT_EQ(ui.responder().fileDialogs().size(), 3u);
  EXPECT_EQ(ui.responder().fileDialogs()[0].defaultExtension, "txt");
  EXPECT_TRUE(ui.responder().unmet().empty());
}

}  // namespace
