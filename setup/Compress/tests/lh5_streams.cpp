/*
 * Builds lh5 bit streams by hand with a BitWriter: single-symbol block headers, one block whose
 * three codes are real two-symbol codes, and a list of damaged headers, each named by its fault. A
 * block starts with a 16-bit token count, then the code-length, literal/length and position tables
 * in that order. A table count of zero is followed by the one symbol that code always yields,
 * costing no bits per token.
 */
#include "setup/Compress/tests/lh5_streams.h"

#include <functional>

namespace setup::test {

void PutSingleSymbolHeader(BitWriter& w, std::uint16_t blockSize, unsigned symbol, unsigned positionClass) {
  w.put(16, blockSize);
  // Counts and symbols take 5 bits for the code-length code, 9 for literal/length and 4 for
  // position.
  w.put(5, 0), w.put(5, 0);
  w.put(9, 0), w.put(9, symbol);
  w.put(4, 0), w.put(4, positionClass);
}

std::vector<std::uint8_t> Lh5SingleSymbolBlock(std::uint16_t blockSize, unsigned symbol,
                                               unsigned positionClass) {
  BitWriter w;
  PutSingleSymbolHeader(w, blockSize, symbol, positionClass);
  return w.bytes();
}

// Example: length 9 is 111, then two ones (for 7 and 8), then the closing zero; length 7 is 111
// and a lone zero.
void PutPtLength(BitWriter& w, unsigned length) {
  if (length < 7) {
    w.put(3, length);
    return;
  }
  w.put(3, 7);
  for (unsigned i = 7; i < length; ++i) w.bit(1);
  w.bit(0);
}

namespace {

// Code-length code: symbols 2 ("0") and 3 ("1"), both of length 1.
void putTwoSymbolCodeLengthCode(BitWriter& w) {
  // A count of 4 covers symbols 0 to 3; the 2-bit zero-run field after the third length belongs to
  // this table only, and the position lengths below are sent without it.
  w.put(5, 4);
  PutPtLength(w, 0), PutPtLength(w, 0), PutPtLength(w, 1);
  w.put(2, 0);  // no extra zeros after the third length
  PutPtLength(w, 1);
}

}  // namespace

Lh5Stream Lh5TwoCodeBlock() {
  BitWriter w;
  // Six tokens follow: three literals and three matches.
  w.put(16, 6);
  putTwoSymbolCodeLengthCode(w);
  // Literal/length code: 'A' and 256 (match of 3), both of length 1.
  w.put(9, 257);
  // Code-length symbol 2, coded 0, is a zero run whose 9-bit count is sent less 20, so 45 gives 65
  // and 170 gives 190; symbol 3, coded 1, is length 3 - 2 = 1.
  w.bit(0), w.put(9, 45);   // 65 zero lengths
  w.bit(1);                 // length 1 for 'A'
  w.bit(0), w.put(9, 170);  // 190 zero lengths
  w.bit(1);                 // length 1 for 256
  // Position code: classes 0 and 13, both of length 1.
  w.put(4, 14);
  // Of equal lengths the lower symbol comes first, so class 0 is coded 0 and class 13 is coded 1.
  PutPtLength(w, 1);
  for (int i = 1; i < 13; ++i) PutPtLength(w, 0);
  PutPtLength(w, 1);
  // A, match d=0, A, match d=8191, match d=0, A.
  w.bit(0);
  w.bit(1), w.bit(0);
  w.bit(0);
  // Class 13 carries 12 extra bits added to 4096, so 4095 gives 8191.
  w.bit(1), w.bit(1), w.put(12, 4095);
  w.bit(1), w.bit(0);
  w.bit(0);
  // Expected: "A" + "AAA" + "A" + 3 spaces read from the far end of the window + 3 spaces + "A".
  Lh5Stream s;
  s.stream = w.bytes();
  s.output = {'A', 'A', 'A', 'A', 'A', ' ', ' ', ' ', ' ', ' ', ' ', 'A'};
  return s;
}

std::vector<Lh5BadCase> Lh5BadTables() {
  std::vector<Lh5BadCase> cases;
  // Each case is a block of size 1 whose bytes are kept under the case's name.
  auto add = [&cases](std::string what, const std::function<void(BitWriter&)>& body) {
    BitWriter w;
    w.put(16, 1);
    body(w);
    cases.push_back({std::move(what), w.bytes()});
  };
  // A valid start: a single-symbol code-length code, then a literal/length code that always yields
  // sym.
  auto singleC = [](BitWriter& w, unsigned sym) {
    w.put(5, 0), w.put(5, 0);
    w.put(9, 0), w.put(9, sym);
  };
  add("code-length code incomplete", [](BitWriter& w) {
    w.put(5, 3);
    PutPtLength(w, 1), PutPtLength(w, 0), PutPtLength(w, 0);
    w.put(2, 0);
  });
  add("code-length code over-full by exactly the code space", [](BitWriter& w) {
    w.put(5, 4);
    // Four codes of length 1 fill the code space twice.
    PutPtLength(w, 1), PutPtLength(w, 1), PutPtLength(w, 1);
    w.put(2, 0);
    PutPtLength(w, 1);
  });
  add("more than 19 code lengths", [](BitWriter& w) {
    w.put(5, 20);
    for (int i = 0; i < 25; ++i) PutPtLength(w, 5);
  });
  // The code-length alphabet is 0 to 18, so 19 is one past its end.
  add("single code-length symbol outside the alphabet", [](BitWriter& w) { w.put(5, 0), w.put(5, 19); });
  add("code length 17", [](BitWriter& w) {
    w.put(5, 1);
    // Sent as 111, ten ones and a zero.
    PutPtLength(w, 17);
  });
  add("code length with 13 continuation bits", [](BitWriter& w) {
    w.put(5, 1);
    // Sixteen one bits read as 111, then 13 continuation ones with no closing zero.
    w.put(16, 0xFFFF);
  });
  add("more than 510 literal/length lengths", [](BitWriter& w) {
    putTwoSymbolCodeLengthCode(w);
    w.put(9, 511);
  });
  add("single literal/length symbol outside the alphabet", [&singleC](BitWriter& w) { singleC(w, 510); });
  add("zero run past 510 lengths", [](BitWriter& w) {
    putTwoSymbolCodeLengthCode(w);
    w.put(9, 510);
    // 491 + 20 = 511 zeros, one more than 510 lengths.
    w.bit(0), w.put(9, 491);
  });
  add("literal/length code incomplete", [](BitWriter& w) {
    putTwoSymbolCodeLengthCode(w);
    w.put(9, 1);
    // Bit 1 is length 1, and a single code of length 1 uses half the code space.
    w.bit(1);
  });
  add("literal/length code over-full", [](BitWriter& w) {
    w.put(5, 0), w.put(5, 3);  // every length read is 1
    w.put(9, 3);
  });
  add("more than 14 position lengths", [&singleC](BitWriter& w) {
    singleC(w, 'A');
    w.put(4, 15);
  });
  add("single position symbol outside the alphabet", [&singleC](BitWriter& w) {
    singleC(w, 'A');
    w.put(4, 0), w.put(4, 14);
  });
  add("position code incomplete", [&singleC](BitWriter& w) {
    singleC(w, 'A');
    w.put(4, 1);
    PutPtLength(w, 1);
  });
  return cases;
}

}  // namespace setup::test
