/*
 * Checks the text side of MAC address handling: ParseMac and FormatMac for single addresses,
 * ReadMacList for whitespace-separated lists read from a stream, ReadMacListFile for lists on
 * disk, and MergeMacList for folding a read list into a table with a size cap. A list is all or
 * nothing: one bad token leaves no addresses and sets a MacListError kind and a message. Messages
 * are checked never to carry raw control bytes from tokens or file names. Reading is checked to
 * stop at the first bad token or at kMaxMacListBytes, even on a source that never ends.
 */
#include "snmp/dialogs/mac_text.h"
#include "tools/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>

namespace manager {
namespace {

// Builds a test address whose middle four bytes are fixed, so cases differ only in the outer
// bytes; mac(0x4E) is 00-0A-1B-2C-3D-4E and mac(1, 0xFF) is FF-0A-1B-2C-3D-01.
Mac mac(std::uint8_t last, std::uint8_t first = 0) {
  return {first, 0x0A, 0x1B, 0x2C, 0x3D, last};
}

TEST(MacText, Parse) {
  struct Case {
    const char* text;
    std::optional<Mac> mac;
  };
  // Twelve hex digits are accepted bare in either case, or as six pairs joined by a single kind of
  // separator, hyphen or colon; 11 or 13 digits, a non-hex digit, spaces or an empty string give
  // no value.
  const Case cases[] = {
      {"000a1b2c3d4e", mac(0x4E)},
      {"000A1B2C3D4E", mac(0x4E)},
      {"00-0A-1B-2C-3D-4E", mac(0x4E)},
      {"00:0a:1b:2c:3d:4e", mac(0x4E)},
      {"00-0A:1B-2C-3D-4E", std::nullopt},  // mixed separators
      {"000a1b2c3d4", std::nullopt},
      {"000a1b2c3d4e5", std::nullopt},
      {"000a1b2c3d4g", std::nullopt},
      {"00 0A 1B 2C 3D 4E", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMac(c.text), c.mac) << c.text;
  // FormatMac writes upper-case pairs joined by hyphens, even for an address parsed from
  // lower-case or colon form.
  EXPECT_EQ(FormatMac(mac(0x4E)), "00-0A-1B-2C-3D-4E");
  EXPECT_EQ(FormatMac({0xFF, 0, 0, 0, 0, 1}), "FF-00-00-00-00-01");
}

TEST(MacText, ReadListFile) {
  // Tokens are split on runs of spaces, tabs and newlines, so trailing whitespace and double
  // separators add no empty tokens.
  std::istringstream good("000a1b2c3d01\n000A1B2C3D02  000a1b2c3d03\t\n");
  const auto r = ReadMacList(good);
  EXPECT_TRUE(r.error.empty());
  EXPECT_EQ(r.addresses, (std::vector<Mac>{mac(1), mac(2), mac(3)}));

  // A bad token anywhere spoils the whole file.
  for (const char* text : {"000a1b2c3d01 000a1b2c3d02 000a1b2c3d0", "000a1b2c3d01 00-0A-1B-2C-3D-4E",
                           "000a1b2c3d01 zz0a1b2c3d02"}) {
    // Each text starts with a good token, so the error comes from a later one: a short token, a
    // hyphenated address, or one with non-hex characters.
    std::istringstream in(text);
    const auto bad = ReadMacList(in);
    EXPECT_FALSE(bad.error.empty()) << text;
    EXPECT_TRUE(bad.addresses.empty()) << text;
  }
  // Whitespace alone gives no addresses; the next test shows it is not an error either.
  std::istringstream empty("  \n");
  EXPECT_TRUE(ReadMacList(empty).addresses.empty());
}

TEST(MacText, ReadListFileTellsWhatWasWrong) {
  struct Case {
    const char* text;
    MacListError kind;
  } cases[] = {
      {"000a1b2c3d01 000a1b2c3d0", MacListError::Length},
      {"000a1b2c3d01 zz0a1b2c3d02", MacListError::NotHex},
      {"000a1b2c3d01 00-0A-1B-2C-3D-4E", MacListError::Length},
      {"", MacListError::None},
  };
  // The hyphenated form that ParseMac accepts is a Length error inside a list, so list tokens must
  // be exactly 12 bare hex digits.
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    EXPECT_EQ(ReadMacList(in).kind, c.kind) << c.text;
  }
  // A message never carries the token's control bytes.
  std::istringstream junk(
      std::string("\x1b[2J\x07"
                  "abcdefg",
                  12));
  // The string is built with an explicit length of 12 bytes, so the token has the 12 characters a
  // MAC needs and fails the hex check rather than the length check.
  const auto r = ReadMacList(junk);
  EXPECT_EQ(r.kind, MacListError::NotHex);
  EXPECT_EQ(r.error.find('\x1b'), std::string::npos);
  // The control byte appears in its place as a backslash, an x and two upper-case hex digits.
  EXPECT_NE(r.error.find("\\x1B"), std::string::npos) << r.error;
}

TEST(MacText, ReadListFileKeepsOnlyWhatIsAskedForButChecksEveryToken) {
  std::istringstream in("000a1b2c3d01 000a1b2c3d02 000a1b2c3d03");
  // A limit of 2 keeps only the first two addresses, while the third is still parsed and checked.
  const auto r = ReadMacList(in, 2);
  EXPECT_EQ(r.addresses, (std::vector<Mac>{mac(1), mac(2)}));
  std::istringstream bad("000a1b2c3d01 000a1b2c3d02 000a1b2c3d0");
  EXPECT_EQ(ReadMacList(bad, 1).kind, MacListError::Length) << "a bad token past the kept ones still counts";
}

// An endless source (as /dev/zero or a pipe that never closes): the reader stops by itself.
class Endless final : public std::streambuf {
 public:
  // Each refill serves the same 4096 bytes again, so the stream never reaches end of file.
  explicit Endless(char fill) { std::fill(std::begin(buffer_), std::end(buffer_), fill); }
  std::size_t served = 0;

 protected:
  int_type underflow() override {
    // served counts the bytes handed out, letting tests bound how far the reader got.
    served += sizeof buffer_;
    setg(buffer_, buffer_, buffer_ + sizeof buffer_);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  char buffer_[4096];
};

TEST(MacText, ReadingStopsAtTheFirstBadTokenAndAtTheSizeBound) {
  for (const char fill : {'\0', 'a'}) {
    Endless source(fill);
    std::istream in(&source);
    // With '\0' or 'a' there is no whitespace, so the first token grows without end and the reader
    // has to give up on its length; served at most 8192 means at most two refills.
    const auto r = ReadMacList(in);
    EXPECT_EQ(r.kind, MacListError::Length) << r.error;
    EXPECT_NE(r.error.find("is not 12 characters long"), std::string::npos) << r.error;
    EXPECT_LT(r.error.size(), 150u) << r.error;  // 20 bytes shown, each at most 4 characters
    EXPECT_LE(source.served, 8192u) << "read on past the first bad token";
  }
  Endless spaces(' ');
  std::istream blank(&spaces);
  // Spaces form no token at all, so only the size bound can stop this read, and it is reported as
  // TooLarge.
  const auto r = ReadMacList(blank);
  EXPECT_EQ(r.kind, MacListError::TooLarge) << r.error;
  EXPECT_NE(r.error.find("larger than 1 MiB"), std::string::npos) << r.error;
  // The slack of 8192 lets the reader take up to two buffers past the bound before it notices.
  EXPECT_LE(spaces.served, kMaxMacListBytes + 8192);
}

TEST(MacText, ReadListFileTakesOnlyAPlainFileOfBoundedSize) {
  namespace fs = std::filesystem;
  const kittest::TempDir temp("mac-text-test");
  const fs::path dir = temp.path();
  fs::create_directories(dir / "sub");
  // The temporary stream is flushed and closed at the end of this statement, before any read.
  std::ofstream(dir / "good.txt") << "000a1b2c3d01\n";
  {
    std::ofstream big(dir / "big.txt");
    // One byte over the bound, all spaces, so only the size check can reject it.
    big << std::string(kMaxMacListBytes + 1, ' ');
  }
  {
    std::ofstream edge(dir / "edge.txt");
    // kMaxMacListBytes - 13 spaces plus the 13 bytes of one address and its newline make exactly
    // kMaxMacListBytes, which is still accepted, so the bound is inclusive.
    edge << std::string(kMaxMacListBytes - 13, ' ') << "000a1b2c3d01\n";
  }
  // A pipe nobody writes to: opening it must not wait for a writer.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  // The content is 11 digits, so reading fails on length; the name carries control bytes that no
  // message may show.
  std::ofstream(dir / "odd\x1b]0;x\x07.txt") << "000a1b2c3d0\n";
  struct Case {
    fs::path path;
    MacListError kind;
    std::size_t addresses;
    const char* says;
  } cases[] = {
      {dir / "good.txt", MacListError::None, 1, ""},
      {dir / "edge.txt", MacListError::None, 1, ""},
      {dir / "big.txt", MacListError::TooLarge, 0, "the list is larger than 1 MiB"},
      {dir / "sub", MacListError::NotAFile, 0, "sub is a folder"},
      {dir / "missing.txt", MacListError::Unreadable, 0, "missing.txt: No such file or directory"},
      {"/dev/zero", MacListError::NotAFile, 0, "/dev/zero is not a regular file"},
      {dir / "pipe", MacListError::NotAFile, 0, "pipe is not a regular file"},
      {dir / "odd\x1b]0;x\x07.txt", MacListError::Length, 0,
       "token 1 (\"000a1b2c3d0\") is not 12 characters long"},
  };
  for (const auto& c : cases) {
    // Folders, devices and pipes are turned away with NotAFile, and for a missing file the
    // system's error text is passed on.
    const auto r = ReadMacListFile(c.path);
    EXPECT_EQ(r.kind, c.kind) << c.path;
    EXPECT_EQ(r.addresses.size(), c.addresses) << c.path;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    // This runs for every case, including the file whose own name holds these bytes.
    EXPECT_EQ(r.error.find_first_of("\x1b\x07"), std::string::npos) << r.error;
  }
  // A file's name in a message is escaped.
  fs::create_directories(dir / "dir\x1b[2J");
  const auto named = ReadMacListFile(dir / "dir\x1b[2J");
  // Only the control byte turns into \x1B; the printable rest of the name is kept.
  EXPECT_NE(named.error.find("dir\\x1B[2J is a folder"), std::string::npos) << named.error;
}

TEST(MacText, MergeConsidersOnlyTheRoomLeftSkipsDuplicatesAndSorts) {
  std::vector<Mac> table;
  // Sixty addresses, mac(100) to mac(159), in a table capped at 64 leave room for four.
  for (int i = 0; i < 60; ++i) table.push_back(mac(static_cast<std::uint8_t>(100 + i)));
  // 10 tokens; only the first 4 are considered, and two of those are already listed.
  std::vector<Mac> file = {mac(100), mac(1), mac(101), mac(2), mac(3),
                           mac(4),   mac(5), mac(6),   mac(7), mac(8)};
  // mac(100) and mac(101) are already present, so mac(1) and mac(2) are added for 62 entries, and
  // mac(3) is not taken even though two slots remain.
  MergeMacList(table, file, 64);
  EXPECT_EQ(table.size(), 62u);
  EXPECT_NE(std::find(table.begin(), table.end(), mac(1)), table.end());
  EXPECT_NE(std::find(table.begin(), table.end(), mac(2)), table.end());
  EXPECT_EQ(std::find(table.begin(), table.end(), mac(3)), table.end())
      << "later tokens do not fill the gaps";
  // Order follows the formatted text, so the first byte outranks the last.
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                             [](const Mac& a, const Mac& b) { return FormatMac(a) < FormatMac(b); }));

  // The same file again adds nothing.
  std::vector<Mac> small;
  MergeMacList(small, {mac(9), mac(1, 0xFF), mac(2)}, 64);
  const auto once = small;
  MergeMacList(small, {mac(9), mac(1, 0xFF), mac(2)}, 64);
  EXPECT_EQ(small, once);
  // In formatted order 00-0A-1B-2C-3D-02 precedes 00-0A-1B-2C-3D-09, and FF-0A-1B-2C-3D-01 sorts
  // last despite its low final byte.
  EXPECT_EQ(small.front(), mac(2));
  EXPECT_EQ(small.back(), mac(1, 0xFF));

  std::vector<Mac> full(64, mac(0));
  // A table already at the cap takes nothing, not even a new address.
  MergeMacList(full, {mac(1)}, 64);
  EXPECT_EQ(full.size(), 64u);
}

}  // namespace
}  // namespace manager
