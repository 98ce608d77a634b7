// Setup types and options as the script defines them: the three types (standard, minimum,
// custom), up to nine options with their sizes, and the byte totals of each type. Read once while
// the start screen is created; the wizard's pages only read these fields afterwards.
#pragma once

#include <cstdint>

#include "setup/script/setup_context.h"

namespace setup {

inline constexpr std::int32_t kBytesPerMegabyte = 1048576;

// Reads the default program group (software/prggrp, not expanded) into programGroup, then
// o_standard, o_min, o_custom, Opt<i>_standard/_min/_custom/_space/_prgitem of section
// software and compression/size into SetupState, and computes totalStandard, totalMinimum and
// totalCustom (each with compressionSize added). totalMinimum stands for the smallest offered
// type: without the minimum type it is the custom total, or the standard total when that is
// offered too. Sums wrap as the 32-bit fields do.
void LoadSetupTypes(SetupContext& context);

// A decimal size text as the script writes it ("0" when empty). Only digits with an optional
// sign are taken; anything else, and a number that does not fit 32 bits, gives 0.
std::int32_t DecimalSize(const std::string& text);

// Round to the nearest integer, a half going to the even neighbour.
std::int64_t RoundHalfEven(double x);

// The two ways the pages show megabytes: the figure after a type or option change is
// (bytes div 1 MB) + 1; the figure when a type button is clicked is bytes / 1 MB rounded.
std::int32_t MegabytesPlusOne(std::int32_t bytes);
std::int32_t MegabytesRounded(std::int32_t bytes);

// Adds as the 32-bit fields add: wrapping, without undefined behaviour.
std::int32_t AddWrapping(std::int32_t a, std::int32_t b);

}  // namespace setup
