// The start screen drawn by the Qt renderer on an offscreen screen of 1024 x 768: every gradient
// scheme and every background bitmap mode, saved under screenshots/setup/ for a reviewer, with
// the gradient, the bitmap, the logo and the title lines checked in the pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QVideoWidget>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ui/qt/tests/screenshot_support.h"
#include "setup/script/loading_work.h"
#include "setup/script/tests/qt_setup.h"
#include "setup/script/tests/script_text.h"
#include "setup/startscreen/start_screen_colors.h"
#include "setup/startscreen/tests/avi_writer.h"
#include "setup/startscreen/tmain.h"

using namespace platform;
using namespace platform::ui;
using namespace setup;
using namespace setup::testing;

namespace {

constexpr Color kMarker = Color::rgb(250, 10, 120);

// A picture with a frame, stripes and a marked top-left pixel.
Bitmap Pattern(int w, int h, Color a, Color b) {
  Bitmap bmp(w, h, a);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || ((x + y) / 8) % 2 == 0) bmp.setPixel(x, y, b);
  bmp.setPixel(0, 0, kMarker);
  return bmp;
}

struct StartScreenRender : ::testing::Test, QtSetup {
  void put(const std::string& name, const std::string& bytes) { writeWin("C:\\CD\\" + name, bytes); }

  // Shows a start screen for the script, grabs it and saves it as `name`.png.
  QImage render(const std::string& media, const std::string& name) {
    put("setup.inf",
        crlf({"[language]", "l29=Demo Product Setup", "[main]", "l1=Demo Product 2.0",
              "l2=Wireless access point tools", "l3=Demo Networks", "font=DejaVu Sans", "[media]"}) +
            media);
    EXPECT_TRUE(RunLoadingWork(context, "C:\\CD\\SETUP.EXE", ""));
    auto main = app.createForm<Tmain>(context, StartScreenSteps{});
    main->show();
    app.processMessages();
    QImage img = qt.grab(*main);
    EXPECT_TRUE(platform::ui::test::saveScreenshot(img, "setup", name));
    titleRect = main->Lbl_1.rectInForm();
    return img;
  }
  Rect titleRect;

  // Some pixel of the first title line is white (its default colour).
  bool titleShows(const QImage& img) const {
    for (int y = titleRect.top; y < titleRect.bottom(); ++y)
      for (int x = titleRect.left; x < titleRect.right(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) return true;
    return false;
  }
};

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QRgb rgb(Color c) {
  return qRgb(c.r, c.g, c.b);
}

TEST_F(StartScreenRender, EveryGradientScheme) {
  for (int scheme = 0; scheme <= 9; ++scheme) {
    SCOPED_TRACE(scheme);
    QImage img =
        render("v=" + std::to_string(scheme) + "\r\n", "start_screen_gradient_" + std::to_string(scheme));
    ASSERT_EQ(img.size(), QSize(1024, 768));
    // A pixel in the middle of band 40 on the right, away from every label.
    const int y = static_cast<int>(40 * 768 / 63.0) + 4;
    const std::optional<Color> want = GradientBandColor(scheme, 40);
    EXPECT_EQ(img.pixel(1000, y) & 0xFFFFFF, rgb(*want) & 0xFFFFFF);
    if (scheme != 0) {
      EXPECT_TRUE(titleShows(img)) << "white title over the gradient";
    }
  }
}

struct ModeCase {
  int txtr;
  QPoint at;  // where the background bitmap's top-left pixel lands
};

TEST_F(StartScreenRender, EveryBackgroundBitmapModeWithLogo) {
  put("vtu10.bmp", Pattern(160, 120, Color::rgb(230, 200, 60), Color::rgb(120, 60, 20)).toBmp());
  put("vtu11.bmp", Pattern(64, 48, Color::rgb(255, 255, 255), Color::rgb(200, 0, 0)).toBmp());
  const ModeCase cases[] = {
      {1, {0, 0}}, {2, {432, 324}}, {3, {1024 - 160 - 23, 20}}, {4, {17, 768 - 120 - 50}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.txtr);
    QImage img = render("txtr=" + std::to_string(c.txtr) + "\r\nv=3\r\nm11x=900\r\nm11y=680\r\n",
                        "start_screen_bitmap_mode_" + std::to_string(c.txtr));
    ASSERT_EQ(img.size(), QSize(1024, 768));
    EXPECT_EQ(img.pixel(c.at) & 0xFFFFFF, rgb(kMarker) & 0xFFFFFF);
    EXPECT_EQ(img.pixel(900, 680) & 0xFFFFFF, rgb(kMarker) & 0xFFFFFF) << "the logo";
    const QRgb beside = c.txtr == 1 ? rgb(kMarker) : rgb(*GradientBandColor(3, 31));
    EXPECT_EQ(img.pixel(c.txtr == 1 ? QPoint(160, 120) : QPoint(5, 380)) & 0xFFFFFF, beside & 0xFFFFFF)
        << "tiled, or the red gradient beside the bitmap";
    EXPECT_TRUE(titleShows(img));
  }
}

// The demo distribution's start screen (its script and drawn media) after the first picture of
// the show, with its sound started through Qt Multimedia (silent without a sound card).
TEST_F(StartScreenRender, DemoDistributionWithPictureShowAndSound) {
  const std::filesystem::path dist = std::filesystem::path(KIT_BINARY_DIR) / "demo" / "dist";
  if (!std::filesystem::exists(dist / "vtu0.bmp")) GTEST_SKIP() << "the demo distribution is not built";
  for (const char* f : {"setup.inf", "vtu10.bmp", "vtu11.bmp", "vtu0.bmp", "vtu1.bmp", "vtu2.bmp", "vtu.wav"})
    put(f, readAll(dist / f));
  ASSERT_TRUE(RunLoadingWork(context, "C:\\CD\\SETUP.EXE", ""));
  auto main = app.createForm<Tmain>(context, StartScreenSteps{});
  main->show();
  EXPECT_EQ(main->SelectMedia(), "C:\\CD\\vtu.wav");
  main->AdvancePictureShow(10);
  EXPECT_EQ(main->pictureIndex(), 0) << "t1 is 20";
  main->AdvancePictureShow(21);
  EXPECT_EQ(main->pictureIndex(), 1);
  app.processMessages();
  QImage img = qt.grab(*main);
  EXPECT_TRUE(platform::ui::test::saveScreenshot(img, "setup", "start_screen_demo"));
  auto bmp = Bitmap::loadFile((dist / "vtu0.bmp").string());
  ASSERT_TRUE(bmp);
  const QPoint at(512 - bmp->width() / 2,
                  static_cast<int>(std::nearbyint(768 / 3.0 - bmp->height() / 2.0 + 25)));
  EXPECT_EQ(img.pixel(at + QPoint(1, 1)) & 0xFFFFFF, rgb(bmp->pixel(1, 1)) & 0xFFFFFF)
      << "picture 0 of the show";
  main.reset();
}

// A video beside the program plays in Panel1 (with the MIDI file also there), and with lp it
// starts again each time it ends.
TEST_F(StartScreenRender, VideoPlaysInThePanelAndAgainWithLp) {
  std::vector<Bitmap> frames;
  for (int i = 0; i < 5; ++i) frames.push_back(Bitmap(64, 48, Color::rgb(40 * i, 255 - 40 * i, 128)));
  put("vtu.avi", AviFile(frames, 10));
  put("vtu.mid", "MThd");
  put("setup.inf", crlf({"[media]", "vx=320", "vy=240", "lp=1"}));
  ASSERT_TRUE(RunLoadingWork(context, "C:\\CD\\SETUP.EXE", ""));
  auto main = app.createForm<Tmain>(context, StartScreenSteps{});
  main->show();
  int ends = 0;
  auto replay = main->mm.onNotify;
  main->mm.onNotify = [&](MediaNotify n) {
    if (n == MediaNotify::Successful) ++ends;
    replay(n);
  };
  EXPECT_EQ(main->SelectMedia(), "C:\\CD\\vtu.avi");
  EXPECT_TRUE(main->Panel1.visible());
  EXPECT_TRUE(main->mm.isOpen());
  // Half a second of video: two ends mean it was played again after the first.
  QElapsedTimer waited;
  waited.start();
  while (ends < 2 && waited.elapsed() < 15000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_GE(ends, 2);
  QWidget* panel = qt.widgetOf(main->Panel1);
  ASSERT_NE(panel, nullptr);
  auto* video = panel->findChild<QVideoWidget*>();
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->size(), QSize(320, 240));
  EXPECT_TRUE(platform::ui::test::saveScreenshot(qt.grab(*main), "setup", "start_screen_video"));
  main.reset();
}

}  // namespace
