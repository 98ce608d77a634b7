// The colours the start screen paints with: its 64-entry palette and the bands of the ten
// gradient schemes.
#pragma once

#include <optional>

#include "platform/ui/canvas.h"

namespace setup {

// Entry i: blue 255 - 4i, no red or green.
platform::ui::Palette StartScreenPalette();

// Colour of band i (0 to 63) in gradient scheme `scheme` (media / v), with s = 255 - 4i:
// 0 white, 1 (0,0,s), 2 (0,s,0), 3 (s,0,0), 4 (s,s,0), 5 (s,s,255), 6 (s,255,s), 7 (255,s,s),
// 8 (255,255,s), 9 black. Nothing for other schemes: the band keeps the brush it has.
std::optional<platform::ui::Color> GradientBandColor(int scheme, int band);

}  // namespace setup
