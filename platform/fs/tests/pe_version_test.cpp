/*
 * Tests reading the fixed version information of PE images, both from a path and from an in-memory
 * byte span, against binary fixtures in the source tree. Expected versions come from each
 * fixture's resource script through versionInRc, and one set of numbers is also written out by
 * hand. The remaining tests give the reader empty, non-image, truncated and overwritten inputs,
 * plus a resource directory made to point at itself, and expect no version or a matching one,
 * never a crash. FileSystem::versionInfo is checked to reach the same reader after mapping a
 * Windows path.
 */
#include "platform/fs/pe_version.h"
#include "platform/fs/file_system.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace platform {
namespace {

namespace fs = std::filesystem;
using kittest::readFile;

// KIT_SOURCE_DIR must be defined as a macro when this file is compiled; the fixtures are read from
// the source tree.
const fs::path kData = fs::path(KIT_SOURCE_DIR) / "platform/fs/tests/data";

// Whole file as bytes, for the span overload of readFixedFileInfo.
std::vector<std::uint8_t> bytesOf(const fs::path& p) {
  std::string s = readFile(p);
  return {s.begin(), s.end()};
}

// The FILEVERSION line of a resource script, packed the way the resource compiler packs it.
FileVersion versionInRc(const fs::path& rc) {
  std::string text = readFile(rc);
  // The leading newline makes the keyword match only at a line start; 12 is the length of this
  // search string, so parsing below starts just after the keyword, and a missing keyword leaves
  // the stream empty so the parse fails.
  std::size_t at = text.find("\nFILEVERSION");
  std::uint32_t n[4] = {};
  char comma = 0;
  std::istringstream in(at == std::string::npos ? std::string() : text.substr(at + 12));
  // Four numbers, each separated by one non-space character, e.g. 'FILEVERSION 2,10,300,4000'.
  if (!(in >> n[0] >> comma >> n[1] >> comma >> n[2] >> comma >> n[3])) {
    ADD_FAILURE() << "no FILEVERSION in " << rc;
    return {};
  }
  // Numbers a,b,c,d pack as a<<16|b and c<<16|d, e.g. 2,10,300,4000 gives {0x0002000A,
  // 0x012C0FA0}; a packed value with the top bit set becomes a negative int32.
  return {static_cast<std::int32_t>(n[0] << 16 | n[1]), static_cast<std::int32_t>(n[2] << 16 | n[3])};
}

struct Fixture {
  const char* file;
  const char* rc;  // nullptr: no version resource
};
// A 32-bit DLL, a 64-bit EXE, and an image without a version resource whose expected value is the
// empty FileVersion.
const std::vector<Fixture> kFixtures = {
    {"ver32.dll", "src/ver32.rc"}, {"ver64.exe", "src/ver64.rc"}, {"nover32.exe", nullptr}};

TEST(PeVersion, FixturesReportWhatTheirResourceScriptSays) {
  for (const auto& f : kFixtures) {
    SCOPED_TRACE(f.file);
    FileVersion expected = f.rc ? versionInRc(kData / f.rc) : FileVersion{};
    // The path and byte-span overloads must agree with each other and with the script.
    EXPECT_EQ(fileVersionOf(readFixedFileInfo(kData / f.file)), expected);
    EXPECT_EQ(fileVersionOf(readFixedFileInfo(bytesOf(kData / f.file))), expected);
  }
  // Spelled out once, so a wrong reading of the script cannot hide a wrong reader.
  EXPECT_EQ(fileVersionOf(readFixedFileInfo(kData / "ver32.dll")), (FileVersion{0x0002000A, 0x012C0FA0}));
  auto v64 = readFixedFileInfo(kData / "ver64.exe");
  ASSERT_TRUE(v64);
  EXPECT_EQ(fileVersionOf(v64), (FileVersion{0x00070000, static_cast<std::int32_t>(0xFFFF0001u)}));
  EXPECT_LT(fileVersionOf(v64).ls, 0);  // compared signed, as the installer does
  EXPECT_EQ(v64->productVersionMS, 0x00070000u);
  EXPECT_EQ(v64->productVersionLS, 0u);
}

TEST(PeVersion, ThroughTheFileSystem) {
  kittest::TempDir tmp;
  SystemRoot root = SystemRoot::create(tmp / "root", RootTemplate::modernNt());
  FileSystem files(root);
  for (const auto& f : kFixtures) {
    // copy_file needs the host folder to exist; a fresh modernNt root already has system32.
    fs::copy_file(kData / f.file, *files.toHost(std::string("C:\\windows\\system32\\") + f.file));
  }
  // Begins with 'MZ' but is only text, so the reader must reject it after the signature.
  kittest::writeFile(*files.toHost("C:\\readme.txt"), "MZ but not an image");
  // Name given in other case than on disk.
  EXPECT_EQ(files.versionInfo("c:\\WINDOWS\\system32\\VER32.DLL"), versionInRc(kData / "src/ver32.rc"));
  EXPECT_EQ(files.versionInfo("C:\\windows\\system32\\ver64.exe"), versionInRc(kData / "src/ver64.rc"));
  EXPECT_EQ(files.versionInfo("C:\\windows\\system32\\nover32.exe"), FileVersion{});
  // A non-image, a missing file and a folder all give the empty FileVersion, which known() reports
  // as unknown.
  EXPECT_EQ(files.versionInfo("C:\\readme.txt"), FileVersion{});
  EXPECT_EQ(files.versionInfo("C:\\missing.dll"), FileVersion{});
  EXPECT_EQ(files.versionInfo("C:\\windows"), FileVersion{});
  EXPECT_FALSE(FileVersion{}.known());
}

TEST(PeVersion, NotAnImage) {
  // Too short for a header, 64 zero bytes, 'MZ' followed by all-ones header bytes, and a text
  // file.
  const std::vector<std::string> inputs = {
      "", "M", "MZ", std::string(64, '\0'), "MZ" + std::string(62, '\xff'), readFile(kData / "src/ver32.rc")};
  for (const auto& in : inputs) {
    std::vector<std::uint8_t> b(in.begin(), in.end());
    EXPECT_FALSE(readFixedFileInfo(b));
  }
}

TEST(PeVersion, EveryTruncationIsSafe) {
  for (const auto& f : kFixtures) {
    SCOPED_TRACE(f.file);
    auto image = bytesOf(kData / f.file);
    auto full = readFixedFileInfo(image);
    // Each prefix length from 0 up to one less than the full size.
    for (std::size_t n = 0; n < image.size(); ++n) {
      auto cut = readFixedFileInfo(std::span<const std::uint8_t>(image.data(), n));
      // Either the version is still entirely inside, or there is none: never a different one.
      if (cut) {
        ASSERT_TRUE(full);
        EXPECT_EQ(fileVersionOf(cut), fileVersionOf(full)) << n;
      }
    }
  }
}

// Overwrites the 32-bit field at `at` with each hostile value; the reader must stay inside the input.
TEST(PeVersion, HostileHeaderFieldsAreSafe) {
  auto image = bytesOf(kData / "ver32.dll");
  ASSERT_TRUE(readFixedFileInfo(image));
  // Values at zero, the sign boundary, all ones, near all ones, the input's own size and just past
  // the sign bit, each written little-endian.
  const std::uint32_t hostile[] = {
      0,         1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF0, static_cast<std::uint32_t>(image.size()),
      0x80000010};
  std::size_t trials = 0;
  // Steps of 2 put a value at every even offset, so fields are also overlapped at half-word
  // shifts.
  for (std::size_t at = 0; at + 4 <= image.size(); at += 2) {
    for (std::uint32_t v : hostile) {
      auto copy = image;
      for (int k = 0; k < 4; ++k) copy[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
      (void)readFixedFileInfo(copy);
      ++trials;
    }
  }
  // Confirms the loops ran: about image.size()/2 offsets times 8 values is more than image.size().
  EXPECT_GT(trials, image.size());
}

TEST(PeVersion, ResourceDirectoryPointingAtItselfEnds) {
  auto image = bytesOf(kData / "ver32.dll");
  // Find the resource directory through the headers and make its first entry a subdirectory at
  // offset 0, which is the directory itself.
  auto le32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(image[at] | image[at + 1] << 8 | image[at + 2] << 16 |
                                      image[at + 3] << 24);
  };
  // The PE header offset sits at 0x3C; the optional header follows 24 bytes later (4-byte
  // signature plus 20-byte file header). In a 32-bit optional header the data directories start at
  // 96, 8 bytes each, so the resource entry (index 2) is at opt + 96 + 16. The section count sits
  // at pe+6 and the optional header's size at pe+20.
  std::size_t pe = le32(0x3C);
  std::size_t opt = pe + 24;
  std::uint32_t resRva = le32(opt + 96 + 16);
  std::size_t sections = image[pe + 6] | image[pe + 7] << 8;
  std::size_t table = opt + (image[pe + 20] | image[pe + 21] << 8);
  std::size_t resOff = 0;
  // Section headers are 40 bytes; offset 12 holds the section's virtual address and 20 its file
  // offset, so this finds the file offset of the section that starts at the resource RVA.
  for (std::size_t i = 0; i < sections; ++i) {
    std::size_t h = table + i * 40;
    if (le32(h + 12) == resRva) resOff = le32(h + 20);
  }
  ASSERT_NE(resOff, 0u);
  // The first entry follows the 16-byte directory header.
  std::size_t entry = resOff + 16;
  image[entry] = 16;  // RT_VERSION, as an id
  image[entry + 1] = image[entry + 2] = image[entry + 3] = 0;
  image[entry + 4] = image[entry + 5] = image[entry + 6] = 0;
  // The top bit of the second word marks a subdirectory, and the remaining bits, all zero, give
  // offset 0 from the start of the resources.
  image[entry + 7] = 0x80;  // subdirectory at offset 0
  // The reader must notice that it keeps coming back to the same directory and stop without a
  // version.
  EXPECT_FALSE(readFixedFileInfo(image));
}

}  // namespace
}  // namespace platform
