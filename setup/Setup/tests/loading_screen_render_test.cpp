// The loading screen drawn by the Qt renderer (offscreen): every control shows inside its
// rectangle, the gauge is full, and without a script the only window is the error box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include "platform/ui/qt/tests/screenshot_support.h"
#include "setup/Setup/program_start.h"
#include "setup/script/tests/qt_setup.h"
#include "setup/script/tests/script_text.h"

using namespace platform;
using namespace platform::ui;
using namespace setup;
using namespace setup::testing;

namespace {

// The fixture combines gtest with QtSetup, which gives the app, context, qt and writeWin used
// below.
struct Render : ::testing::Test, QtSetup {};

using platform::ui::test::hasInk;

// The image is grabbed inside the observer at GaugeFull, while the loading screen still exists
// with the gauge at 100. By the time RunProgramStart returns, the loading screen has been
// destroyed.
TEST_F(Render, LoadingScreenShowsItsIconLabelAndFullGauge) {
  writeWin("C:\\CD\\setup.inf", crlf({"[software]", "name_display=Demo Product", "[language]",
                                      "l1=Please wait while %software% prepares the installation ..."}));
  QImage img;
  std::vector<Rect> rects;
  RunProgramStart(app, context, "C:\\CD\\SETUP.EXE", "", {}, [&](StartStep step, Ttrailer& t) {
    if (step != StartStep::GaugeFull) return;
    img = qt.grab(t);
    // Each control's rectangle is taken in form coordinates, the same frame as the grabbed image,
    // so hasInk can look inside it directly.
    for (Control* c : t.allControls()) rects.push_back(c->rectInForm());
  });
  ASSERT_FALSE(img.isNull());
  ASSERT_TRUE(platform::ui::test::saveScreenshot(img, "setup", "loading_screen"));
  EXPECT_EQ(img.size(), QSize(283, 77));
  const QRgb bg = qRgb(192, 192, 192);
  // The pixel at 3,70 lies left of every control and below them all. Masking with 0xFFFFFF drops
  // the alpha byte before comparing.
  EXPECT_EQ(img.pixel(3, 70) & 0xFFFFFF, bg & 0xFFFFFF) << "the form's own grey around the controls";
  ASSERT_EQ(rects.size(), 3u);
  for (const Rect& r : rects) EXPECT_TRUE(hasInk(img, r, bg)) << r.left << ',' << r.top;
  // The label's text: dark pixels in its first line.
  bool text = false;
  // This scans the label's area from x 46 to 278 and y 6 to 19, roughly its first text line, for
  // any pixel with lightness under 60.
  for (int x = 46; x < 279 && !text; ++x)
    for (int y = 6; y < 20 && !text; ++y) text = QColor(img.pixel(x, y)).lightness() < 60;
  EXPECT_TRUE(text);
  // Full gauge: the bar reaches the right end in the active-caption colour.
  QColor endOfBar(img.pixel(46 + 212 - 5, 49 + 8));
  EXPECT_TRUE(endOfBar.red() < 40 && endOfBar.green() < 40 && endOfBar.blue() > 100)
      << endOfBar.name().toStdString();
}

TEST_F(Render, MissingScriptBoxIsTheOnlyWindow) {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int otherWindows = -1;
  // The box is modal, so RunProgramStart does not return while it is open. The zero-delay timer
  // fires inside the box's own loop, reads the box and clicks OK.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    otherWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != box) ++otherWindows;
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(RunProgramStart(app, context, "C:\\CD\\SETUP.EXE", ""), 0);
  EXPECT_EQ(title, QStringLiteral("Error"));
  // The Qt renderer shows the line break as \n, while the headless responder in program_start_test
  // expects \r.
  EXPECT_EQ(text, QStringLiteral("File setup.inf not found.\nAsk your software-distributor for help."));
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(otherWindows, 0);
}

}  // namespace
