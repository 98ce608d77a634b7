// The uninstaller's progress window drawn by the Qt renderer (offscreen), in the installation's
// own language, saved for a reviewer as screenshots/uninstall/progress.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <filesystem>

#include "platform/clock/clock.h"
#include "platform/ui/qt/qt_backend.h"
#include "tools/uninstall/uninstall_window.h"

namespace uninstall {
namespace {

using platform::ui::Rect;

// Creates the process's single QApplication on first use; any later instance returns at once
// because one already exists. The offscreen platform is set only when QT_QPA_PLATFORM is unset, so
// a caller's choice wins. argc and argv are static because QApplication keeps referring to them
// for its whole life, and the application is never deleted.
struct QtInit {
  QtInit() {
    if (QApplication::instance()) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "uninstall_render_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
};

// Whether anything but the background colour is drawn inside the rectangle.
bool drawn(const QImage& img, const Rect& r) {
  // The bottom-right pixel is taken as the background, with alpha masked off. This assumes that no
  // control reaches that corner.
  const QRgb bg = img.pixel(img.width() - 1, img.height() - 1) & 0xFFFFFF;
  // Both loops also stop at the image edge, so a rectangle reaching past the grab reads no pixel
  // outside it. right() and bottom() serve as exclusive bounds here.
  for (int y = r.top; y < r.bottom() && y < img.height(); ++y)
    for (int x = r.left; x < r.right() && x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) != bg) return true;
  return false;
}

TEST(UninstallRender, ProgressWindowShowsItsTextsAndBar) {
  QtInit init;
  platform::RealClock clock;
  int argc = 0;
  platform::ui::QtBackend qt{argc, nullptr};
  platform::ui::Application app{qt, clock};
  std::optional<UninstallPlan> plan = ParseUninstallLog(
      "[info]\r\ni=This file is needed to uninstall Demo\r\nname=Demo\r\n\r\n"
      "[language]\r\n_g60=Gesamtfortschritt\r\n_g61=Deinstallation von Demo\r\n");
  ASSERT_TRUE(plan);
  auto form = app.createForm<TUninstallProgress>(*plan);
  // A position and a text are set so that the bar and the lower label have something to draw;
  // otherwise drawn() below would see only background there.
  form->Pr_u.setPosition(40);
  form->Lbl_o.setText("files");
  form->show();
  // Messages are processed before the grab so that showing the form has taken effect in what is
  // grabbed.
  app.processMessages();
  QImage img = qt.grab(*form);
  ASSERT_FALSE(img.isNull());
  // The grab covers exactly the form's client area, which is what the bounds checks in the loop
  // below compare against.
  EXPECT_EQ(img.width(), form->clientWidth());
  EXPECT_EQ(img.height(), form->clientHeight());
  EXPECT_EQ(form->caption(), "Deinstallation von Demo");
  for (platform::ui::Control* c :
       {static_cast<platform::ui::Control*>(&form->Lbl_u), static_cast<platform::ui::Control*>(&form->Pr_u),
        static_cast<platform::ui::Control*>(&form->Lbl_o)}) {
    Rect r = c->rectInForm();
    EXPECT_TRUE(drawn(img, r)) << c->name();
    EXPECT_LE(r.right(), form->clientWidth()) << c->name();
    EXPECT_LE(r.bottom(), form->clientHeight()) << c->name();
  }
  const std::string dir = std::string(KIT_BINARY_DIR) + "/screenshots/uninstall";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(img.save(QString::fromStdString(dir + "/progress.png")));
}

}  // namespace
}  // namespace uninstall
