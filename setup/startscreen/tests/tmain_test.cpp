// The start screen on the headless backend: its palette, the gradient of every scheme read back
// from the painted pixels, the background bitmap in its four modes, the logo, the title lines and
// their shadows, the video panel, the picture show, the media choice and replay, and the order of
// what its creation and destruction run.
#include "setup/startscreen/tmain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "setup/startscreen/tests/start_screen_fixture.h"

using namespace platform::ui;
using namespace setup;
using namespace setup::testing;

namespace {

// kMarker appears only at a picture's top-left pixel, so finding it on screen shows where the
// picture's origin landed. kBody at the opposite corner proves the full size was drawn.
constexpr Color kMarker = Color::rgb(250, 10, 120);
constexpr Color kBody = Color::rgb(20, 200, 40);

// A picture of one colour with a marked top-left pixel, so a test can find where it landed.
Bitmap Marked(int w, int h, Color body = kBody) {
  Bitmap b(w, h, body);
  b.setPixel(0, 0, kMarker);
  return b;
}

// Band i of the gradient owns the rows from trunc(i * step) - 1 up to the next band's first row.
struct BandRows {
  int first;
  int last;
};
// On 768 rows, step is about 12.19: band 0 covers rows 0 to 10, band 1 rows 11 to 22, band 2 rows
// 23 to 34, and band 63 runs to the last row. The max keeps band 0 from starting at -1.
BandRows Rows(int band, int height) {
  const double step = height / 63.0;
  const int first = std::max(0, static_cast<int>(band * step) - 1);
  const int last = band == 63 ? height - 1 : static_cast<int>((band + 1) * step) - 2;
  return {first, last};
}

// The form object outlives destroy(), so the test can still read its palette, which destroy()
// leaves empty.
TEST_F(StartScreenTest, PaletteHasSixtyFourBluesAndIsDeletedWithTheForm) {
  loadScript({"[main]"});
  auto main = makeMain();
  ASSERT_EQ(main->palette().entries.size(), 64u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(main->palette().entries[i], Color::rgb(0, 0, 255 - 4 * i)) << i;
  main->destroy();
  EXPECT_TRUE(main->palette().entries.empty());
}

// colour receives s = 255 - 4 * band and returns the band colour expected for the scheme.
struct SchemeCase {
  int scheme;
  std::function<Color(int s)> colour;
};

// Each case reloads the script and makes a new form. It then checks the first and last row of all
// 64 bands at the left edge, the middle and the right edge.
TEST_F(StartScreenTest, GradientBandsOfEveryScheme) {
  const SchemeCase cases[] = {
      {0, [](int) { return Color::rgb(255, 255, 255); }},
      {1, [](int s) { return Color::rgb(0, 0, s); }},
      {2, [](int s) { return Color::rgb(0, s, 0); }},
      {3, [](int s) { return Color::rgb(s, 0, 0); }},
      {4, [](int s) { return Color::rgb(s, s, 0); }},
      {5, [](int s) { return Color::rgb(s, s, 255); }},
      {6, [](int s) { return Color::rgb(s, 255, s); }},
      {7, [](int s) { return Color::rgb(255, s, s); }},
      {8, [](int s) { return Color::rgb(255, 255, s); }},
      {9, [](int) { return Color::rgb(0, 0, 0); }},
      // An unknown scheme keeps the brush the form had: its navy background.
      {12, [](int) { return colors::navy; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("scheme " + std::to_string(c.scheme));
    loadScript({"[media]", "v=" + std::to_string(c.scheme)});
    auto main = makeMain();
    const Bitmap& px = painted(*main);
    ASSERT_EQ(px.height(), 768);
    ASSERT_EQ(px.width(), 1024);
    for (int band = 0; band < 64; ++band) {
      // Band 40 gives s = 95, so scheme 5 expects (95, 95, 255) there.
      const Color want = c.colour(255 - 4 * band);
      const BandRows rows = Rows(band, px.height());
      for (int y : {rows.first, rows.last})
        for (int x : {0, 512, 1023})
          ASSERT_EQ(px.pixel(x, y), want) << "band " << band << " at " << x << "," << y;
    }
  }
}

// With brd=1 the form is shorter than the screen, yet its top row is band 0's blue 255 and its
// bottom row is band 63's blue 3. The gradient is spread over the window's own height.
TEST_F(StartScreenTest, DefaultSchemeIsBlueAndFillsAWindowWithBorder) {
  loadScript({"[main]", "brd=1"});
  auto main = makeMain();
  const Bitmap& px = painted(*main);
  EXPECT_LT(px.height(), 768) << "the border takes part of the screen";
  EXPECT_EQ(px.pixel(0, 0), Color::rgb(0, 0, 255));
  EXPECT_EQ(px.pixel(px.width() - 1, px.height() - 1), Color::rgb(0, 0, 255 - 4 * 63));
}

struct BitmapModeCase {
  std::string txtr;  // empty: key missing
  bool withLine3;
  Point at;       // where the bitmap's top-left pixel lands; x < 0: not drawn
  bool gradient;  // the gradient shows beside the bitmap
};

// A 40 x 30 picture centred in mode 2 starts at 512 - 20 = 492 and 384 - 15 = 369. Mode 3 ends 23
// pixels from the right edge at row 20. Mode 4 sits at x 17, 20 pixels up from the bottom, or 50
// when the script sets l3. Mode 7 draws nothing.
TEST_F(StartScreenTest, BackgroundBitmapInItsModes) {
  const int w = 40, h = 30;
  const BitmapModeCase cases[] = {
      {"", false, {0, 0}, false},
      {"1", false, {0, 0}, false},
      {"2", false, {492, 369}, true},  // nearest(512 - 20), nearest(384 - 15)
      {"3", false, {1024 - 40 - 23, 20}, true},
      {"4", false, {17, 768 - 30 - 20}, true},
      {"4", true, {17, 768 - 30 - 50}, true},
      {"7", false, {-1, -1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("txtr=" + c.txtr + (c.withLine3 ? " with line 3" : ""));
    putBitmap("vtu10.bmp", Marked(w, h));
    // An empty txtr leaves a blank line in [media], so the key is absent.
    loadScript({"[main]", c.withLine3 ? "l3=Third line" : "l1=First", "[media]",
                c.txtr.empty() ? "" : "txtr=" + c.txtr});
    auto main = makeMain();
    const Bitmap& px = painted(*main);
    if (c.at.x >= 0) {
      EXPECT_EQ(px.pixel(c.at.x, c.at.y), kMarker);
      EXPECT_EQ(px.pixel(c.at.x + w - 1, c.at.y + h - 1), kBody);
    }
    // Where the bitmap leaves the corner free, the bottom-right pixel is band 63 of the default
    // blue scheme.
    if (c.gradient) {
      EXPECT_EQ(px.pixel(1023, 767), Color::rgb(0, 0, 3)) << "gradient around the bitmap";
    } else {
      // Tiled over the whole screen, from the top-left corner.
      for (Point p : {Point{40, 0}, Point{0, 30}, Point{1000, 750}, Point{960, 750}})
        EXPECT_EQ(px.pixel(p.x, p.y), p.x % w == 0 && p.y % h == 0 ? kMarker : kBody) << p.x << "," << p.y;
    }
  }
}

// There are three inputs in turn: bytes that begin like a bitmap but are not one, a real 54-byte
// header grown to 100 MB, and no file at all. Each must leave the default gradient, from blue 255
// at the top to 3 at the bottom.
TEST_F(StartScreenTest, UnreadableOrMissingBackgroundLeavesTheGradient) {
  // A picture too large to read: a real header, then a sparse file of 100 MB.
  std::string huge = Bitmap(4000, 4000).toBmp().substr(0, 54);
  for (const std::string& bytes : {std::string("BM not a picture"), huge, std::string()}) {
    if (bytes.empty())
      std::filesystem::remove(onCd("vtu10.bmp"));
    else
      put("vtu10.bmp", bytes);
    if (bytes == huge) std::filesystem::resize_file(onCd("vtu10.bmp"), 100 * 1024 * 1024);
    loadScript({"[media]", "txtr=1"});
    auto main = makeMain();
    const Bitmap& px = painted(*main);
    EXPECT_EQ(px.pixel(0, 0), Color::rgb(0, 0, 255));
    EXPECT_EQ(px.pixel(1023, 767), Color::rgb(0, 0, 3));
  }
}

// Without m11x and m11y the logo goes to the top-left corner.
TEST_F(StartScreenTest, LogoAtItsPositionOverTheBackground) {
  putBitmap("vtu11.bmp", Marked(16, 12));
  const std::pair<std::string, Point> cases[] = {{"", {0, 0}}, {"m11x=700\r\nm11y=33", {700, 33}}};
  for (const auto& [keys, at] : cases) {
    put("setup.inf", "[media]\r\n" + keys + "\r\n");
    ASSERT_TRUE(RunLoadingWork(context, "C:\\CD\\SETUP.EXE", ""));
    auto main = makeMain();
    const Bitmap& px = painted(*main);
    EXPECT_EQ(px.pixel(at.x, at.y), kMarker);
    EXPECT_EQ(px.pixel(at.x + 15, at.y + 11), kBody);
    int band = 0;
    while (Rows(band, 768).last < at.y + 12) ++band;
    EXPECT_EQ(px.pixel(at.x + 16, at.y + 12), Color::rgb(0, 0, 255 - 4 * band)) << "the gradient beside it";
  }
}

struct TitleCase {
  std::vector<std::string> keys;
  int left1, leftShadow1, leftShadow2, leftShadow3;
  bool shadows;
};

TEST_F(StartScreenTest, TitleLinesShadowsAndColours) {
  const TitleCase cases[] = {
      {{}, 14, 17, 17, 17, true},
      {{"er=1"}, 130, 132, 130, 130, true},
      {{"sdw=0"}, 14, 17, 17, 17, false},
      {{"er=0", "sdw=1"}, 14, 17, 17, 17, true},
  };
  for (const auto& c : cases) {
    std::string extra;
    for (const auto& k : c.keys) extra += k + " ";
    SCOPED_TRACE(extra);
    std::string script = crlf({"[language]", "l29=Setup of Demo", "[main]", "l1=Demo Product", "l2=Version 2",
                               "l3=Vendor", "font=DejaVu Sans", "1r=10", "1g=20", "1b=30", "3g=0"});
    for (const auto& k : c.keys) script += k + "\r\n";
    put("setup.inf", script);
    ASSERT_TRUE(RunLoadingWork(context, "C:\\CD\\SETUP.EXE", ""));
    auto main = makeMain();
    EXPECT_EQ(main->caption(), "Setup of Demo");
    EXPECT_EQ(main->borderStyle(), BorderStyle::None);
    EXPECT_EQ(main->clientSize(), (Size{1024, 768}));
    EXPECT_EQ(main->windowState(), WindowState::Maximized);
    EXPECT_EQ(main->Lbl_1.left(), c.left1);
    EXPECT_EQ(main->Lbl_2.left(), c.left1 == 130 ? 130 : 15);
    EXPECT_EQ(main->Lbl1_shadow.left(), c.leftShadow1);
    EXPECT_EQ(main->Lbl2_shadow.left(), c.leftShadow2);
    EXPECT_EQ(main->Lbl3_shadow.left(), c.leftShadow3);
    EXPECT_EQ(main->Lbl_1.top(), 10);
    EXPECT_EQ(main->Lbl1_shadow.top(), 13);
    EXPECT_EQ(main->Lbl_3.top(), 768 - 30);
    EXPECT_EQ(main->Lbl3_shadow.top(), 768 - 29);
    for (Label* shadow : {&main->Lbl1_shadow, &main->Lbl2_shadow, &main->Lbl3_shadow}) {
      EXPECT_EQ(shadow->visible(), c.shadows) << shadow->name();
      EXPECT_EQ(shadow->font().color, colors::black);
    }
    const std::pair<Label*, Label*> pairs[] = {{&main->Lbl_1, &main->Lbl1_shadow},
                                               {&main->Lbl_2, &main->Lbl2_shadow},
                                               {&main->Lbl_3, &main->Lbl3_shadow}};
    for (const auto& [line, shadow] : pairs) {
      EXPECT_EQ(line->text(), shadow->text());
      EXPECT_EQ(line->font().name, "DejaVu Sans");
      EXPECT_EQ(shadow->font().name, "DejaVu Sans");
      EXPECT_TRUE(line->font().bold);
    }
    EXPECT_EQ(main->Lbl_1.text(), "Demo Product");
    EXPECT_EQ(main->Lbl_1.font().pixelHeight, 35);
    EXPECT_EQ(main->Lbl_2.font().pixelHeight, 21);
    EXPECT_EQ(main->Lbl_1.font().color, Color::rgb(10, 20, 30));
    EXPECT_EQ(main->Lbl_2.font().color, Color::rgb(195, 195, 195));
    EXPECT_EQ(main->Lbl_3.font().color, Color::rgb(195, 0, 195));
  }
}

// These are Panel1's bounds right after creation and after the form's first activation.
struct PanelCase {
  std::vector<std::string> keys;
  Rect atCreation;
  Rect afterActivation;
};

// The default panel is 360 x 280, centred at (1024 - 360) / 2 = 332. Activation turns each size
// the script did not give into 20 and centres again: (1024 - 20) / 2 = 502. Half-pixel positions
// go to the even neighbour.
TEST_F(StartScreenTest, VideoPanelSizeAtCreationAndActivation) {
  const PanelCase cases[] = {
      {{}, {332, 91, 360, 280}, {502, 91, 20, 20}},
      {{"vx=101", "vy=77"}, {462, 91, 101, 77}, {462, 91, 101, 77}},  // 461.5 goes to the even 462
      {{"vx=103"}, {460, 91, 103, 280}, {460, 91, 103, 20}},          // 460.5 goes to 460
  };
  for (const auto& c : cases) {
    std::string script = "[media]\r\n";
    for (const auto& k : c.keys) script += k + "\r\n";
    put("setup.inf", script);
    ASSERT_TRUE(RunLoadingWork(context, "C:\\CD\\SETUP.EXE", ""));
    auto main = makeMain();
    EXPECT_EQ(main->Panel1.bounds(), c.atCreation);
    // The panel becomes visible only when a video is selected, as MediaChoiceAndStart checks.
    EXPECT_FALSE(main->Panel1.visible());
    main->show();
    app.setForeground(*main);
    EXPECT_EQ(main->Panel1.bounds(), c.afterActivation);
  }
}

// Each pass runs with show=1 and show=0, both with a border. The first activation still puts the
// form at 0,0 at the full 1024 x 768.
TEST_F(StartScreenTest, FirstActivationPlacesTheWindowAndEveryOneHandsTheFocusToTheWizard) {
  for (bool maximised : {true, false}) {
    loadScript({"[main]", maximised ? "show=1" : "show=0", "brd=1"});
    auto main = makeMain();
    // Tleader is the form the start screen passes the focus to once that form is visible.
    auto wizard = app.createForm<Form>("Tleader");
    wizard->setClientSize({500, 360});
    main->show();
    app.setForeground(*main);
    EXPECT_EQ(main->windowState(), maximised ? WindowState::Maximized : WindowState::Normal);
    EXPECT_EQ(main->left(), 0);
    EXPECT_EQ(main->top(), 0);
    EXPECT_EQ(main->width(), 1024);
    EXPECT_EQ(main->height(), 768);
    EXPECT_EQ(app.activeForm(), main.get()) << "the wizard is not visible yet";

    wizard->show();
    const int flashesBefore = ui.flashes();
    app.setForeground(*main);
    EXPECT_EQ(app.activeForm(), wizard.get());
    EXPECT_EQ(ui.flashes(), flashesBefore + 1) << "losing the focus flashes the caption";

    // While the installation is being cancelled the start screen keeps the focus and does not flash.
    context.state.exitRequested = true;
    app.setForeground(*main);
    EXPECT_EQ(app.activeForm(), main.get());
    app.setForeground(*wizard);
    EXPECT_EQ(ui.flashes(), flashesBefore + 1);
    // This is cleared so the next pass again hands the focus over and flashes.
    context.state.exitRequested = false;
  }
}

struct ShowCase {
  std::vector<std::string> keys;
  std::vector<int> progress;  // successive positions of the lower progress bar
  std::vector<int> index;     // the picture index after each call
};

// A threshold counts as passed only when progress is strictly greater. With t1=10, progress 10
// keeps index 0 and 11 moves it to 1, and t1=-1 is already passed at 0. When t1 to t3 are all 0,
// repeated progress 1 stops at index 3, because t4 is not set.
TEST_F(StartScreenTest, PictureShowThresholds) {
  const ShowCase cases[] = {
      {{}, {0, 50, 100, 100}, {0, 0, 0, 0}},                              // no t keys: never
      {{"t1=10", "t2=20"}, {5, 10, 11, 11, 50, 50}, {0, 0, 1, 1, 2, 2}},  // one step per call, t3 is 101
      {{"t1=0", "t2=0", "t3=0"}, {1, 1, 1, 1}, {1, 2, 3, 3}},
      {{"t1=-1"}, {0}, {1}},
  };
  for (const auto& c : cases) {
    std::string script = "[media]\r\n";
    for (const auto& k : c.keys) script += k + "\r\n";
    put("setup.inf", script);
    ASSERT_TRUE(RunLoadingWork(context, "C:\\CD\\SETUP.EXE", ""));
    auto main = makeMain();
    std::vector<int> got;
    for (int p : c.progress) {
      main->AdvancePictureShow(p);
      got.push_back(main->pictureIndex());
    }
    EXPECT_EQ(got, c.index);
  }
}

// Index i shows vtu(i-1).bmp, centred at x = 512 - w/2 and y = 768/3 - h/2 + 25, on the black
// background of v=9. Indices 4 to 8 find no file and keep the last picture shown.
TEST_F(StartScreenTest, PictureShowDrawsNumberedPicturesAndClearsAtTheNinthStep) {
  putBitmap("vtu0.bmp", Marked(50, 40));
  putBitmap("vtu1.bmp", Marked(60, 20, Color::rgb(1, 2, 3)));
  put("vtu2.bmp", "BM broken");
  putBitmap("vtu8.bmp", Marked(10, 10, Color::rgb(9, 9, 9)));
  std::vector<std::string> keys = {"[media]", "v=9"};
  put("setup.inf",
      "[media]\r\nv=9\r\nt1=0\r\nt2=0\r\nt3=0\r\nt4=0\r\nt5=0\r\nt6=0\r\nt7=0\r\nt8=0\r\nt9=0\r\n");
  ASSERT_TRUE(RunLoadingWork(context, "C:\\CD\\SETUP.EXE", ""));
  auto main = makeMain();
  painted(*main);
  // Reads the latest paint, which AdvancePictureShow already refreshed without a call to
  // repaint().
  auto at = [&](int x, int y) { return ui.lastPaint(*main)->pixel(x, y); };

  main->AdvancePictureShow(1);  // vtu0: x = nearest(512 - 25), y = nearest(256 - 20 + 25)
  EXPECT_EQ(at(487, 261), kMarker);
  EXPECT_EQ(at(487 + 49, 261 + 39), kBody);
  main->repaint();
  EXPECT_EQ(at(487, 261), kMarker) << "a repaint keeps the picture";

  main->AdvancePictureShow(1);  // vtu1: x = 482, y = nearest(256 - 10 + 25)
  EXPECT_EQ(at(482, 271), kMarker);
  EXPECT_EQ(at(487 + 49, 261 + 39), Color::rgb(0, 0, 0)) << "the background is repainted first";

  main->AdvancePictureShow(1);  // vtu2 cannot be read: left out, the last picture stays
  EXPECT_EQ(main->pictureIndex(), 3);
  EXPECT_EQ(at(482, 271), kMarker);
  for (int i = 4; i <= 8; ++i) main->AdvancePictureShow(1);
  EXPECT_EQ(main->pictureIndex(), 8);
  EXPECT_EQ(at(482, 271), kMarker);

  main->AdvancePictureShow(1);  // index 9: background repainted, then vtu8
  EXPECT_EQ(main->pictureIndex(), 9);
  EXPECT_EQ(at(482, 271), Color::rgb(0, 0, 0));
  EXPECT_EQ(at(507, 276), kMarker);  // nearest(512 - 5), nearest(256 - 5 + 25)
}

struct MediaCase {
  std::vector<std::string> files;
  std::vector<std::string> keys;
  std::string chosen;  // file name, empty: none
  bool video;
  bool playsNow;
};

// The preference is avi over wav over mid among the files present. lt=1 still chooses the file but
// leaves open and play to a later PlayMedia. Only a video shows Panel1, and both calls name Panel1
// as the target.
TEST_F(StartScreenTest, MediaChoiceAndStart) {
  const MediaCase cases[] = {
      {{}, {}, "", false, false},
      {{"vtu.mid"}, {}, "vtu.mid", false, true},
      {{"vtu.mid", "vtu.wav"}, {}, "vtu.wav", false, true},
      {{"vtu.avi", "vtu.mid"}, {}, "vtu.avi", true, true},
      {{"vtu.avi", "vtu.wav", "vtu.mid"}, {}, "vtu.avi", true, true},
      {{"vtu.wav"}, {"lt=1"}, "vtu.wav", false, false},
      {{"vtu.avi"}, {"lt=1"}, "vtu.avi", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    // Files from the previous case are removed, so each case sees only its own set.
    for (const char* f : {"vtu.mid", "vtu.wav", "vtu.avi"}) std::filesystem::remove(onCd(f));
    for (const auto& f : c.files) put(f, "media bytes");
    std::string script = "[media]\r\n";
    for (const auto& k : c.keys) script += k + "\r\n";
    put("setup.inf", script);
    ASSERT_TRUE(RunLoadingWork(context, "C:\\CD\\SETUP.EXE", ""));
    // Clearing here leaves only the calls made from the form's creation on.
    ui.media().clearCalls();
    auto main = makeMain();
    const std::string chosen = main->SelectMedia();
    EXPECT_EQ(chosen, c.chosen.empty() ? "" : "C:\\CD\\" + c.chosen);
    EXPECT_EQ(main->Panel1.visible(), c.video);
    std::vector<MediaCall> want;
    if (c.playsNow)
      want = {{"open", onCd(c.chosen).string(), "Panel1"}, {"play", onCd(c.chosen).string(), "Panel1"}};
    EXPECT_EQ(ui.media().calls(), want);
    if (!c.playsNow && !c.chosen.empty()) {
      main->PlayMedia();  // the installation run starts it later
      EXPECT_EQ(ui.media().calls().size(), 2u);
      EXPECT_EQ(ui.media().playing(), 1);
    }
  }
}

// A failed open still returns the file as chosen, but no play follows and nothing is playing.
TEST_F(StartScreenTest, MediaThatCannotOpenIsIgnored) {
  put("vtu.wav", "not a wave");
  loadScript({"[media]"});
  ui.media().setOpenFails(true);
  auto main = makeMain();
  EXPECT_EQ(main->SelectMedia(), "C:\\CD\\vtu.wav");
  ASSERT_EQ(ui.media().calls().size(), 1u);
  EXPECT_EQ(ui.media().calls()[0].what, "open");
  EXPECT_EQ(ui.media().playing(), 0);
}

// Only lp=1 with a successful end replays. A Failure end, lp=0 or a missing lp each stop after
// open and play. A replay adds a third call, play, and the next end replays again.
TEST_F(StartScreenTest, ReplayWhenPlaybackEndsOnlyWithLp) {
  struct Case {
    std::string lp;
    MediaNotify how;
    bool replays;
  };
  for (const Case& c :
       {Case{"lp=1", MediaNotify::Successful, true}, Case{"lp=0", MediaNotify::Successful, false},
        Case{"", MediaNotify::Successful, false}, Case{"lp=1", MediaNotify::Failure, false}}) {
    SCOPED_TRACE(c.lp);
    put("vtu.mid", "midi bytes");
    put("setup.inf", "[media]\r\n" + c.lp + "\r\n");
    ASSERT_TRUE(RunLoadingWork(context, "C:\\CD\\SETUP.EXE", ""));
    ui.media().clearCalls();
    auto main = makeMain();
    main->SelectMedia();
    ASSERT_EQ(ui.media().finishPlayback(c.how), 1);
    EXPECT_EQ(ui.media().playing(), c.replays ? 1 : 0);
    EXPECT_EQ(ui.media().calls().size(), c.replays ? 3u : 2u);
    if (c.replays) {
      EXPECT_EQ(ui.media().calls().back().what, "play");
      EXPECT_EQ(ui.media().finishPlayback(), 1) << "and again at the next end";
      EXPECT_EQ(ui.media().playing(), 1);
    }
  }
}

// exitRequested and restartNeeded are set before creation, yet the first step sees both at 0. The
// caption is empty during loadSetupTypes and is set after it. On destruction, offerRestart runs
// after the media's last call, close, while the script is still open.
TEST_F(StartScreenTest, CreationStepsRunInOrderAndDestructionOffersTheRestart) {
  loadScript({"[language]", "l29=Caption"});
  context.state.exitRequested = true;
  context.state.restartNeeded = 2;
  put("vtu.wav", "wave");
  std::string captionDuringSteps = "unset";
  StartScreenSteps steps{
      .defaultFolderAndPreviousInstallation =
          [&] {
            events.push_back("folder restart=" + std::to_string(context.state.restartNeeded) +
                             " exit=" + std::to_string(context.state.exitRequested));
          },
      .loadSetupTypes =
          [&] {
            events.push_back("types");
            // forms().back() is taken as the Tmain being built, so its caption is read in the
            // middle of construction.
            captionDuringSteps = app.forms().back()->caption();
          },
      .offerRestart =
          [&] {
            events.push_back(std::string("restart script=") + (context.state.script ? "open" : "closed") +
                             " media=" + ui.media().calls().back().what);
          }};
  auto main = app.createForm<Tmain>(context, steps);
  EXPECT_EQ(events, (std::vector<std::string>{"folder restart=0 exit=0", "types"}));
  EXPECT_EQ(captionDuringSteps, "") << "the caption is set after the two steps";
  EXPECT_EQ(main->caption(), "Caption");
  main->SelectMedia();
  main.reset();
  EXPECT_EQ(events.back(), "restart script=open media=close");
  EXPECT_EQ(context.state.script, nullptr) << "the script is released last";
}

// With empty steps, creation and destruction call none of them, and destruction still releases the
// script.
TEST_F(StartScreenTest, EmptyStepsAreLeftOut) {
  loadScript({"[main]"});
  auto main = app.createForm<Tmain>(context, StartScreenSteps{});
  main.reset();
  EXPECT_EQ(context.state.script, nullptr);
}

}  // namespace
