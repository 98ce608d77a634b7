/*
 * Builds test data from seeded std::mt19937 generators, so a seed and size give the same bytes
 * within one standard library. Each generator appends whole units (words, records, runs) until it
 * reaches the size, then trims the last unit. EncoderCorpus combines these generators with
 * hand-made runs and edge sizes into named samples.
 */
#include "setup/Compress/tests/corpus.h"

#include <random>

namespace setup::test {

// Pseudo-English lines made from the listed words, broken with CRLF near 70 columns and trimmed to
// exactly `size` bytes.
std::vector<std::uint8_t> TextData(std::size_t size, std::uint32_t seed) {
  static const char* const words[] = {"the",       "installer", "expands", "archive",  "entries", "into",
                                      "files",     "of",        "a",       "setup",    "program", "with",
                                      "checksum",  "window",    "and",     "wireless", "access",  "point",
                                      "directory", "Windows",   "registry"};
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out;
  out.reserve(size);
  std::size_t column = 0;
  while (out.size() < size) {
    const std::string w = words[rng() % (sizeof words / sizeof words[0])];
    for (char c : w) out.push_back(static_cast<std::uint8_t>(c));
    column += w.size() + 1;
    // The column counts each word plus its separator. Once it passes 70, the separator is CRLF and
    // the column restarts; otherwise about one separator in 11 is a comma.
    if (column > 70) {
      out.push_back('\r'), out.push_back('\n');
      column = 0;
    } else {
      out.push_back(rng() % 11 == 0 ? ',' : ' ');
    }
  }
  // Cuts the last word or line break so the result is exactly size bytes; size 0 gives an empty
  // vector.
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> BinaryData(std::size_t size, std::uint32_t seed) {
  // Records of a little-endian counter, a few flag bytes and a short name, as tables in a
  // program file look.
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out;
  out.reserve(size);
  // Each record is 8 to 16 bytes: four counter bytes low first, a flag 0..3, 0x00, 0xFF, up to
  // eight capitals and a zero terminator. The counter rises by 4..67 per record.
  std::uint32_t counter = 0x00401000;
  while (out.size() < size) {
    counter += 4 + rng() % 64;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(counter >> (8 * i)));
    out.push_back(static_cast<std::uint8_t>(rng() % 4));
    out.push_back(0), out.push_back(0xFF);
    for (int i = 0, n = static_cast<int>(rng() % 9); i < n; ++i)
      out.push_back(static_cast<std::uint8_t>('A' + rng() % 26));
    out.push_back(0);
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> SkewedRandomData(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  // With p = 0.08 the mean is 11.5, so bytes cluster near 0; the rare draws above 255 wrap in the
  // cast.
  std::geometric_distribution<int> g(0.08);
  std::vector<std::uint8_t> out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(g(rng));
  return out;
}

std::vector<std::uint8_t> UniformRandomData(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

std::vector<std::uint8_t> RunsData(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out;
  out.reserve(size);
  while (out.size() < size) {
    // About one run in three is of the escape byte 0x94; each run is 1 to 400 bytes, cut short at
    // size.
    const auto b = static_cast<std::uint8_t>(rng() % 3 == 0 ? 0x94 : rng());
    for (std::size_t n = 1 + rng() % 400; n > 0 && out.size() < size; --n) out.push_back(b);
  }
  return out;
}

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

std::vector<CorpusFile> EncoderCorpus() {
  std::vector<CorpusFile> c;
  c.push_back({"empty", {}});
  c.push_back({"one byte", {0x41}});
  c.push_back({"one escape byte", {0x94}});
  // 148 bytes, since 0x94 is both the count and the value.
  c.push_back({"escape bytes 0x94", Bytes(0x94, 0x94)});
  c.push_back({"long run", Bytes(100000, 'A')});
  c.push_back({"runs of every length", [] {
                 Bytes b;
                 // Lengths run 1, 8, 15, ... 596, each run filled with its own length as a byte
                 // (260 wraps to 4). Neighbouring values differ by 7, so adjacent runs never share
                 // a byte.
                 for (int len = 1; len < 600; len += 7)
                   b.insert(b.end(), static_cast<std::size_t>(len), static_cast<std::uint8_t>(len));
                 return b;
               }()});
  c.push_back({"spaces at the start", Concat({Bytes(300, ' '), TextData(2000, 3)})});
  c.push_back({"text", TextData(50000, 11)});
  c.push_back({"binary", BinaryData(70000, 5)});
  c.push_back({"random", UniformRandomData(30000, 9)});
  // Sizes one below, at and one above 4096 and 8192.
  for (std::size_t n : {4095u, 4096u, 4097u, 8191u, 8192u, 8193u})
    c.push_back({"text of " + std::to_string(n), TextData(n, static_cast<std::uint32_t>(n))});
  // A long match right behind a repeated block crosses the window end of both methods.
  c.push_back(
      {"match across the window end", [] {
         // Copies of the block start at 0, 8100 and 22100, so each repeat lies 8100 or 14000 bytes
         // behind the previous copy.
         const Bytes block = UniformRandomData(5000, 21);
         return Concat({block, UniformRandomData(3100, 22), block, UniformRandomData(9000, 23), block});
       }()});
  // Many symbols push the adaptive tree's root frequency over its limit several times.
  c.push_back({"tree rebuilds", Concat({TextData(120000, 31), UniformRandomData(60000, 32), Bytes(40000, 0),
                                        BinaryData(50000, 33)})});
  c.push_back({"mixed", Concat({TextData(20000, 41), Bytes(1000, 0x94), UniformRandomData(5000, 42),
                                Bytes(9000, 0), BinaryData(20000, 43)})});
  c.push_back({"runs and escapes", RunsData(30000, 51)});
  return c;
}

}  // namespace setup::test
