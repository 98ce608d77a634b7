// The wizard in front of the start screen, drawn by the Qt renderer on an offscreen screen of
// 1024 x 768: every page of the demo distribution, with its side picture and without, written as
// PNG files under build/<preset>/screenshots/setup/ for a reviewer to open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <set>

#include "platform/ui/qt/tests/screenshot_support.h"
#include "setup/Setup/installer_windows.h"
#include "setup/script/tests/qt_setup.h"

using namespace platform;
using namespace platform::ui;
using namespace setup;
using namespace setup::testing;

namespace {

namespace fs = std::filesystem;

struct Screens : ::testing::Test, QtSetup {
  InstallerWindows made;
  InstallerServices services;

  // The screen as a person sees it: the start screen, the wizard in front of it with a frame.
  QImage screen() {
    QApplication::processEvents();
    QImage img(1024, 768, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    for (Form* f : std::initializer_list<Form*>{made.startScreen, made.wizard}) {
      if (!f || !f->visible()) continue;
      QWidget* w = qt.windowOf(*f);
      if (!w) continue;
      const QPoint at = w->geometry().topLeft();
      if (f == made.wizard) {
        p.fillRect(QRect(at.x() - 3, at.y() - 22, w->width() + 6, w->height() + 25), QColor(0, 0, 128));
        p.setPen(Qt::white);
        p.drawText(QRect(at.x() + 4, at.y() - 20, w->width() - 8, 18), Qt::AlignVCenter,
                   QString::fromLatin1(f->caption().c_str()));
      }
      p.drawImage(at, qt.grab(*f));
    }
    return img;
  }
};

// Walks the demo's wizard through every page, saving the screen on each; returns the pictures.
std::vector<QImage> WalkAndShoot(Screens& s, const fs::path& dist, const std::string& variant) {
  std::vector<QImage> shots;
  auto shoot = [&](int page) {
    shots.push_back(s.screen());
    platform::ui::test::saveScreenshot(shots.back(), "setup",
                                       "wizard-" + variant + "-page" + std::to_string(page));
  };
  s.services.runInstallation = [&](Tleader&, SetupContext&) {
    shoot(9);
    s.made.startScreen->close();
  };
  auto walk = [&] {
    Tleader& w = *s.made.wizard;
    for (int guard = 0; guard < 12 && s.context.state.page < 9; ++guard) {
      const int page = s.context.state.page;
      if (page == 4) w.cf_custom.click();
      if (page == 7) w.Edit1.userReplace("Pat Example");
      shoot(page);
      w.Btn_weiter.click();
    }
  };
  const std::string medium = s.system->fs().mapMedium(dist);
  EXPECT_FALSE(medium.empty());
  EXPECT_EQ(
      RunProgramStart(s.app, s.context, medium + "SETUP.EXE", "", MakeInstallerWindows(s.made, s.services),
                      [&](StartStep step, Ttrailer&) {
                        if (step == StartStep::WizardCreated) s.app.post(walk);
                      }),
      0);
  return shots;
}

void CheckShots(const std::vector<QImage>& shots) {
  ASSERT_EQ(shots.size(), 9u) << "pages 1 to 8 and the progress layout";
  std::set<QByteArray> distinct;
  for (const QImage& img : shots) {
    EXPECT_EQ(img.size(), QSize(1024, 768));
    distinct.insert(QCryptographicHash::hash(
        QByteArray(reinterpret_cast<const char*>(img.constBits()), static_cast<int>(img.sizeInBytes())),
        QCryptographicHash::Sha1));
  }
  EXPECT_EQ(distinct.size(), shots.size()) << "every page looks different";
}

fs::path DemoDist() {
  return fs::path(KIT_BINARY_DIR) / "demo" / "dist";
}

TEST_F(Screens, EveryPageWithTheSidePicture) {
  if (!fs::exists(DemoDist() / "vtu12.bmp")) GTEST_SKIP() << "the demo distribution is not built";
  const auto shots = WalkAndShoot(*this, DemoDist(), "picture");
  CheckShots(shots);
  ASSERT_GE(shots.size(), 1u);
}

TEST_F(Screens, EveryPageWithoutTheSidePicture) {
  if (!fs::exists(DemoDist() / "setup.inf")) GTEST_SKIP() << "the demo distribution is not built";
  const fs::path dist = temp.path() / "dist";
  fs::create_directories(dist);
  for (const auto& e : fs::directory_iterator(DemoDist()))
    if (e.path().filename() != "vtu12.bmp") fs::copy(e.path(), dist / e.path().filename());
  CheckShots(WalkAndShoot(*this, dist, "narrow"));
}

}  // namespace
