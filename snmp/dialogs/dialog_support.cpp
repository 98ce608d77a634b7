/*
 * Holds helpers the configuration dialogs share: reporting through the application's message box,
 * putting bitmap resources on buttons, turning dotted addresses into four numbers and back, and
 * checking the hex digits of a MAC address.
 */
#include "snmp/dialogs/dialog_support.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"

namespace manager {

void ShowFailure(platform::ui::Dialog& dialog, const std::string& text) {
  dialog.app().messageBox(text, dialog.app().title(), platform::MessageButtons::Ok);
}

void PutBitmap(platform::ui::Dialog& dialog, int buttonId, int bitmapId) {
  if (auto b = platform::ui::LoadBitmapResource(dialog.app(), bitmapId))
    dialog.item<platform::ui::Button>(buttonId).setBitmap(*b);
}

bool ParseDotted(const std::string& text, std::array<int, 4>& out) {
  // As "%d.%d.%d.%d" reads, without its undefined overflow: a number too large is held at the
  // largest int.
  out = {0, 0, 0, 0};
  // Each pass reads one number. After the first number, a '.' must follow right where the last
  // number ended, so "1. 2" reads 1 and 2, but "1 .2" stops after 1.
  std::size_t i = 0;
  int read = 0;
  for (; read < 4; ++read) {
    if (read > 0) {
      if (i >= text.size() || text[i] != '.') break;
      ++i;
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // A sign before the digits is accepted, so "-5" gives -5. A sign with no digits after it stops
    // the parse there.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') break;
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      // Clamping at each step keeps v small, so "99999999999" yields 2147483647.
      v = std::min<long long>(v * 10 + (text[i] - '0'), std::numeric_limits<int>::max());
      ++i;
    }
    out[static_cast<std::size_t>(read)] = static_cast<int>(negative ? -v : v);
  }
  // read counts the numbers that were read, so "10.x" returns true with 10,0,0,0.
  return read >= 1;
}

std::string FormatDotted(const std::array<int, 4>& n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", n[0], n[1], n[2], n[3]);
  return buf;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool StartsWithMacAddress(const std::string& text) {
  // Only the first twelve characters are checked. "000A1B2C3D4E zz" passes, but
  // "00:0A:1B:2C:3D:4E" fails at the colon.
  if (text.size() < kMacAddressDigits) return false;
  for (std::size_t i = 0; i < kMacAddressDigits; ++i)
    if (!IsHexDigit(text[i])) return false;
  return true;
}

}  // namespace manager
