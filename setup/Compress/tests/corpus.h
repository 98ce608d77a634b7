// Deterministic test data for the decoders, the packer's encoders and the benchmark: text,
// binary records, skewed random bytes, runs, and the list of samples that reach the edges of
// the coders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup::test {

struct CorpusFile {
  std::string name;
  std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> TextData(std::size_t size, std::uint32_t seed);
std::vector<std::uint8_t> BinaryData(std::size_t size, std::uint32_t seed);
// Random bytes drawn from a small alphabet: no repeats to speak of, but compressible.
std::vector<std::uint8_t> SkewedRandomData(std::size_t size, std::uint32_t seed);
std::vector<std::uint8_t> UniformRandomData(std::size_t size, std::uint32_t seed);
std::vector<std::uint8_t> RunsData(std::size_t size, std::uint32_t seed);

// Samples that exercise the coders: empty and one-byte data, escape bytes, long runs and runs of
// every length, sizes around the window and buffer edges, a match across the window end, enough
// symbols for several rebuilds of the adaptive tree, text, binary and random data.
std::vector<CorpusFile> EncoderCorpus();

}  // namespace setup::test
