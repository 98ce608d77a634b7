// UTF-16 text, as the registry holds it: conversion to and from ANSI (code page 1252), UTF-8 and
// UTF-16LE bytes, and the case folding that names in UTF-16 are compared with.
#pragma once

#include <string>
#include <string_view>

namespace platform::utf16 {

std::u16string fromAnsi(std::string_view ansi);
// Characters without an ANSI form become '?'.
std::string toAnsi(std::u16string_view wide);

// Bytes that are mostly UTF-8 (a hive, a .reg file): valid UTF-8 sequences decode, other bytes
// are taken as Latin-1.
std::u16string fromUtf8Lenient(std::string_view bytes);
std::string toUtf8(std::u16string_view wide);

// Lower-case folding of the Latin, Greek and Cyrillic letters; used for equality and for the
// order of names (Wine sorts registry names by their lower-case form).
char16_t foldChar(char16_t c);
std::u16string fold(std::u16string_view s);
int compareFolded(std::u16string_view a, std::u16string_view b);
bool equalFolded(std::u16string_view a, std::u16string_view b);

// UTF-16LE bytes and back (an odd last byte is dropped).
std::string toLeBytes(std::u16string_view wide);
std::u16string fromLeBytes(std::string_view bytes);

}  // namespace platform::utf16
