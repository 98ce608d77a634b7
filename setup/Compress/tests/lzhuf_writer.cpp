/*
 * Encodes a chosen list of literals and matches as an LZHUF stream, together with the bytes a
 * decoder yields for it. Each token's symbol is coded by an adaptive tree that is read for the
 * code and then updated, keeping encoder and decoder in step token by token. A match then adds its
 * distance as a banded prefix for the top six bits plus six raw low bits. A space-filled 4096-byte
 * window replays each match to build the expected output.
 */
#include "setup/Compress/tests/lzhuf_writer.h"

#include <cstring>

#include "setup/Compress/tests/bit_writer.h"

namespace setup::test {
namespace {

// Symbols 256 to 313 stand for match lengths 3 to 60; T = 627 nodes, root R at 626.
constexpr int N = 4096, F = 60, NC = 314, T = 2 * NC - 1, R = T - 1;

class AdaptiveTree {
 public:
  AdaptiveTree() {
    for (int i = 0; i < NC; ++i) {
      freq[i] = 1;
      son[i] = i + T;
      prnt[i + T] = i;
    }
    // Node j joins positions i and i+1, so the last pair, 624 and 625, meets at node 626.
    for (int i = 0, j = NC; j <= R; i += 2, ++j) {
      freq[j] = freq[i] + freq[i + 1];
      son[j] = i;
      prnt[i] = prnt[i + 1] = j;
    }
    // The sentinel past the last node stops the scans in update.
    freq[T] = 0xFFFF;
    prnt[R] = 0;
  }
  // The code of symbol c, root first.
  std::vector<int> code(int c) const {
    std::vector<int> bits;
    // Each node from the leaf up to, but not including, the root adds its position's parity,
    // prepended so the bit nearest the root goes first.
    for (int k = prnt[c + T];; k = prnt[k]) {
      bits.insert(bits.begin(), k & 1);
      if (prnt[k] == R || k == R) break;
    }
    return bits;
  }
  void update(int c) {
    if (freq[R] == 0x8000) reconstruct();
    int p = prnt[c + T];
    do {
      unsigned k = ++freq[p];
      // The node moves to l, the last position with frequency below k; subtrees are swapped and
      // parent links fixed so frequencies stay non-decreasing by position.
      if (k > freq[p + 1]) {
        int l = p + 1;
        while (k > freq[l + 1]) ++l;
        freq[p] = freq[l];
        freq[l] = k;
        int i = son[p];
        prnt[i] = l;
        // An internal child spans positions i and i+1; a leaf entry at T or above has one.
        if (i < T) prnt[i + 1] = l;
        int j = son[l];
        son[l] = i;
        prnt[j] = p;
        if (j < T) prnt[j + 1] = p;
        son[p] = j;
        p = l;
      }
    } while ((p = prnt[p]) != 0);
  }

 private:
  // Leaves are gathered first with frequencies halved and rounded up, so none falls to 0; each new
  // internal node is then sorted into place, and all parent links are rebuilt.
  void reconstruct() {
    int j = 0;
    for (int i = 0; i < T; ++i) {
      if (son[i] >= T) {
        freq[j] = (freq[i] + 1) / 2;
        son[j] = son[i];
        ++j;
      }
    }
    for (int i = 0, jj = NC; jj < T; i += 2, ++jj) {
      unsigned f = freq[jj] = freq[i] + freq[i + 1];
      int k = jj - 1;
      while (f < freq[k]) --k;
      ++k;
      for (int m = jj; m > k; --m) {
        freq[m] = freq[m - 1];
        son[m] = son[m - 1];
      }
      freq[k] = f;
      son[k] = i;
    }
    for (int i = 0; i < T; ++i) {
      int k = son[i];
      prnt[k] = i;
      if (k < T) prnt[k + 1] = i;
    }
  }

  unsigned freq[T + 1] = {};
  int son[T] = {};
  int prnt[T + NC] = {};
};

// The position code: for the upper six bits h of a distance, its first code byte and bit count.
void positionCode(unsigned high, unsigned& firstByte, unsigned& bits) {
  struct Band {
    unsigned from, highs, perHigh, bits;
  };
  const Band bands[] = {{0x00, 1, 32, 3}, {0x20, 3, 16, 4}, {0x50, 8, 8, 5},
                        {0x90, 12, 4, 6}, {0xC0, 24, 2, 7}, {0xF0, 16, 1, 8}};
  // Example: high 5 passes band 0 (one value) and band 1 (three) into band 2 at offset 1: byte
  // 0x50 + 8 = 0x58, 5 bits, sent as 0x58 >> 3 = 01011.
  unsigned h = 0;
  for (const Band& b : bands) {
    if (high < h + b.highs) {
      firstByte = b.from + (high - h) * b.perHigh;
      bits = b.bits;
      return;
    }
    h += b.highs;
  }
}

}  // namespace

LzhufResult EncodeLzhufTokens(const std::vector<LzToken>& tokens) {
  AdaptiveTree tree;
  BitWriter out;
  LzhufResult result;
  std::uint8_t window[N];
  std::memset(window, ' ', sizeof window);
  unsigned r = N - F;
  auto emit = [&](std::uint8_t b) {
    result.output.push_back(b);
    window[r] = b;
    r = (r + 1) & (N - 1);
  };
  for (const LzToken& t : tokens) {
    // Length 3 maps to symbol 256, 60 to 313.
    const int sym = t.literal >= 0 ? t.literal : static_cast<int>(t.length) + 253;
    // Coding before updating uses the tree as it stood before this symbol.
    for (int b : tree.code(sym)) out.bit(static_cast<unsigned>(b));
    tree.update(sym);
    if (t.literal >= 0) {
      emit(static_cast<std::uint8_t>(t.literal));
      continue;
    }
    unsigned firstByte = 0, bits = 0;
    positionCode(t.distance >> 6, firstByte, bits);
    out.put(bits, firstByte >> (8 - bits));
    out.put(6, t.distance & 0x3F);
    // Distance 0 starts at the byte last written; copying through emit one byte at a time lets a
    // match longer than its distance repeat bytes it just produced, and the mask wraps across the
    // window end.
    const unsigned start = (r - t.distance - 1) & (N - 1);
    for (unsigned k = 0; k < t.length; ++k) emit(window[(start + k) & (N - 1)]);
  }
  result.stream = out.bytes();
  return result;
}

}  // namespace setup::test
