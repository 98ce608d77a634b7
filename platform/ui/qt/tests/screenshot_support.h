// Shared pieces of the tests that render windows with Qt and keep the pictures for a reviewer:
// the application object (offscreen unless the environment names a platform), where a picture is
// saved, and whether a rectangle of a picture shows anything.
#pragma once

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/ui/geometry.h"

namespace platform::ui::test {

// Makes the process's QApplication once; `name` is its program name.
inline void ensureQtApplication(const char* name) {
  if (QApplication::instance()) return;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static std::string programName = name;
  static char* argv[] = {programName.data(), nullptr};
  new QApplication(argc, argv);
}

// The build tree's screenshots/`folder`/`name`.png; the folder is made.
inline std::string screenshotPath(const std::string& folder, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(KIT_BINARY_DIR) / "screenshots" / folder;
  std::filesystem::create_directories(dir);
  return (dir / (name + ".png")).string();
}

// Saves `img` under screenshotPath(folder, name); false when it could not be written.
inline bool saveScreenshot(const QImage& img, const std::string& folder, const std::string& name) {
  return img.save(QString::fromStdString(screenshotPath(folder, name)));
}

// Some pixel of `r` (clipped to the picture) differs from `background`, alpha ignored.
inline bool hasInk(const QImage& img, const Rect& r, QRgb background) {
  for (int y = std::max(r.top, 0); y < std::min(r.bottom(), img.height()); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right(), img.width()); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) return true;
  return false;
}

// Some pixel of `r` (clipped to the picture) differs from the rectangle's top-left pixel: the
// control drew something there, whatever its background.
inline bool drawsSomething(const QImage& img, const Rect& r) {
  const int left = std::max(r.left, 0), top = std::max(r.top, 0);
  if (left >= img.width() || top >= img.height()) return false;
  const QRgb corner = img.pixel(left, top);
  for (int y = top; y < std::min(r.bottom(), img.height()); ++y)
    for (int x = left; x < std::min(r.right(), img.width()); ++x)
      if (img.pixel(x, y) != corner) return true;
  return false;
}

}  // namespace platform::ui::test
