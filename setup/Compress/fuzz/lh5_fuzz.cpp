/*
 * Feeds fuzz input to ExpandLh5 through the shared decoder harness, passing it the adapter below
 * with countsOutput set.
 */
#include "setup/Compress/fuzz/decoder_fuzz.h"

namespace {
struct Lh5 {
  static constexpr bool countsOutput = true;
  void operator()(std::int32_t count, setup::ByteSource& s, setup::ByteSink& k) const {
    setup::ExpandLh5(count, s, k);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return setup::fuzz::RunDecoderFuzz(data, size, Lh5{});
}
