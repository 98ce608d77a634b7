// libFuzzer target: the hive loader on arbitrary bytes. Whatever it reads, it writes so that
// reading and writing again gives the same text, and reading what it wrote gives the same keys
// and values it read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/hive.h"

namespace {

using platform::reghive::Key;

void sameTree(const Key& a, const Key& b, int depth) {
  if (depth > 64) return;  // deeper trees are compared by their text alone
  if (a.children.size() != b.children.size()) __builtin_trap();
  std::size_t values = 0;
  for (const auto& e : a.entries) {
    if (!e.isValue) continue;
    ++values;
    const auto* other = b.findValue(e.value.name);
    if (!other || !(other->data == e.value.data)) __builtin_trap();
  }
  std::size_t otherValues = 0;
  for (const auto& e : b.entries) otherValues += e.isValue ? 1 : 0;
  if (values != otherValues) __builtin_trap();
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    const Key* c = b.child(a.children[i]->name);
    if (!c) __builtin_trap();
    sameTree(*a.children[i], *c, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto hive = platform::reghive::Hive::parse(bytes);
  const std::string once = hive.serialize();
  auto reread = platform::reghive::Hive::parse(once);
  const std::string twice = reread.serialize();
  if (once != twice) __builtin_trap();
  sameTree(hive.root(), reread.root(), 0);
  // The architecture survives the round trip.
  if (hive.arch() != reread.arch()) __builtin_trap();
  (void)platform::hiveArchOfText(bytes);
  // Lookups through whatever links the input made must end.
  (void)hive.find({u"System", u"CurrentControlSet", u"Hardware Profiles", u"Current"});
  (void)hive.create({u"A", u"B"}, 1);
  return 0;
}
