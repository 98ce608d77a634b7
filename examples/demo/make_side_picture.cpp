// Writes the demo's side picture "vtu12.bmp" (120 x 259): a blue gradient with an access point
// and its radio waves, drawn pixel by pixel so that the distribution needs no binary file.
#include <cmath>
#include <fstream>
#include <iostream>

#include "platform/ui/bitmap.h"

using platform::ui::Bitmap;
using platform::ui::Color;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_side_picture OUT.bmp\n";
    return 2;
  }
  const int w = 120, h = 259;
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, Color::rgb(0, 40 + y * 60 / h, 90 + y * 120 / h));
  // The box of the access point with its antenna.
  const int cx = 60, cy = 190;
  for (int y = cy; y < cy + 24; ++y)
    for (int x = cx - 30; x < cx + 30; ++x) b.setPixel(x, y, Color::rgb(230, 230, 230));
  for (int x = cx - 24; x < cx - 14; x += 4) b.setPixel(x, cy + 12, Color::rgb(0, 200, 0));
  for (int y = cy - 40; y < cy; ++y)
    for (int x = cx - 1; x <= cx + 1; ++x) b.setPixel(x, y, Color::rgb(230, 230, 230));
  // Three arcs of waves above the antenna tip.
  for (int r : {16, 30, 44})
    for (int a = -60; a <= 60; ++a) {
      const double t = a * 3.14159265358979 / 180.0;
      for (int d = 0; d < 3; ++d) {
        const int x = cx + static_cast<int>(std::lround((r + d) * std::sin(t)));
        const int y = cy - 40 - static_cast<int>(std::lround((r + d) * std::cos(t)));
        if (x >= 0 && x < w && y >= 0 && y < h) b.setPixel(x, y, Color::rgb(255, 255, 255));
      }
    }
  std::ofstream out(argv[1], std::ios::binary);
  out << b.toBmp();
  if (!out.good()) {
    std::cerr << "make_side_picture: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
