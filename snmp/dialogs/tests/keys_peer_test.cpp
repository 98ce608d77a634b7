// Our MD5 against md5sum, and both passphrase methods against an independent statement of the
// algorithms in Python (hashlib for the digest), run as a subprocess.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "snmp/dialogs/md5.h"
#include "snmp/dialogs/wep_keys.h"
#include "tools/testing/process.h"
#include "tools/testing/temp_dir.h"

namespace manager {
namespace {

// Our digest of byte strings around the padding boundaries and of binary data, against md5sum.
TEST(Md5Peer, AgreesWithMd5sum) {
  // Checks MD5 and the two passphrase-to-key methods against outside tools run as subprocesses.
  // md5sum digests files written to a temporary folder, and a Python script restates both methods
  // for passphrases passed to it as hex. For each input, the start of the tool's output is
  // compared with toHex of md5, with GenerateWep64Keys and with Wep128KeyFromPassphrase.
  const kittest::TempDir dir("md5peer");
  // A fixed seed keeps the random inputs the same on every run.
  std::mt19937 rng(1321);
  std::vector<std::string> inputs;
  // 55 is the longest message whose 0x80 byte and 8-byte length still fit one 64-byte block (55 +
  // 1 + 8 = 64); 56 and 57 spill into a second block, and 63 to 128 straddle the block edges.
  for (std::size_t len : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 127u, 128u, 1000u, 70000u}) {
    std::string s(len, '\0');
    for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
    inputs.push_back(std::move(s));
  }
  inputs.push_back(std::string(64, '\0'));
  inputs.push_back("pass phrase with spaces and \xE9 accents");
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto path = dir.path() / ("in" + std::to_string(i));
    std::ofstream(path, std::ios::binary).write(inputs[i].data(), std::streamsize(inputs[i].size()));
    const kittest::ProcessResult md5sum = kittest::run({"md5sum", path.string()});
    ASSERT_EQ(md5sum.exitCode, 0) << "md5sum did not run";
    // md5sum prints the 32 hex digits first, followed by the file name.
    EXPECT_EQ(md5sum.out.substr(0, 32), toHex(md5(inputs[i])))
        << "input " << i << " of " << inputs[i].size() << " bytes";
  }
}

// The script XORs the bytes into four slots by position modulo 4 and forms a 32-bit seed with slot
// 0 lowest; for "abc" the seed is 0x00636261. It steps x = x * 214013 + 2531011 modulo 2^32 twenty
// times, keeps bits 16 to 23 each time, and prints four keys of five bytes. It then repeats the
// passphrase to 64 bytes and prints the first 26 hex digits of its MD5.
constexpr const char* kPythonKeys = R"(import sys, hashlib
p = bytes.fromhex(sys.argv[1])
s = [0, 0, 0, 0]
for i, b in enumerate(p):
    s[i % 4] ^= b
x = s[0] | s[1] << 8 | s[2] << 16 | s[3] << 24
out = []
for _ in range(20):
    x = (x * 214013 + 2531011) % (1 << 32)
    out.append((x >> 16) & 255)
print(" ".join(bytes(out[k * 5:k * 5 + 5]).hex() for k in range(4)))
block = bytes(p[i % len(p)] for i in range(64))
print(hashlib.md5(block).hexdigest()[:26])
)";

// Lower-case hex, e.g. the bytes 0xE9 0x61 give "e961"; this lets passphrases with NUL or high
// bytes travel through argv.
std::string hexOf(const std::string& s) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string h;
  for (unsigned char c : s) {
    h += kDigits[c >> 4];
    h += kDigits[c & 15];
  }
  return h;
}

TEST(WepKeysPeer, AgreeWithPythonStatementOfTheMethods) {
  const kittest::TempDir dir("wepkeys");
  const auto script = dir.path() / "keys.py";
  std::ofstream(script) << kPythonKeys;

  std::vector<std::string> passphrases = {"a",
                                          "abc",
                                          "secret",
                                          "The quick brown fox",
                                          "  spaces  ",
                                          std::string(63, 'z'),
                                          std::string(64, 'y'),
                                          std::string(65, 'x'),
                                          std::string(200, '#'),
                                          "\xE4\xF6\xFC\xDF\xFF\x80"};
  std::mt19937 rng(8);
  for (int n = 0; n < 6; ++n) {
    // Lengths run from 1 to 90 and are never 0, since the script takes the index modulo the
    // passphrase length.
    std::string s(1 + rng() % 90, '\0');
    for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
    passphrases.push_back(s);
  }
  for (const auto& p : passphrases) {
    const kittest::ProcessResult python = kittest::run({"python3", script.string(), hexOf(p)});
    ASSERT_EQ(python.exitCode, 0) << "python3 did not run";
    std::istringstream lines(python.out);
    WepKeyTexts expected64;
    std::string expected128;
    // The script prints four keys on one line and the 26-digit key on the next; whitespace
    // extraction reads all five tokens.
    lines >> expected64[0] >> expected64[1] >> expected64[2] >> expected64[3] >> expected128;

    // Filled first, so the comparison sees what the generator writes over them.
    WepKeyTexts keys = {"0000000000", "0000000000", "0000000000", "0000000000"};
    ASSERT_TRUE(GenerateWep64Keys(p, keys));
    EXPECT_EQ(keys, expected64) << "passphrase " << hexOf(p);
    EXPECT_EQ(Wep128KeyFromPassphrase(p), expected128) << "passphrase " << hexOf(p);
  }
}

}  // namespace
}  // namespace manager
