// `mkdist` meets hostile input: archives whose entry names leave the target folder, that
// expand without end, that the expander passes over in part; product files that are no
// regular files; entry names that would drive the terminal.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "tools/mkdist/archive_writer.h"
#include "tools/mkdist/expand.h"
#include "tools/mkdist/tests/cli_run.h"
#include "tools/mkdist/tests/temp_dir.h"
#include "tools/testing/child.h"

namespace mkdist {
namespace {

namespace fs = std::filesystem;

using test::CliResult;

// Runs the mkdist command line and captures its exit code, its output and its error text as a
// CliResult.
CliResult Mkdist(const std::vector<std::string>& args) {
  return test::RunMkdist(args);
}

// A one-entry archive whose entry name is replaced by `name`, which the packer would refuse.
Bytes WithName(Bytes archive, const std::string& name) {
  // The name follows the archive header and the first entry header directly. Its length is the
  // little-endian 16-bit value at the start of that entry header, so only the first entry's name
  // is replaced.
  constexpr std::size_t kNameAt = kArchiveHeaderSize + kEntryHeaderSize;
  const std::size_t oldLength = GetLe16(archive.data() + kArchiveHeaderSize);
  archive.erase(archive.begin() + kNameAt,
                archive.begin() + static_cast<std::ptrdiff_t>(kNameAt + oldLength));
  archive.insert(archive.begin() + kNameAt, name.begin(), name.end());
  // The new length is written low byte first; for "..\\x.txt" (8 characters) that is 8 then 0.
  // Sizes and checksums are left untouched, so only the name check can reject the result.
  archive[kArchiveHeaderSize] = static_cast<std::uint8_t>(name.size());
  archive[kArchiveHeaderSize + 1] = static_cast<std::uint8_t>(name.size() >> 8);
  return archive;
}

// Little-endian store: for example 0x7FFFFFFF becomes the bytes FF FF FF 7F at at..at+3.
void PutLe32At(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Counts regular files at any depth below dir. Folders the expander creates are not counted, only
// files placed in them.
std::size_t FilesBelow(const fs::path& dir) {
  std::size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) ++n;
  return n;
}

TEST(HostileArchive, EntryNamesThatLeaveTheTargetAreRefused) {
  // The target folder lies inside the archive's folder, which the expander maps as a drive:
  // "..\x" and "\x" would land beside the archive, "\\?\D:\x" at the root of that drive.
  const Bytes good =
      WriteArchive({{"aaaa.txt", {'e', 'v', 'i', 'l'}, 0, 0x20}}, MethodChoice{Method::Stored}).bytes;
  // Parent steps, rooted and device paths, drive-relative names, subfolders, a bare ".." and the
  // device name CON must all be rejected with the same message.
  for (const std::string name :
       {"..\\x.txt", "\\x.txt", "\\\\?\\D:\\x.txt", "..\\..\\x.txt", "C:x.txt", "sub\\x.txt", "..", "CON"}) {
    SCOPED_TRACE(name);
    test::TempDir tmp;
    test::WriteBytes(tmp.path / "a.arc", WithName(good, name));
    CliResult r = Mkdist({"expand", (tmp.path / "a.arc").string(), (tmp.path / "out").string()});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "mkdist: Entry name is not a plain file name: \"" + name + "\"\n");
    // The only regular file below tmp is the archive, so nothing was written for the refused name
    // anywhere, not even in a subfolder.
    EXPECT_EQ(FilesBelow(tmp.path), 1u) << "only the archive itself";
  }
}

TEST(HostileArchive, DeclaredOutputBeyondTheLimitIsRefused) {
  test::TempDir tmp;
  // Three letters of LZH data that claim nearly 2 GiB: zeros after the data would add nothing
  // to the checksum.
  Bytes bomb = WriteArchive({{"bomb.bin", {'a', 'b', 'c'}, 0, 0x20}}, MethodChoice{Method::Lzh}).bytes;
  // Offset 8 of the archive header holds the total size, and offset 8 of the entry header holds
  // the entry's declared size. Both are raised to 2147483647 so the two totals agree.
  PutLe32At(bomb, 8, 0x7FFFFFFF);
  PutLe32At(bomb, kArchiveHeaderSize + 8, 0x7FFFFFFF);
  test::WriteBytes(tmp.path / "bomb.arc", bomb);
  CliResult r = Mkdist({"expand", (tmp.path / "bomb.arc").string(), (tmp.path / "out").string()});
  EXPECT_EQ(r.rc, 1);
  // The default limit is 1073741824 bytes (1 GiB), and the declared 2147483647 exceeds it. The
  // refusal happens before anything is expanded, so no output file exists.
  EXPECT_EQ(
      r.err,
      "mkdist: the archive's entries declare 2147483647 bytes of output, more than the limit of 1073741824 "
      "bytes (--max-output raises it)\n");
  EXPECT_FALSE(fs::exists(tmp.path / "out" / "bomb.bin"));

  // With the limit raised the expander itself stops: the entry ends early.
  r = Mkdist({"expand", (tmp.path / "bomb.arc").string(), (tmp.path / "out").string(), "--max-output", "2G"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "mkdist: Bad checksum during expansion -- data may be invalid\n");
  ASSERT_TRUE(fs::exists(tmp.path / "out" / "bomb.bin"));
  EXPECT_LT(fs::file_size(tmp.path / "out" / "bomb.bin"), 100u * 1024u);

  // A limit below a sound archive's size refuses it too; the usage is checked.
  const Bytes sound = WriteArchive({{"s.txt", Bytes(5000, 'x'), 0, 0x20}}, MethodChoice{}).bytes;
  test::WriteBytes(tmp.path / "sound.arc", sound);
  EXPECT_EQ(
      Mkdist({"expand", (tmp.path / "sound.arc").string(), (tmp.path / "o2").string(), "--max-output", "4K"})
          .rc,
      1);
  EXPECT_EQ(
      Mkdist({"expand", (tmp.path / "sound.arc").string(), (tmp.path / "o2").string(), "--max-output", "5K"})
          .rc,
      0);
  EXPECT_EQ(Mkdist({"expand", (tmp.path / "sound.arc").string(), (tmp.path / "o2").string(), "--max-output",
                    "lots"})
                .rc,
            2);
}

// Each case damages the second entry of a two-entry archive, or the folder it expands into. The
// first entry must still be expanded, the skip must appear on standard output, and the run must
// fail with a one-line summary.
TEST(HostileArchive, SkippedEntriesAreReportedAndFail) {
  struct Case {
    const char* what;
    std::function<void(Bytes&, const fs::path& out)> prepare;
    std::string skippedLine;
    // The count of expanded files defaults to one, since most skipped entries produce no file.
    std::string countLine = "1 file expanded\n";
  };
  const std::vector<Case> cases = {
      {"a file that cannot be created",
       [](Bytes&, const fs::path& out) { fs::create_directories(out / "b.txt"); },
       "skipped b.txt: its file E:\\b.txt could not be created\n"},
      {"entries after the total size", [](Bytes& b, const fs::path&) { PutLe32At(b, 8, 1); },
       "skipped b.txt: not reached: the archive's total size ends the expansion before it\n"},
      {"a method the expander does not know",
       [](Bytes& b, const fs::path&) {
         // The second entry header begins after the archive header, the first entry header,
         // a.txt's five-letter name and its one packed byte.
         const std::size_t second = kArchiveHeaderSize + kEntryHeaderSize + 5 + 1;
         b[second + 16] = 9;            // method index
         PutLe32At(b, second + 17, 0);  // checksum of the nothing it expands to
       },
       "skipped b.txt: its method 9 cannot be expanded here; the file was left empty\n",
       "2 files expanded\n"},
  };
  const Bytes two =
      WriteArchive({{"a.txt", {'a'}, 0, 0x20}, {"b.txt", {'b'}, 0, 0x20}}, MethodChoice{}).bytes;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::TempDir tmp;
    Bytes b = two;
    fs::create_directories(tmp.path / "out");
    k.prepare(b, tmp.path / "out");
    test::WriteBytes(tmp.path / "in" / "t.arc", b);
    CliResult r = Mkdist({"expand", (tmp.path / "in" / "t.arc").string(), (tmp.path / "out").string()});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.out.find(k.skippedLine), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(k.countLine), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "mkdist: 1 entry was skipped\n");
    EXPECT_TRUE(fs::exists(tmp.path / "out" / "a.txt"));
  }
}

// A killed `mkdist expand` cannot clean up after itself; the next run removes what it left.
TEST(HostileArchive, TemporaryRootsOfKilledRunsAreRemoved) {
  test::TempDir tmp;
  // The old TMPDIR is saved so it can be restored, or unset again, right after the expansion. That
  // way later tests do not inherit the temporary folder.
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp.path.c_str(), 1);

  // The child returns 0 at once. After wait() its pid belongs to no running process, which marks
  // the root named after it as stale.
  kittest::Child ended([](kittest::ChildLine&) { return 0; });
  const pid_t child = ended.pid();
  ASSERT_GT(child, 0);
  ended.wait();  // its pid now names no process
  // The roots are named mkdist-root-<pid>-<suffix>. Only the root of a dead pid may be removed:
  // the live one carries this process's pid and the foreign one carries no pid at all.
  const fs::path stale = tmp.path / ("mkdist-root-" + std::to_string(child) + "-AbCdEf");
  const fs::path live = tmp.path / ("mkdist-root-" + std::to_string(::getpid()) + "-AbCdEf");
  const fs::path foreign = tmp.path / "mkdist-root-notapid";
  for (const fs::path& d : {stale, live, foreign}) test::WriteText(d / "root" / "file.txt", "x");
  // The stale root's drive link points at a folder that must survive the clean-up.
  fs::create_directories(tmp.path / "user");
  test::WriteText(tmp.path / "user" / "keep.txt", "keep");
  // A folder link named "d:" inside the stale root points at tmp/user. Removing the root must
  // remove the link without deleting what it points to.
  fs::create_directory_symlink(tmp.path / "user", stale / "root" / "d:");

  const Bytes one = WriteArchive({{"a.txt", {'a'}, 0, 0x20}}, MethodChoice{}).bytes;
  test::WriteBytes(tmp.path / "in" / "a.arc", one);
  ExpandReport r = ExpandArchive(tmp.path / "in" / "a.arc", tmp.path / "out");
  if (old)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");

  EXPECT_EQ(r.error, "");
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_TRUE(fs::exists(tmp.path / "user" / "keep.txt"));
  std::size_t roots = 0;
  for (const auto& e : fs::directory_iterator(tmp.path))
    if (e.path().filename().string().starts_with("mkdist-root-")) ++roots;
  // Two roots remain, the live one and the foreign one, so the root this expansion created for
  // itself was removed as well.
  EXPECT_EQ(roots, 2u) << "this run's own root is gone too";
}

// Links to /proc files and to /dev/zero, a named pipe and a folder each stand in the product
// folder under a name the manifest lists. Both pack and archive must refuse every one of them.
TEST(HostilePack, OnlyRegularFilesArePacked) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const std::vector<Case> cases = {
      {"a link to the memory of a process",
       [](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); }},
      {"a link to a kernel file", [](const fs::path& p) { fs::create_symlink("/proc/self/status", p); }},
      {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a folder", [](const fs::path& p) { fs::create_directories(p); }},
      {"a character device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::TempDir tmp;
    fs::create_directories(tmp.path / "product");
    const fs::path special = tmp.path / "product" / "special.bin";
    k.make(special);
    test::WriteText(tmp.path / "files.txt", "1 0 special.bin\n");
    CliResult r = Mkdist({"pack", "--product", (tmp.path / "product").string(), "--manifest",
                          (tmp.path / "files.txt").string(), "--out", (tmp.path / "out").string()});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("is not a regular file; only regular files can be packed"), std::string::npos)
        << r.err;
    // The refusal leaves no disk file behind in the output folder.
    EXPECT_FALSE(fs::exists(tmp.path / "out" / "zdata1.dsk"));

    // The archive command checks its input the same way and must not leave a partial archive.
    r = Mkdist({"archive", (tmp.path / "x.arc").string(), special.string()});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("is not a regular file"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(tmp.path / "x.arc"));
  }
}

TEST(HostileArchive, ListShowsControlCharactersEscaped) {
  test::TempDir tmp;
  const Bytes good = WriteArchive({{"aaaa.txt", {'x'}, 0, 0x20}}, MethodChoice{Method::Stored}).bytes;
  test::WriteBytes(tmp.path / "a.arc", WithName(good, std::string("\x1b]0;owned\x07.txt\r\n\x9b", 16)));
  CliResult r = Mkdist({"list", (tmp.path / "a.arc").string()});
  EXPECT_EQ(r.rc, 0);
  // Control bytes appear as \x followed by two upper-case hex digits, so the escape sequence, the
  // bell, the carriage return and the line feed show up as plain text.
  EXPECT_NE(r.out.find("\\x1B]0;owned\\x07.txt\\x0D\\x0A"), std::string::npos) << r.out;
  // Every output byte must be at least 0x20 or the newline that ends a line. Bytes of 0x80 and
  // above pass this check.
  for (char c : r.out) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u >= 0x20 || c == '\n') << "raw control byte " << static_cast<int>(u);
  }
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace mkdist
