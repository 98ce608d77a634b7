/*
 * Builds the start screen's colours from one shade, 255 - 4 * i: a 64-entry palette of pure blues
 * from 255 down to 3, and the colour of one gradient band for each of schemes 0 to 9.
 */
#include "setup/startscreen/start_screen_colors.h"

namespace setup {

using platform::ui::Color;

platform::ui::Palette StartScreenPalette() {
  platform::ui::Palette p;
  p.entries.reserve(64);
  for (int i = 0; i < 64; ++i) p.entries.push_back(Color::rgb(0, 0, 255 - 4 * i));
  return p;
}

std::optional<Color> GradientBandColor(int scheme, int band) {
  // s runs from 255 at band 0 to 3 at band 63. For example, band 40 gives 95. Schemes 0 and 9
  // ignore it.
  const int s = 255 - 4 * band;
  switch (scheme) {
    case 0:
      return Color::rgb(255, 255, 255);
    case 1:
      return Color::rgb(0, 0, s);
    case 2:
      return Color::rgb(0, s, 0);
    case 3:
      return Color::rgb(s, 0, 0);
    case 4:
      return Color::rgb(s, s, 0);
    case 5:
      return Color::rgb(s, s, 255);
    case 6:
      return Color::rgb(s, 255, s);
    case 7:
      return Color::rgb(255, s, s);
    case 8:
      return Color::rgb(255, 255, s);
    case 9:
      return Color::rgb(0, 0, 0);
    // Any other scheme returns an empty optional.
    default:
      return std::nullopt;
  }
}

}  // namespace setup
