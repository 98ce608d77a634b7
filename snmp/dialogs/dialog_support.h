// What the configuration dialogs share: the application's message box, bitmaps on buttons by
// resource number, dotted addresses.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/ui/dialog.h"

namespace manager {

// A message box with an OK button and the application's title, as the dialogs report failures.
void ShowFailure(platform::ui::Dialog& dialog, const std::string& text);
// Puts bitmap resource `bitmapId` on button `buttonId`; a missing bitmap leaves the caption.
void PutBitmap(platform::ui::Dialog& dialog, int buttonId, int bitmapId);
// The four numbers of a "%d.%d.%d.%d" text as far as it reads (the rest 0); false when not even
// the first number reads.
bool ParseDotted(const std::string& text, std::array<int, 4>& out);
std::string FormatDotted(const std::array<int, 4>& numbers);
// 0-9, a-f, A-F.
bool IsHexDigit(char c);
// A MAC address as the dialogs take it from an edit field: twelve hexadecimal digits, anything
// after them ignored.
inline constexpr std::size_t kMacAddressDigits = 12;
bool StartsWithMacAddress(const std::string& text);

}  // namespace manager
