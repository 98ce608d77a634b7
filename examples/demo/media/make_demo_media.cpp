// Makes the demo distribution's start-screen media in a folder: the background "vtu10.bmp", the
// logo "vtu11.bmp", the pictures of the picture show "vtu0.bmp" to "vtu2.bmp" and a short chime
// "vtu.wav". Everything is drawn here, so the demo ships no binary files.
//
//   make_demo_media OUTDIR
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/ui/bitmap.h"

using platform::ui::Bitmap;
using platform::ui::Color;

namespace {

Color mix(Color a, Color b, double t) {
  auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return Color::rgb(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b));
}

// Radio waves leaving an antenna in the lower-left corner, on a dark-to-light sky.
Bitmap Background() {
  const int w = 320, h = 200;
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color c = mix(Color::rgb(10, 30, 90), Color::rgb(70, 140, 220), static_cast<double>(y) / h);
      const double r = std::hypot(x - 40.0, y - (h - 30.0));
      if (std::fmod(r, 36.0) < 5.0 && x > 40 && y < h - 30) c = mix(c, Color::rgb(255, 255, 255), 0.75);
      if (std::abs(x - 40) <= 3 && y > h - 90) c = Color::rgb(230, 230, 230);
      b.setPixel(x, y, c);
    }
  return b;
}

// A round badge with a stylised access point: a box with two antennas.
Bitmap Logo() {
  const int s = 96;
  Bitmap b(s, s, Color::rgb(0, 0, 205));  // about the blue of the gradient where the demo puts it
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      const double r = std::hypot(x - 47.5, y - 47.5);
      if (r < 46) b.setPixel(x, y, r > 42 ? Color::rgb(255, 200, 0) : Color::rgb(255, 255, 255));
      const bool box = x >= 22 && x <= 73 && y >= 52 && y <= 68;
      const bool antenna = (std::abs(x - 30) <= 2 || std::abs(x - 65) <= 2) && y >= 22 && y < 52;
      const bool led = y >= 58 && y <= 62 && (x - 30) % 10 < 4 && x >= 30 && x <= 62;
      if (box || antenna) b.setPixel(x, y, Color::rgb(30, 40, 60));
      if (led) b.setPixel(x, y, Color::rgb(0, 220, 80));
    }
  return b;
}

// Picture n of the show: n + 1 signal bars in a framed card of its own colour.
Bitmap ShowPicture(int n) {
  const Color cards[] = {Color::rgb(200, 60, 40), Color::rgb(40, 150, 70), Color::rgb(230, 160, 20)};
  const int w = 300, h = 180;
  Bitmap b(w, h, cards[n]);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (x < 6 || y < 6 || x >= w - 6 || y >= h - 6) b.setPixel(x, y, Color::rgb(255, 255, 255));
      for (int bar = 0; bar <= n; ++bar) {
        const int left = 60 + bar * 70, top = 130 - (bar + 1) * 35;
        if (x >= left && x < left + 40 && y >= top && y < 150) b.setPixel(x, y, Color::rgb(255, 255, 255));
      }
    }
  return b;
}

void put16(std::string& s, int v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, static_cast<int>(v & 0xFFFF));
  put16(s, static_cast<int>(v >> 16));
}

// A chime of two notes, 1.2 seconds, 22050 Hz mono 16-bit PCM.
std::string Chime() {
  const int rate = 22050;
  std::string data;
  const int n = rate * 12 / 10;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double f = t < 0.4 ? 880.0 : 659.25;
    const double start = t < 0.4 ? 0.0 : 0.4;
    const double v = std::sin(2 * M_PI * f * t) * std::exp(-4.0 * (t - start)) * 0.5;
    put16(data, static_cast<int>(std::lround(v * 32767)) & 0xFFFF);
  }
  std::string out = "RIFF";
  put32(out, static_cast<std::uint32_t>(36 + data.size()));
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);
  put16(out, 1);
  put32(out, rate);
  put32(out, rate * 2);
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, static_cast<std::uint32_t>(data.size()));
  return out + data;
}

bool write(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_demo_media OUTDIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  bool ok = write(dir / "vtu10.bmp", Background().toBmp()) && write(dir / "vtu11.bmp", Logo().toBmp());
  for (int n = 0; n < 3 && ok; ++n)
    ok = write(dir / ("vtu" + std::to_string(n) + ".bmp"), ShowPicture(n).toBmp());
  ok = ok && write(dir / "vtu.wav", Chime());
  if (!ok) {
    std::cerr << "make_demo_media: cannot write into " << dir << '\n';
    return 1;
  }
  return 0;
}
