// Checks against outside tools: PE images made by mingw-w64 and read back by 7-Zip, dates read by
// coreutils, attributes read and written by getfattr/setfattr, free space by stat -f.
#include "platform/fs/file_system.h"
#include "tools/testing/files.h"
#include "tools/testing/process.h"
#include "tools/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>
#include <array>
#include <sstream>

namespace platform {
namespace {

namespace fs = std::filesystem;
using kittest::readFile;
using kittest::TempDir;
using kittest::writeFile;

// Runs a tool; its standard output, or nothing when it failed.
std::optional<std::string> run(const std::vector<std::string>& argv) {
  kittest::ProcessResult r = kittest::run(argv);
  // A nonzero exit yields nullopt even when the tool printed something, so callers can use the
  // result as a success flag, as ASSERT_TRUE(run(...)) does below.
  if (r.exitCode != 0) return std::nullopt;
  return r.out;
}

bool have(const char* tool) {
  return kittest::findTool(tool).has_value();
}

// 7-Zip writes the version resource out as a resource script in UTF-16: take its FILEVERSION.
std::optional<FileVersion> versionBy7z(const fs::path& image, const fs::path& work) {
  fs::path out = work / "7z-out";
  // Clears what an earlier image extracted, so the file read below can only come from this image.
  fs::remove_all(out);
  if (!run({"7z", "x", "-y", "-o" + out.string(), image.string(), ".rsrc/version.txt"})) {
    return std::nullopt;
  }
  std::string raw = readFile(out / ".rsrc" / "version.txt");
  std::string text;
  // Keeps the low byte of each little-endian UTF-16 unit whose high byte is zero, which is the
  // ASCII text; other characters and a trailing odd byte are dropped.
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
    if (raw[i + 1] == 0) text += raw[i];
  }
  std::size_t at = text.find("FILEVERSION");
  if (at == std::string::npos) return std::nullopt;
  // Skips the 11 characters of FILEVERSION itself.
  std::istringstream in(text.substr(at + 11));
  std::uint32_t a, b, c, d;
  char comma;
  // Each comma read takes one non-blank character and >> skips blanks, so both 1,0,0,0 and 1, 0,
  // 0, 0 parse; fewer than four numbers gives nullopt.
  if (!(in >> a >> comma >> b >> comma >> c >> comma >> d)) return std::nullopt;
  // Two parts per half, high part first: 4,0,1381,1 gives 0x00040000 and 0x05650001, and
  // 65535,65535 gives 0xFFFFFFFF, which the cast makes -1.
  return FileVersion{static_cast<std::int32_t>(a << 16 | b), static_cast<std::int32_t>(c << 16 | d)};
}

struct Build {
  const char* arch;  // compiler prefix
  bool dll;
  std::array<std::uint32_t, 4> version;
};

TEST(FsPeer, VersionOfImagesMadeByMingwMatches7Zip) {
  for (const char* tool : {"i686-w64-mingw32-gcc", "x86_64-w64-mingw32-gcc", "i686-w64-mingw32-windres",
                           "x86_64-w64-mingw32-windres", "7z"}) {
    // A missing tool fails the test rather than skipping it.
    ASSERT_TRUE(have(tool)) << tool << " is needed (./x setup installs it)";
  }
  // Both architectures and both image kinds, plus all-maximum parts and parts of 32768, so packed
  // halves reach the sign bit of the signed fields.
  const std::vector<Build> builds = {
      {"i686-w64-mingw32", true, {1, 0, 0, 0}},
      {"i686-w64-mingw32", false, {0, 0, 0, 1}},
      {"x86_64-w64-mingw32", true, {65535, 65535, 65535, 65535}},
      {"x86_64-w64-mingw32", false, {4, 0, 1381, 1}},
      {"i686-w64-mingw32", true, {32768, 1, 2, 32768}},
  };
  TempDir tmp;
  writeFile(tmp / "entry.c", "int entry(void) { return 0; }\n");
  for (const auto& b : builds) {
    std::string v = std::to_string(b.version[0]) + "," + std::to_string(b.version[1]) + "," +
                    std::to_string(b.version[2]) + "," + std::to_string(b.version[3]);
    SCOPED_TRACE(std::string(b.arch) + (b.dll ? " dll " : " exe ") + v);
    // The product version differs from every file version, so a reader that took the wrong field
    // would fail.
    writeFile(tmp / "v.rc", "1 VERSIONINFO\nFILEVERSION " + v + "\nPRODUCTVERSION 9,9,9,9\nBEGIN\nEND\n");
    fs::path image = tmp / (b.dll ? "v.dll" : "v.exe");
    std::string arch = b.arch;
    // On i686 the C symbol carries a leading underscore, so -e needs _entry there.
    std::string entry = arch.starts_with("i686") ? "_entry" : "entry";
    ASSERT_TRUE(
        run({arch + "-windres", (tmp / "v.rc").string(), "-O", "coff", "-o", (tmp / "v.o").string()}));
    // Stripped and without a C runtime or start files, the image holds little beyond entry and the
    // version resource.
    std::vector<std::string> link = {arch + "-gcc", "-s", "-nostdlib", "-nostartfiles"};
    if (b.dll) link.push_back("-shared");
    link.insert(link.end(),
                {"-e", entry, "-o", image.string(), (tmp / "entry.c").string(), (tmp / "v.o").string()});
    ASSERT_TRUE(run(link));
    FileVersion expected{static_cast<std::int32_t>(b.version[0] << 16 | b.version[1]),
                         static_cast<std::int32_t>(b.version[2] << 16 | b.version[3])};
    EXPECT_EQ(fileVersionOf(readFixedFileInfo(image)), expected);
    // Our reader and 7-Zip must both give the value packed from the same four parts.
    EXPECT_EQ(versionBy7z(image, tmp.path()), expected);
    fs::remove(image);
  }
  // 7-Zip finds no version where we find none.
  fs::path plain = fs::path(KIT_SOURCE_DIR) / "platform/fs/tests/data/nover32.exe";
  // The fixture has no version resource; both readers must report none.
  EXPECT_EQ(versionBy7z(plain, tmp.path()), std::nullopt);
  EXPECT_EQ(readFixedFileInfo(plain), std::nullopt);
}

TEST(FsPeer, DatesAgreeWithCoreutils) {
  TempDir tmp;
  SystemRoot root = SystemRoot::create(tmp / "root", RootTemplate::nt4());
  FileSystem files(root);
  fs::path host = *files.toHost("C:\\d.txt");
  writeFile(host, "");
  // touch sets a local time; we read it as DOS local time.
  ASSERT_TRUE(run({"touch", "-d", "1999-12-31 23:59:59", host.string()}));
  // DOS times count seconds in steps of two, so 59 is read back as 58.
  EXPECT_EQ(files.dosDateTime("C:\\d.txt"), DosDateTime::pack(1999, 12, 31, 23, 59, 58));
  // We set a DOS local time; date prints it back as local time.
  ASSERT_TRUE(files.setDosDateTime("C:\\d.txt", *DosDateTime::pack(2003, 4, 5, 6, 7, 8)));
  EXPECT_EQ(run({"date", "-r", host.string(), "+%Y-%m-%d %H:%M:%S"}), "2003-04-05 06:07:08\n");
}

TEST(FsPeer, DosAttribReadableBySetfattrAndGetfattr) {
  ASSERT_TRUE(have("getfattr") && have("setfattr")) << "package attr is needed";
  TempDir tmp;
  SystemRoot root = SystemRoot::create(tmp / "root", RootTemplate::nt4());
  FileSystem files(root);
  fs::path host = *files.toHost("C:\\a.txt");
  writeFile(host, "");
  // Probes whether this file system takes user attributes before relying on them.
  if (::setxattr(host.c_str(), "user.probe", "1", 1, 0) != 0) GTEST_SKIP() << "no user xattrs here";
  ASSERT_TRUE(files.setAttributes("C:\\a.txt", kAttrHidden | kAttrSystem | kAttrArchive));
  // Hidden 0x2, system 0x4 and archive 0x20 add up to 0x26, stored as hex text.
  EXPECT_EQ(run({"getfattr", "--only-values", "-n", "user.DOSATTRIB", host.string()}), "0x26");
  // As Wine writes it for a hidden file.
  ASSERT_TRUE(run({"setfattr", "-n", "user.DOSATTRIB", "-v", "\"0x2\"", host.string()}));
  EXPECT_EQ(files.attributes("C:\\a.txt"), kAttrHidden);
}

TEST(FsPeer, FreeSpaceAgreesWithStatF) {
  TempDir tmp;
  SystemRoot root = SystemRoot::create(tmp / "root", RootTemplate::nt4());
  FileSystem files(root);
  // %S is the fundamental block size and %b the total data blocks of the file system holding drive
  // C.
  auto out = run({"stat", "-f", "-c", "%S %b", (tmp / "root" / "drive_c").string()});
  ASSERT_TRUE(out);
  std::istringstream in(*out);
  std::uint64_t blockSize = 0, blocks = 0;
  ASSERT_TRUE(in >> blockSize >> blocks);
  auto space = files.freeSpace("C:\\");
  ASSERT_TRUE(space);
  EXPECT_EQ(std::uint64_t{space->sectorsPerCluster} * space->bytesPerSector, blockSize);
  // For example, 1000000 blocks of 4096 bytes must give 4096000000 total bytes.
  EXPECT_EQ(space->totalBytes, blocks * blockSize);
}

}  // namespace
}  // namespace platform
