/*
 * Finds, for each input position, the longest earlier match in a virtual byte stream where
 * `presetSpaces` bytes of 0x20 come before the input. `head_` maps a 15-bit hash of three bytes to
 * the newest virtual position with that hash. `chain_`, indexed by position modulo the window,
 * links each position to the previous one with the same hash. The constructor inserts every preset
 * position. The caller then passes each input position to `Insert` and asks `Find` in increasing
 * order, so the chains only ever point backwards.
 */
#include "tools/mkdist/match_finder.h"

#include <algorithm>

namespace mkdist {

namespace {
constexpr int kHashBits = 15;
}

MatchFinder::MatchFinder(ByteView input, const MatchParams& params)
    : params_(params),
      input_(input),
      end_(params.presetSpaces + input.size()),
      head_(std::size_t{1} << kHashBits, -1),
      chain_(params.window, -1) {
  // Inserting the preset positions up front lets the first input bytes match against the decoder's
  // initial spaces.
  for (std::size_t v = 0; v < params_.presetSpaces; ++v) InsertVirtual(v);
}

std::uint32_t MatchFinder::HashAt(std::size_t v) const {
  std::uint32_t h =
      static_cast<std::uint32_t>(At(v)) << 10 ^ static_cast<std::uint32_t>(At(v + 1)) << 5 ^ At(v + 2);
  // Multiplicative hashing: the top `kHashBits` bits of the product become the index into `head_`,
  // which has 2^15 slots.
  h *= 2654435761u;
  return h >> (32 - kHashBits);
}

void MatchFinder::InsertVirtual(std::size_t v) {
  // The hash reads three bytes, so the last two virtual positions are never inserted.
  if (v + 2 >= end_) return;
  std::uint32_t h = HashAt(v);
  // The mask works only because the window is a power of two. With a window of 4096, positions 5
  // and 4101 share one chain slot, and the newer one overwrites the older.
  chain_[v & (params_.window - 1)] = head_[h];
  head_[h] = static_cast<std::int64_t>(v);
}

void MatchFinder::Insert(std::size_t pos) {
  InsertVirtual(pos + params_.presetSpaces);
}

Match MatchFinder::Find(std::size_t pos) {
  Match best;
  const std::size_t v = pos + params_.presetSpaces;
  // Fewer than `minLength` bytes left, or fewer than the three the hash needs: length stays 0.
  if (v + params_.minLength > end_ || v + 2 >= end_) return best;
  // A match may run neither past `maxLength` nor past the end of the stream.
  const std::size_t limit = std::min(params_.maxLength, end_ - v);
  const std::uint8_t* cur = input_.data() + pos;
  std::int64_t cand = head_[HashAt(v)];
  std::size_t budget = params_.maxChain;
  // Starting at `minLength - 1` means only a match of at least `minLength` is ever recorded. With
  // `minLength` 3, a candidate must reach length 3 to replace the empty result.
  std::size_t bestLen = params_.minLength - 1;
  while (cand >= 0 && budget-- > 0) {
    std::size_t c = static_cast<std::size_t>(cand);
    std::size_t dist = v - c;
    // Chains run from newer to older, so once one candidate is out of range every later one is
    // too.
    if (dist > params_.window) break;
    std::size_t len = 0;
    if (c >= params_.presetSpaces) {
      const std::uint8_t* old = input_.data() + (c - params_.presetSpaces);
      // Comparing the byte at `bestLen` first rejects, with a single comparison, most candidates
      // that cannot beat the current best.
      if (old[bestLen] == cur[bestLen] && old[0] == cur[0]) {
        // Overlapping copies are fine: the decoder copies one byte at a time as well.
        while (len < limit && old[len] == cur[len]) ++len;
      }
    } else {
      // The candidate starts among the preset spaces and may run on into the input.
      while (len < limit && At(c + len) == cur[len]) ++len;
    }
    if (len > bestLen) {
      bestLen = len;
      best.length = len;
      best.distance = dist;
      // A match that reaches the limit cannot be beaten, so the walk stops early.
      if (len == limit) break;
    }
    // The link for `c` lives in the slot for `c` modulo the window. A later position may have
    // overwritten it, which is why the next line checks that the link still points backwards.
    std::int64_t next = chain_[c & (params_.window - 1)];
    if (next >= cand) break;  // the slot was reused by a newer position
    cand = next;
  }
  return best;
}

}  // namespace mkdist
