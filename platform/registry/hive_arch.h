// The "#arch=" line at the head of a Wine hive: which machine a prefix stands for. A 64-bit Wine
// refuses a prefix whose hives say win32 ("is a 32-bit installation, it cannot support 64-bit
// applications"), and Wine takes a hive without the line for win32.
//
// A library of its own so that the file-system room (which may not use the registry) learns the
// architecture of its root from the same reader the registry uses.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

enum class HiveArch { Win32, Win64 };

// "#arch=win32" or "#arch=win64".
std::string_view hiveArchLine(HiveArch arch);
// The architecture a line names ("#arch=win64"), nothing for any other line.
std::optional<HiveArch> hiveArchOfLine(std::string_view line);
// The architecture named in the lines of hive text before its first key; Win32 when none is.
HiveArch hiveArchOfText(std::string_view text);
// The architecture of the hive file, reading only its head; nothing when the file is missing or
// cannot be read.
std::optional<HiveArch> readHiveArch(const std::filesystem::path& hive);

}  // namespace platform
