// libFuzzer target: the .reg importer on arbitrary bytes, into a registry that is never saved;
// and the value forms it shares with the hive reader, which must read the same from bytes as from
// the UTF-16 text those bytes decode to.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/reg_import.h"
#include "platform/registry/registry.h"
#include "platform/registry/value_text.h"
#include "platform/text/utf16.h"

namespace {

void sameFromBytesAndText(std::string_view bytes) {
  namespace rv = platform::regvalue;
  const std::u16string text = platform::utf16::fromUtf8Lenient(bytes);
  const std::u16string_view wide = text;
  if (rv::hexNumber(bytes).value != rv::hexNumber(wide).value) __builtin_trap();
  if (rv::hexTag(bytes).has_value() != rv::hexTag(wide).has_value()) __builtin_trap();
  if (rv::hexTag(bytes) && rv::hexTag(bytes)->first != rv::hexTag(wide)->first) __builtin_trap();
  for (std::size_t maxDigits : {std::size_t{2}, std::string_view::npos}) {
    std::string_view narrowRest = bytes;
    std::u16string_view wideRest = wide;
    std::string narrowOut, wideOut;
    bool narrowOk = rv::hexBytes(narrowRest, narrowOut, maxDigits);
    bool wideOk = rv::hexBytes(wideRest, wideOut, maxDigits);
    if (narrowOk != wideOk || narrowOut != wideOut) __builtin_trap();
  }
  for (rv::Escapes escapes : {rv::Escapes::Wine, rv::Escapes::Regedit}) {
    auto narrow = rv::unescape(bytes, '"', escapes);
    auto fromWide = rv::unescape(wide, u'"', escapes);
    if (narrow.has_value() != fromWide.has_value()) __builtin_trap();
    if (narrow && narrow->first != fromWide->first) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A root folder that does not exist: nothing is loaded, and a save could not write anywhere.
  platform::Registry reg("/nonexistent/regfuzz-root");
  platform::RegImportResult r = platform::importRegText(reg, bytes);
  if (!r.recognised && (r.valuesWritten || r.keysOpened || r.deletions)) __builtin_trap();
  for (const auto& k : reg.subkeyNames(platform::RootKey::LocalMachine, "")) {
    (void)reg.valueNames(platform::RootKey::LocalMachine, k);
  }
  sameFromBytesAndText(bytes);
  return 0;
}
