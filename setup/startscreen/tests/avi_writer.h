// Writes a small uncompressed AVI file (24-bit frames, no sound) for tests of video playback.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"

namespace setup::testing {

// Builds the whole file in memory: a RIFF 'AVI ' body holding the header list, a movi list with
// one 00db chunk per frame, and an idx1 index. Every frame is written at frame 0's size, and an
// empty vector makes at() throw.
inline std::string AviFile(const std::vector<platform::ui::Bitmap>& frames, int fps) {
  // Fields are little-endian, so u32(100000) gives the bytes A0 86 01 00.
  auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // A chunk is its id, its body size, the body, and one zero pad byte when the size is odd, so the
  // next chunk starts at an even offset.
  auto chunk = [&](const std::string& id, const std::string& body) {
    return id + u32(static_cast<std::uint32_t>(body.size())) + body +
           (body.size() % 2 ? std::string(1, '\0') : "");
  };
  auto list = [&](const std::string& type, const std::string& body) { return chunk("LIST", type + body); };
  const int w = frames.at(0).width(), h = frames.at(0).height();
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and is stored in 16.
  const std::uint32_t stride = ((w * 3 + 3) / 4) * 4, frameBytes = stride * h;
  const std::uint32_t n = static_cast<std::uint32_t>(frames.size());

  // At 10 fps the first field is 100000 microseconds per frame.
  std::string avih = u32(1000000 / fps) + u32(frameBytes * fps) + u32(0) + u32(0x10) + u32(n) + u32(0) +
                     u32(1) + u32(frameBytes) + u32(w) + u32(h) + std::string(16, '\0');
  std::string strh = "vids" + std::string("DIB ") + u32(0) + u16(0) + u16(0) + u32(0) + u32(1) + u32(fps) +
                     u32(0) + u32(n) + u32(frameBytes) + u32(0xFFFFFFFF) + u32(0) + u16(0) + u16(0) + u16(w) +
                     u16(h);
  std::string strf =
      u32(40) + u32(w) + u32(h) + u16(1) + u16(24) + u32(0) + u32(frameBytes) + std::string(16, '\0');
  std::string hdrl =
      list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

  std::string movi, idx;
  for (const auto& f : frames) {
    std::string pixels;
    for (int y = h - 1; y >= 0; --y) {  // bottom-up rows of blue, green, red
      for (int x = 0; x < w; ++x) {
        const auto c = f.pixel(x, y);
        pixels += {char(c.b), char(c.g), char(c.r)};
      }
      pixels.append(stride - w * 3, '\0');
    }
    // Offsets count from the movi list's own type word, so frame 0 sits at 4. The entry is written
    // before the chunk is appended, so that movi.size() is still this frame's start.
    idx += "00db" + u32(0x10) + u32(static_cast<std::uint32_t>(4 + movi.size())) + u32(frameBytes);
    movi += chunk("00db", pixels);
  }
  const std::string body = "AVI " + hdrl + list("movi", movi) + chunk("idx1", idx);
  return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

}  // namespace setup::testing
