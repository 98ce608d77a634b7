// Expansion speed of the installer's decoders against LHA peers on the same data.
//
// ~60 MB of mixed data (text, structured binary, random bytes, runs) is packed by jlha with
// -lh5-; the raw lh5 stream of that member is expanded by ExpandLh5 in process, in 8192-byte
// blocks into a sink that checksums each block as the archive reader does, and the .lzh file
// by `lhasa -p` and `7z x -so` as processes writing to /dev/null. ExpandLzh and ExpandRle run
// on the same data packed by mkdist's own encoders. Prints MB/s (10^6 bytes of output per
// second, best of three runs) and each decoder's speed ratio to each peer.
//
//   lh5_bench [MEGABYTES | archive.lzh]   (60 MB made in a temporary folder by default; an
//                                          archive with one -lh5- member is measured as given)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "setup/Compress/decoders.h"
#include "setup/Compress/tests/corpus.h"
#include "setup/Compress/tests/lha_file.h"
#include "setup/Compress/tests/peer_support.h"
#include "tools/mkdist/lh5_encoder.h"
#include "tools/mkdist/lzh_encoder.h"
#include "tools/mkdist/rle_encoder.h"
#include "tools/testing/process.h"
#include "tools/testing/temp_dir.h"

namespace fs = std::filesystem;
using mkdist::Bytes;

namespace {

Bytes MixedData(std::size_t total) {
  Bytes out;
  out.reserve(total);
  std::uint32_t seed = 1;
  while (out.size() < total) {
    // Blocks of 64 KB to 1 MB of each kind in turn.
    std::size_t n = 65536 + (seed * 2654435761u) % (1 << 20);
    Bytes part;
    switch (seed % 4) {
      case 0:
        part = setup::test::TextData(n, seed);
        break;
      case 1: {
        part = setup::test::UniformRandomData(n, seed);
        // Structured binary: random bytes in runs of 4-byte records with a slowly rising field.
        for (std::size_t i = 0; i + 8 <= part.size(); i += 8) {
          std::uint32_t v = static_cast<std::uint32_t>(0x00401000 + i);
          std::memcpy(&part[i], &v, 4);
          part[i + 5] = 0;
          part[i + 6] = 0;
        }
        break;
      }
      case 2:
        part = setup::test::SkewedRandomData(n / 4, seed);
        break;
      case 3:
        for (std::size_t i = 0; i < n; i += 1 + i % 977)
          part.insert(part.end(), 1 + i % 977, static_cast<std::uint8_t>(i));
        break;
    }
    out.insert(out.end(), part.begin(), part.end());
    ++seed;
  }
  out.resize(total);
  return out;
}

double BestSeconds(const std::function<void()>& run) {
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    run();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, s);
  }
  return best;
}

// The reader's output path without the file: 8192-byte blocks, each checksummed.
class NullSink final : public setup::ByteSink {
 public:
  NullSink() { setBuffer(buffer_, sizeof buffer_); }

 protected:
  void drain(const std::uint8_t*, std::size_t, bool) override {}

 private:
  std::uint8_t buffer_[8192];
};

std::uint32_t ExpandLh5Blockwise(const Bytes& stream, std::size_t size) {
  setup::MemorySource source(stream, 8192);
  NullSink sink;
  setup::ExpandLh5(static_cast<std::int32_t>(size), source, sink);
  sink.finish();
  return sink.checksum();
}

bool Have(const char* tool) {
  return setup::test::HaveProgram(tool);
}

// Measures the -lh5- member of `lzh` against lhasa and 7z; false when it cannot.
bool MeasureLh5(const fs::path& lzh, const Bytes* original, double* oursOut) {
  const auto members = setup::test::ReadLhaArchive(setup::test::ReadHostFile(lzh));
  if (members.size() != 1 || members[0].method != "-lh5-") {
    std::printf("need an archive with one -lh5- member\n");
    return false;
  }
  const Bytes& stream = members[0].stream;
  const std::size_t size = members[0].originalSize;
  const double mb = static_cast<double>(size) / 1e6;
  std::printf("jlha -lh5-: %zu bytes (%.1f%%)\n", stream.size(),
              100.0 * static_cast<double>(stream.size()) / static_cast<double>(size));
  const std::uint32_t sum = ExpandLh5Blockwise(stream, size);
  if (original) {
    Bytes check = setup::ExpandLh5Buffer(stream, static_cast<std::int32_t>(size));
    check.resize(size);
    if (check != *original || sum != setup::ByteSum(*original)) {
      std::printf("ExpandLh5 does not give back the data\n");
      return false;
    }
  }
  const double ours = mb / BestSeconds([&] { ExpandLh5Blockwise(stream, size); });
  std::printf("ExpandLh5        %8.1f MB/s   (%.1f MB, checksum %08x)\n", ours, mb, sum);
  struct Peer {
    const char* tool;
    std::vector<std::string> argv;
  };
  for (const Peer& p :
       {Peer{"lhasa", {"lhasa", "-pq", lzh.string()}}, Peer{"7z", {"7z", "x", "-so", lzh.string()}}}) {
    if (!Have(p.tool)) {
      std::printf("%-16s not installed\n", p.tool);
      continue;
    }
    double speed = mb / BestSeconds([&] {
                     if (kittest::run(p.argv, {.outputFile = "/dev/null"}).exitCode != 0)
                       std::printf("%s failed\n", p.tool);
                   });
    std::printf("%-16s %8.1f MB/s   ExpandLh5 / %s = %.2f\n", p.tool, speed, p.tool, ours / speed);
  }
  *oursOut = ours;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  kittest::TempDir tmp("lh5-bench");
  const fs::path dir = tmp.path();
  double ours = 0;
  if (argc > 1 &&
      !std::all_of(argv[1], argv[1] + std::strlen(argv[1]), [](char c) { return c >= '0' && c <= '9'; })) {
    // An archive given: the lh5 decoder against the peers on it alone.
    return MeasureLh5(fs::absolute(argv[1]), nullptr, &ours) ? 0 : 1;
  }
  std::size_t megabytes = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 60;
  const std::size_t size = megabytes * 1000 * 1000;

  Bytes data = MixedData(size);
  setup::test::WriteHostFile(dir / "mixed.bin", data);
  const double mb = static_cast<double>(size) / 1e6;
  std::printf("data: %.1f MB of text, binary, random bytes and runs\n", mb);

  if (!Have("jlha")) {
    std::printf("jlha is not installed: no lh5 stream to measure\n");
    return 1;
  }
  if (setup::test::RunTool(dir, {"jlha", "ao5q", "mixed.lzh", "mixed.bin"}) != 0) {
    std::printf("jlha failed\n");
    return 1;
  }
  const fs::path lzh = dir / "mixed.lzh";
  if (!MeasureLh5(lzh, &data, &ours)) return 1;
  const Bytes jlhaStream = setup::test::ReadLhaArchive(setup::test::ReadHostFile(lzh))[0].stream;

  Bytes lh5Stream = mkdist::EncodeLh5(data);
  std::printf("mkdist LH5: %zu bytes (%.1f%%), %.3f times jlha's size\n", lh5Stream.size(),
              100.0 * static_cast<double>(lh5Stream.size()) / static_cast<double>(size),
              static_cast<double>(lh5Stream.size()) / static_cast<double>(jlhaStream.size()));
  Bytes lh5Back = setup::ExpandLh5Buffer(lh5Stream, static_cast<std::int32_t>(size));
  lh5Back.resize(size);
  if (lh5Back != data) {
    std::printf("mkdist's LH5 stream does not expand to the data\n");
    return 1;
  }
  Bytes lzhStream = mkdist::EncodeLzh(data);
  Bytes rleStream = mkdist::EncodeRle(data);
  std::printf("mkdist LZH: %zu bytes (%.1f%%), RLE: %zu bytes (%.1f%%)\n", lzhStream.size(),
              100.0 * static_cast<double>(lzhStream.size()) / static_cast<double>(size), rleStream.size(),
              100.0 * static_cast<double>(rleStream.size()) / static_cast<double>(size));
  if (setup::ExpandLzhBuffer(lzhStream, static_cast<std::int32_t>(size)) != data ||
      setup::ExpandRleBuffer(rleStream) != data) {
    std::printf("LZH or RLE round trip failed\n");
    return 1;
  }
  double lzhSpeed =
      mb / BestSeconds([&] { setup::ExpandLzhBuffer(lzhStream, static_cast<std::int32_t>(size)); });
  std::printf("ExpandLzh        %8.1f MB/s\n", lzhSpeed);
  if (Have("lhasa")) {
    // The same LZH stream as an -lh1- member, expanded by lhasa.
    setup::test::WriteHostFile(dir / "mixed1.lzh",
                               setup::test::WrapLevel0("-lh1-", "mixed.bin", lzhStream, data));
    const std::vector<std::string> lhasa = {"lhasa", "-pq", (dir / "mixed1.lzh").string()};
    double speed = mb / BestSeconds([&] {
                     if (kittest::run(lhasa, {.outputFile = "/dev/null"}).exitCode != 0)
                       std::printf("lhasa failed on -lh1-\n");
                   });
    std::printf("lhasa -lh1-      %8.1f MB/s   ExpandLzh / lhasa = %.2f\n", speed, lzhSpeed / speed);
  }
  double rleSpeed = mb / BestSeconds([&] { setup::ExpandRleBuffer(rleStream); });
  std::printf("ExpandRle        %8.1f MB/s\n", rleSpeed);
  return 0;
}
