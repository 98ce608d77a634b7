/*
 * Turns the script's size texts into 32-bit byte counts and byte counts into the two megabyte
 * figures the pages show. LoadSetupTypes fills SetupState with the offered types, each option's
 * flags and size, and the three type totals. It parses every size through DecimalSize and adds
 * through AddWrapping, so bad text counts as 0 and an oversized sum wraps instead of overflowing.
 */
#include "setup/wizard/setup_types.h"

#include <cmath>
#include <string>

namespace setup {

std::int32_t AddWrapping(std::int32_t a, std::int32_t b) {
  // The addition is done in unsigned arithmetic, where overflow wraps modulo 2^32 instead of being
  // undefined.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t DecimalSize(const std::string& text) {
  if (text.empty()) return 0;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return 0;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
    // Stopping as soon as the value passes 2147483648 keeps a long digit run from overflowing the
    // 64-bit accumulator; 2147483648 itself is allowed so that "-2147483648" can parse.
    if (value > 2147483648LL) return 0;
  }
  if (negative) value = -value;
  // Only the negative side can reach 2147483648, so "2147483648" and "+2147483648" give 0.
  if (value > 2147483647LL || value < -2147483648LL) return 0;
  return static_cast<std::int32_t>(value);
}

std::int64_t RoundHalfEven(double x) {
  const double r = std::nearbyint(x);  // the default rounding mode rounds halves to even
  return static_cast<std::int64_t>(r);
}

std::int32_t MegabytesPlusOne(std::int32_t bytes) {
  // Truncating division: 0 bytes gives 1, and 1048576 gives 2.
  return bytes / kBytesPerMegabyte + 1;
}

std::int32_t MegabytesRounded(std::int32_t bytes) {
  return static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(bytes) / kBytesPerMegabyte));
}

void LoadSetupTypes(SetupContext& context) {
  SetupState& s = context.state;
  s.programGroup = context.scriptString("software", "prggrp");
  s.typeStandardAvailable = context.scriptBool("software", "o_standard", false);
  s.typeMinimumAvailable = context.scriptBool("software", "o_min", false);
  s.typeCustomAvailable = context.scriptBool("software", "o_custom", false);
  for (int i = 0; i < kOptionCount; ++i) {
    const std::string key = "Opt" + std::to_string(i + 1) + "_";
    s.presetStandard[i] = context.scriptBool("software", key + "standard", false);
    s.presetMinimum[i] = context.scriptBool("software", key + "min", false);
    s.presetCustom[i] = context.scriptBool("software", key + "custom", false);
    s.optionSpace[i] = DecimalSize(context.scriptString("software", key + "space", "0"));
    s.optionHasItems[i] = context.scriptBool("software", key + "prgitem", false);
  }
  s.compressionSize = DecimalSize(context.scriptString("compression", "size", "0"));

  auto sum = [&](const OptionFlags& preset) {
    std::int32_t total = 0;
    for (int i = 0; i < kOptionCount; ++i)
      if (preset[i]) total = AddWrapping(total, s.optionSpace[i]);
    return total;
  };
  s.totalMinimum = sum(s.presetMinimum);
  s.totalCustom = sum(s.presetCustom);
  s.totalStandard = sum(s.presetStandard);
  // The standard line runs second and so wins: with standard and custom offered but no minimum
  // type, totalMinimum takes the standard sum, e.g. 11 over 111.
  if (!s.typeMinimumAvailable && s.typeCustomAvailable) s.totalMinimum = s.totalCustom;
  if (!s.typeMinimumAvailable && s.typeStandardAvailable) s.totalMinimum = s.totalStandard;
  // Added after the minimum total is replaced, so compressionSize counts exactly once in each
  // total.
  s.totalStandard = AddWrapping(s.totalStandard, s.compressionSize);
  s.totalMinimum = AddWrapping(s.totalMinimum, s.compressionSize);
  s.totalCustom = AddWrapping(s.totalCustom, s.compressionSize);
}

}  // namespace setup
