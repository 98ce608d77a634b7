// Distributions as the installer reads them: vtulst.dat records, archives taken off the disk
// files the installer's way, the rewritten setup.inf, and the errors of the packer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <sstream>

#include "platform/fs/file_system.h"
#include "setup/Compress/decoders.h"
#include "setup/Compress/tests/corpus.h"
#include "tools/mkdist/archive_listing.h"
#include "tools/mkdist/cli.h"
#include "tools/mkdist/disk_layout.h"
#include "tools/mkdist/distribution.h"
#include "tools/mkdist/file_list.h"
#include "tools/mkdist/host_file.h"
#include "tools/mkdist/tests/cli_run.h"
#include "tools/mkdist/tests/installer_copy.h"
#include "tools/mkdist/tests/temp_dir.h"

namespace mkdist {
namespace {

namespace fs = std::filesystem;

// One record of vtulst.dat: four little-endian 32-bit values in this order, 16 bytes in all.
struct VtuRecord {
  std::int32_t dir, offset, disk, length;
};

std::vector<VtuRecord> ReadVtulst(const fs::path& p) {
  Bytes b = test::ReadBytes(p);
  // The file must hold whole records only. A partial record at the end is not read by the loop
  // below.
  EXPECT_EQ(b.size() % 16, 0u);
  std::vector<VtuRecord> r;
  for (std::size_t i = 0; i + 16 <= b.size(); i += 16)
    r.push_back({static_cast<std::int32_t>(GetLe32(&b[i])), static_cast<std::int32_t>(GetLe32(&b[i + 4])),
                 static_cast<std::int32_t>(GetLe32(&b[i + 8])),
                 static_cast<std::int32_t>(GetLe32(&b[i + 12]))});
  return r;
}

// Unlike the archive writer test, an unknown method yields no bytes, and the comparison against
// the product file then fails.
Bytes ExpandEntry(ByteView archive, const ListedEntry& e) {
  ByteView stored(archive.data() + e.dataOffset, static_cast<std::size_t>(e.storedSize));
  switch (e.method) {
    case 0:
      return Bytes(stored.begin(), stored.end());
    case 1:
      return setup::ExpandRleBuffer(stored);
    case 2:
      return setup::ExpandLzhBuffer(stored, e.expandedSize);
    case 4:
      return setup::ExpandLh5Buffer(stored, e.expandedSize);
  }
  return {};
}

// The output strings are filled only when a caller passes them.
int Mkdist(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
  test::CliResult r = test::RunMkdist(args);
  if (out) *out = r.out;
  if (err) *err = r.err;
  return r.rc;
}

// A product folder and a setup.inf listing its files in two options.
struct Product {
  // `tmp` is declared first so it is built before the three paths below are derived from it.
  test::TempDir tmp;
  fs::path product = tmp.path / "product";
  fs::path inf = tmp.path / "setup.inf";
  fs::path out = tmp.path / "dist";
  // Keys use `/` as written to the product folder. `CheckEveryFile` compares expanded entries
  // against these contents.
  std::map<std::string, Bytes> files;  // path below product -> contents

  void Add(const std::string& rel, Bytes data) {
    test::WriteBytes(product / rel, data);
    files[rel] = std::move(data);
  }
  // The files kInf names, a few bytes each (one empty), where the bytes themselves do not matter.
  void AddSmallFilesOfTheScript() {
    Add("big.bin", {1, 2, 3});
    Add("text.txt", {4});
    Add("data/sub/table.dat", {5});
    // An empty file checks that records of zero-length files still come off the disks.
    Add("empty.dat", {});
  }
};

// Every record of the distribution, copied off the disks as the installer does, is a complete
// archive whose only entry expands to the listed product file.
struct Listed {
  std::string path;       // below the product folder
  std::string entryName;  // as the script spells it
  // The directory index the record must carry: the script's dN value, or 0 when it has none.
  std::int32_t dir;
};

// `spanning` receives the number of records whose bytes had to be read from more than one disk
// file.
void CheckEveryFile(const Product& p, const std::vector<Listed>& listed, std::int64_t diskSize,
                    int expectDisks, int* spanning) {
  std::vector<VtuRecord> records = ReadVtulst(p.out / "vtulst.dat");
  ASSERT_EQ(records.size(), listed.size());
  int disks = 0;
  // Disk data files are counted by their `.dsk` extension in the output folder.
  for (const auto& e : fs::directory_iterator(p.out))
    if (e.path().extension() == ".dsk") ++disks;
  EXPECT_EQ(disks, expectDisks);
  *spanning = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& [rel, entryName, dir] = listed[i];
    SCOPED_TRACE(rel);
    const VtuRecord& r = records[i];
    EXPECT_EQ(r.dir, dir);
    EXPECT_GE(r.disk, 1);
    EXPECT_LE(r.disk, expectDisks);
    // A disk size of 0 means no limit, so the offset is only checked when a size was given.
    if (diskSize > 0) {
      EXPECT_LT(r.offset, diskSize);
    }
    // Reads the record's bytes disk after disk the way the installer does. The result is empty
    // when a needed disk file is absent.
    auto copied = test::CopyLikeInstaller(p.out, r.disk, r.offset, r.length);
    ASSERT_TRUE(copied) << "a disk the archive needs is missing";
    if (copied->disksUsed > 1) ++*spanning;
    Listing l = ListArchive(copied->bytes);
    ASSERT_EQ(l.entries.size(), 1u);
    EXPECT_FALSE(l.truncated);
    const ListedEntry& entry = l.entries[0];
    // The entry's data must end exactly where the copied record ends, so the record length covers
    // the header, the name and the data with no slack.
    EXPECT_EQ(entry.dataOffset + static_cast<std::size_t>(entry.storedSize), copied->bytes.size());
    EXPECT_EQ(entry.name, entryName);
    EXPECT_TRUE(ExpandEntry(copied->bytes, entry) == p.files.at(rel));
    EXPECT_EQ(entry.checksum, setup::ByteSum(p.files.at(rel)));
  }
}

// Option_1 gives big.bin directory 2 and holds a wrong l2 that must be replaced. Option_2 gives
// table.dat a subfolder and a hexadecimal directory index. The l1 in [language] lies outside the
// options and must stay as it is.
const char* kInf =
    "[software]\r\nname_display=Test\r\n\r\n"
    "[Option_1]\r\nf1=big.bin\r\nd1=2\r\nf2=Text.TXT\r\nl2=999\r\n\r\n"
    "[Option_2]\r\nf1=table.dat\r\nq1=data\\sub\r\nd1=0x1\r\nf2=empty.dat\r\n\r\n"
    "[language]\r\nl1=Loading\r\n";

TEST(Distribution, PacksOntoOneTwoAndThreeDisks) {
  Product p;
  p.Add("big.bin", ::setup::test::UniformRandomData(10000, 1));
  p.Add("text.txt", ::setup::test::TextData(6000, 2));  // found although the script spells it Text.TXT
  p.Add("data/sub/table.dat", ::setup::test::UniformRandomData(2000, 3));
  p.Add("empty.dat", {});
  test::WriteText(p.inf, kInf);
  // Records follow the script's order: Option_1's files, then Option_2's. Each entry carries the
  // name as the script spells it.
  const std::vector<Listed> listed = {{"big.bin", "big.bin", 2},
                                      {"text.txt", "Text.TXT", 0},
                                      {"data/sub/table.dat", "table.dat", 1},
                                      {"empty.dat", "empty.dat", 0}};

  // Stored, the archives are 10053, 6054, 2055 and 55 bytes long.
  //   9700: big runs from disk 1 onto disk 2, the rest follows it there.
  //   7100: big spans disks 1-2, text spans 2-3 from offset 2953, and the last two files go
  //         into the room in front of that offset on disk 3.
  struct Case {
    std::string diskSize;
    std::int64_t bytes;
    int disks;
    int spanning;
  };
  // Each stored archive is the data plus 46 bytes plus the name, for example 10000 + 46 + 7 =
  // 10053. With 7100-byte disks, 10053 − 7100 = 2953 bytes of big.bin go to disk 2 at offset 0.
  // Text fills disk 2 up to 7100 and leaves 1907 bytes for disk 3. The last two archives need 2055
  // + 55 = 2110 bytes, which fit in the 2953 bytes in front.
  for (const Case& c : {Case{"", 0, 1, 0}, Case{"9700", 9700, 2, 1}, Case{"7100", 7100, 3, 2}}) {
    SCOPED_TRACE("disk size " + c.diskSize);
    std::vector<std::string> args = {"pack",  "--product",    p.product.string(), "--inf", p.inf.string(),
                                     "--out", p.out.string(), "--method",         "NON"};
    // An empty size means `--disk-size` is left out, and everything goes onto one disk.
    if (!c.diskSize.empty()) args.insert(args.end(), {"--disk-size", c.diskSize});
    std::string out, err;
    ASSERT_EQ(Mkdist(args, &out, &err), 0) << err;
    int spanning = 0;
    CheckEveryFile(p, listed, c.bytes, c.disks, &spanning);
    EXPECT_EQ(spanning, c.spanning);
  }
  // The same product compressed: every method's archives still come off the disks whole.
  for (const char* method : {"RLE", "LZH", "LH5", "best"}) {
    SCOPED_TRACE(method);
    ASSERT_EQ(Mkdist({"pack", "--product", p.product.string(), "--inf", p.inf.string(), "--out",
                      p.out.string(), "--method", method, "--disk-size", "3000"}),
              0);
    int spanning = 0;
    std::size_t disks = 0;
    // Compressed sizes vary by method, so the expected disk count is taken from the files actually
    // written.
    for (const auto& e : fs::directory_iterator(p.out)) disks += e.path().extension() == ".dsk";
    CheckEveryFile(p, listed, 3000, static_cast<int>(disks), &spanning);
    // With 3000-byte disks at least one archive must run onto a second disk.
    EXPECT_GT(spanning, 0);
  }
}

TEST(Distribution, SpanContinuesAtTheSameOffsetAndTheRoomInFrontIsUsed) {
  // small (1,0); big does not fit behind it and runs on at the same offset on disk 2; the room
  // in front of that offset on disk 2 takes the next file.
  test::TempDir tmp;
  fs::path product = tmp.path / "product";
  test::WriteBytes(product / "small.bin", ::setup::test::UniformRandomData(1000, 1));
  test::WriteBytes(product / "big.bin", ::setup::test::UniformRandomData(9000, 2));
  test::WriteBytes(product / "tiny.bin", ::setup::test::UniformRandomData(500, 3));
  std::vector<DistFile> files;
  for (const char* n : {"small.bin", "big.bin", "tiny.bin"})
    files.push_back({1, static_cast<int>(files.size()) + 1, n, {n}, 0, n});
  // 6000-byte disks and stored data. The archives are 1000 + 46 + 9 = 1055, 9000 + 46 + 7 = 9053
  // and 500 + 46 + 8 = 554 bytes long.
  DistOptions o{product, tmp.path / "dist", 6000, MethodChoice{Method::Stored}, {}};
  DistResult r = BuildDistribution(files, o);
  ASSERT_EQ(r.records.size(), 3u);
  const Placement& small = r.records[0].placement;
  const Placement& big = r.records[1].placement;
  const Placement& tiny = r.records[2].placement;
  EXPECT_EQ(small.disk, 1);
  EXPECT_EQ(small.offset, 0u);
  EXPECT_EQ(big.disk, 1);
  // Offset 1055: disk 1 takes 6000 − 1055 = 4945 bytes of big.bin, and the other 4108 go to disk 2
  // starting at offset 1055.
  EXPECT_EQ(big.offset, r.records[0].length);
  EXPECT_EQ(big.lastDisk, 2);
  // The 554-byte tiny.bin fits in the 1055 bytes in front of big.bin's part on disk 2.
  EXPECT_EQ(tiny.disk, 2);
  EXPECT_EQ(tiny.offset, 0u);
  ASSERT_EQ(r.diskSizes.size(), 2u);
  EXPECT_EQ(r.diskSizes[0], 6000u) << "the first part of a spanning archive must end with its disk file";
  for (const DistRecord& rec : r.records) {
    // Each record is copied back off the disk files and must list exactly one entry holding the
    // product file.
    auto copied =
        test::CopyLikeInstaller(o.outDir, rec.placement.disk, static_cast<std::int64_t>(rec.placement.offset),
                                static_cast<std::int64_t>(rec.length));
    ASSERT_TRUE(copied);
    Listing l = ListArchive(copied->bytes);
    ASSERT_EQ(l.entries.size(), 1u);
    EXPECT_TRUE(ExpandEntry(copied->bytes, l.entries[0]) == test::ReadBytes(product / rec.file.name));
  }
}

TEST(DiskLayout, StartsOnAFreshDiskWhenThatEndsTheSetEarlier) {
  // 5500 free bytes would be split into pieces of 500: starting on disk 2 is shorter.
  DiskLayout l = LayoutDisks({5500, 4000}, 6000);
  ASSERT_EQ(l.placements.size(), 2u);
  EXPECT_EQ(l.placements[1].disk, 2);
  EXPECT_EQ(l.placements[1].offset, 0u);
  EXPECT_EQ(l.diskSizes, (std::vector<std::uint64_t>{5500, 4000}));
  // A disk that is exactly full is left for the next one.
  DiskLayout full = LayoutDisks({6000, 10}, 6000);
  EXPECT_EQ(full.placements[1].disk, 2);
  EXPECT_EQ(full.placements[1].offset, 0u);
  // Without a disk size everything follows on one disk.
  DiskLayout one = LayoutDisks({6000, 10, 7}, 0);
  // 6000 + 10 + 7 = 6017 bytes on one disk; the third file starts at 6000 + 10 = 6010.
  EXPECT_EQ(one.diskSizes, (std::vector<std::uint64_t>{6017}));
  EXPECT_EQ(one.placements[2].offset, 6010u);
}

TEST(Distribution, ListingReadsEveryRecordOffTheDisks) {
  Product p;
  p.Add("big.bin", ::setup::test::UniformRandomData(10000, 1));
  p.Add("text.txt", ::setup::test::TextData(6000, 2));
  p.Add("data/sub/table.dat", ::setup::test::UniformRandomData(2000, 3));
  p.Add("empty.dat", {});
  test::WriteText(p.inf, kInf);
  // The same 7100-byte layout as in `PacksOntoOneTwoAndThreeDisks`: big.bin spans disks 1-2 and
  // Text.TXT spans disks 2-3.
  ASSERT_EQ(Mkdist({"pack", "--product", p.product.string(), "--inf", p.inf.string(), "--out", p.out.string(),
                    "--method", "NON", "--disk-size", "7100"}),
            0);
  std::string out, err;
  ASSERT_EQ(Mkdist({"list", p.out.string()}, &out, &err), 0) << err;
  EXPECT_NE(out.find(": 4 files\n"), std::string::npos) << out;
  // big.bin from disk 1 onto disk 2, Text.TXT from disk 2 onto 3 at offset 2953.
  EXPECT_NE(out.find("     0     2   1-2          0      10053      10000 NON"), std::string::npos) << out;
  EXPECT_NE(out.find("     4     0   2-3       2953       6054       6000 NON"), std::string::npos) << out;
  EXPECT_NE(out.find("Text.TXT"), std::string::npos);

  // Text.TXT's record needs disk 3, so the listing must name the missing file and exit with 1.
  fs::remove(p.out / "zdata3.dsk");
  ASSERT_EQ(Mkdist({"list", p.out.string()}, &out, &err), 1);
  EXPECT_NE(out.find("disk data file zdata3.dsk is missing"), std::string::npos) << out;
  EXPECT_NE(err.find("some records of the distribution cannot be read"), std::string::npos);
}

TEST(Distribution, WritesTheLIndexesIntoTheScriptAndKeepsEverythingElse) {
  Product p;
  p.AddSmallFilesOfTheScript();
  test::WriteText(p.inf, kInf);
  std::string out, err;
  ASSERT_EQ(
      Mkdist({"pack", "--product", p.product.string(), "--inf", p.inf.string(), "--out", p.out.string()},
             &out, &err),
      0)
      << err;
  // Option_1's files expand to 3 + 1 = 4 bytes, while [software] has no figure for it.
  EXPECT_NE(out.find("note: [software] Opt1_space is \"0\", the option's files expand to 4 bytes"),
            std::string::npos)
      << out;
  // The l indexes run 0, 4, 8, 12 over the records in script order. The wrong l2=999 is replaced
  // in place. Missing l1 keys go right after their f1 line, even in front of q1. [language] is
  // left alone.
  Bytes written = test::ReadBytes(p.out / "setup.inf");
  EXPECT_EQ(std::string(written.begin(), written.end()),
            "[software]\r\nname_display=Test\r\n\r\n"
            "[Option_1]\r\nf1=big.bin\r\nl1=0\r\nd1=2\r\nf2=Text.TXT\r\nl2=4\r\n\r\n"
            "[Option_2]\r\nf1=table.dat\r\nl1=8\r\nq1=data\\sub\r\nd1=0x1\r\nf2=empty.dat\r\nl2=12\r\n\r\n"
            "[language]\r\nl1=Loading\r\n");
}

// --fill-space writes the bytes each option's files expand to as the wizard's figure, replacing a
// wrong one in place and adding a missing one; an option without files keeps its figure.
TEST(Distribution, FillSpaceWritesEachOptionsExpandedSize) {
  Product p;
  p.AddSmallFilesOfTheScript();
  std::string inf = kInf;
  // 19 is the length of "name_display=Test\r\n", the text being replaced.
  inf.replace(inf.find("name_display=Test\r\n"), 19,
              "name_display=Test\r\nOPT1_SPACE=58180\r\nOpt3_space=77\r\n");
  test::WriteText(p.inf, inf);
  std::string out, err;
  const std::vector<std::string> pack = {"pack",         "--product", p.product.string(), "--inf",
                                         p.inf.string(), "--out",     p.out.string(),     "--fill-space"};
  ASSERT_EQ(Mkdist(pack, &out, &err), 0) << err;
  // With `--fill-space` the figures are written, so no note about them is printed.
  EXPECT_EQ(out.find("note: [software] Opt"), std::string::npos) << out;
  Bytes written = test::ReadBytes(p.out / "setup.inf");
  const std::string text(written.begin(), written.end());
  // OPT1_SPACE keeps its spelling and becomes 4. Opt3_space keeps 77, because the script has no
  // Option_3. Opt2_space, 1 + 0 = 1, is added after the last non-blank line of [software].
  EXPECT_EQ(text.substr(0, text.find("[Option_1]")),
            "[software]\r\nname_display=Test\r\nOPT1_SPACE=4\r\nOpt3_space=77\r\nOpt2_space=1\r\n\r\n");

  const std::vector<std::string> manifest = {"pack",         "--product", p.product.string(), "--manifest",
                                             p.inf.string(), "--out",     p.out.string(),     "--fill-space"};
  // Exit code 2 marks a command line that cannot be used as given.
  EXPECT_EQ(Mkdist(manifest, &out, &err), 2);
  EXPECT_NE(err.find("--fill-space needs --inf"), std::string::npos) << err;
}

TEST(Distribution, EveryDistributionCarriesTheUninstallerAndTheDeferredCopyProgram) {
  Product p;
  p.AddSmallFilesOfTheScript();
  test::WriteText(p.inf, kInf);
  test::WriteText(p.tmp.path / "my-uninstaller", "#!/bin/sh\necho mine\n");
  test::WriteText(p.tmp.path / "my-copier", "#!/bin/sh\necho copier\n");
  // `KIT_BINARY_DIR` is a build-time definition giving the folder where the kit's own tools were
  // built.
  const fs::path tools = fs::path(KIT_BINARY_DIR) / "tools";
  const std::vector<std::string> pack = {"pack",         "--product", p.product.string(), "--inf",
                                         p.inf.string(), "--out",     p.out.string()};
  struct Case {
    std::vector<std::string> extra;
    int exitCode;
    fs::path uninstaller, copier;  // expected sources; empty: not in the distribution
  };
  // In order: kit defaults, own uninstaller, both programs own, neither program, a missing
  // uninstaller (exit 1), and a copier given together with `--no-kit-programs` (exit 2).
  const Case cases[] = {
      {{}, 0, tools / "uninstall/uninstall", tools / "gendel/gendel"},
      {{"--uninstaller", (p.tmp.path / "my-uninstaller").string()},
       0,
       p.tmp.path / "my-uninstaller",
       tools / "gendel/gendel"},
      {{"--uninstaller", (p.tmp.path / "my-uninstaller").string(), "--deferred-copier",
        (p.tmp.path / "my-copier").string()},
       0,
       p.tmp.path / "my-uninstaller",
       p.tmp.path / "my-copier"},
      {{"--no-kit-programs"}, 0, {}, {}},
      {{"--uninstaller", (p.tmp.path / "missing").string()}, 1, {}, {}},
      {{"--no-kit-programs", "--deferred-copier", (p.tmp.path / "my-copier").string()}, 2, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra.empty() ? "(default)" : c.extra[0]);
    // The output folder is cleared so a file left by an earlier case cannot satisfy this case's
    // checks.
    fs::remove_all(p.out);
    std::vector<std::string> args = pack;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::string out, err;
    ASSERT_EQ(Mkdist(args, &out, &err), c.exitCode) << err;
    for (const auto& [name, source] :
         {std::pair{"vtu_u32.ex_", c.uninstaller}, std::pair{"vtu_x32.ex_", c.copier}}) {
      if (source.empty()) {
        EXPECT_FALSE(fs::exists(p.out / name)) << name;
      } else {
        ASSERT_TRUE(fs::exists(p.out / name)) << name << "\n" << out;
        EXPECT_EQ(test::ReadBytes(p.out / name), test::ReadBytes(source)) << name;
      }
    }
  }
}

TEST(Distribution, ManifestListsFilesAndWritesTheOptionSections) {
  Product p;
  p.Add("prog.exe", ::setup::test::TextData(500, 1));
  p.Add("docs/read me.txt", ::setup::test::TextData(300, 2));
  fs::path manifest = p.tmp.path / "files.txt";
  // A manifest line has two numbers and a path. Lines starting with # and blank lines are skipped.
  // The path may contain blanks.
  test::WriteText(manifest, "# demo\n2 0 docs/read me.txt\n\n1 3 prog.exe\n");
  std::string err;
  ASSERT_EQ(Mkdist({"pack", "--product", p.product.string(), "--manifest", manifest.string(), "--out",
                    p.out.string()},
                   nullptr, &err),
            0)
      << err;
  Bytes sections = test::ReadBytes(p.out / "options.inf");
  EXPECT_EQ(std::string(sections.begin(), sections.end()),
            "[Option_1]\r\nf1=prog.exe\r\nl1=0\r\n\r\n[Option_2]\r\nf1=read me.txt\r\nl1=4\r\n");
  std::vector<VtuRecord> r = ReadVtulst(p.out / "vtulst.dat");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].dir, 3);
  // prog.exe, Option_1, comes first with directory 3; read me.txt has directory 0.
  EXPECT_EQ(r[1].dir, 0);
}

TEST(Distribution, OptDatHoldsTheGivenFiles) {
  Product p;
  p.Add("a.txt", {'a'});
  test::WriteText(p.inf, "[Option_1]\r\nf1=a.txt\r\n");
  fs::path readme = p.tmp.path / "vtu.txt";
  test::WriteText(readme, "Read me first.\r\n");
  ASSERT_EQ(Mkdist({"pack", "--product", p.product.string(), "--inf", p.inf.string(), "--out", p.out.string(),
                    "--opt", readme.string()}),
            0);
  // opt.dat is itself an archive, whose single entry holds the file given to `--opt` under its own
  // file name.
  Bytes opt = test::ReadBytes(p.out / "opt.dat");
  Listing l = ListArchive(opt);
  ASSERT_EQ(l.entries.size(), 1u);
  EXPECT_EQ(l.entries[0].name, "vtu.txt");
  Bytes text = ExpandEntry(opt, l.entries[0]);
  EXPECT_EQ(std::string(text.begin(), text.end()), "Read me first.\r\n");
}

TEST(Distribution, ErrorsNameTheProblemAndWriteNothing) {
  struct Case {
    const char* what;
    std::string inf;
    std::vector<std::string> extra;
    std::string message;
  };
  // Every case must end with exit code 1 and a message naming the problem, and vtulst.dat must not
  // exist afterwards.
  const std::vector<Case> cases = {
      {"missing file",
       "[Option_1]\r\nf1=a.txt\r\nf2=gone.txt\r\n",
       {},
       "Option_1 / f2: the file \"gone.txt\" is missing from the product folder"},
      {"disk size too small",
       "[Option_1]\r\nf1=a.txt\r\n",
       {"--disk-size", "10"},
       "the disk size 10 is too small: the files need"},
      {"disk size zero", "[Option_1]\r\nf1=a.txt\r\n", {"--disk-size", "0"}, "the disk size 0 is too small"},
      {"disk size beyond 32 bits", "[Option_1]\r\nf1=a.txt\r\n", {"--disk-size", "4096M"}, "is too large"},
      {"name with a wildcard",
       "[Option_1]\r\nf1=a?.txt\r\n",
       {},
       "Option_1 / f1: the file name \"a?.txt\" cannot be used"},
      {"name with a folder", "[Option_1]\r\nf1=sub\\a.txt\r\n", {}, "folder separator"},
      {"line the installer would cut",
       "[Option_1]\r\nf1=" + std::string(260, 'n') + "\r\n",
       {},
       "line 2 is longer than 255 characters"},
      {"two sections of one option",
       "[Option_1]\r\nf1=a.txt\r\n[option_1]\r\nf1=a.txt\r\n",
       {},
       "more than one [Option_1] section"},
      {"directory index not a number",
       "[Option_1]\r\nf1=a.txt\r\nd1=two\r\n",
       {},
       "the directory index d1=\"two\" is not a number"},
      {"subfolder climbing out", "[Option_1]\r\nf1=a.txt\r\nq1=..\\..\r\n", {}, "leaves the product folder"},
      {"nothing listed", "[Option_1]\r\nf1=\r\n", {}, "no files to pack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Product p;
    // 20000 random bytes give an archive far larger than the 10-byte disk of the second case.
    p.Add("a.txt", ::setup::test::UniformRandomData(20000, 1));
    test::WriteText(p.inf, c.inf);
    std::vector<std::string> args = {"pack",         "--product", p.product.string(), "--inf",
                                     p.inf.string(), "--out",     p.out.string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::string err;
    EXPECT_EQ(Mkdist(args, nullptr, &err), 1);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(p.out / "vtulst.dat"));
  }
}

TEST(HostFile, DateAndAttributesComeFromTheHost) {
  test::TempDir tmp;
  fs::path f = tmp.path / "x.bin";
  test::WriteBytes(f, Bytes{1, 2, 3});
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EntryInput plain = LoadHostFile(f, "x.bin");
  // A plain writable file gets only the archive attribute.
  EXPECT_EQ(plain.attributes, 0x20);
  EXPECT_EQ(plain.data, (Bytes{1, 2, 3}));
  EXPECT_EQ(plain.dosDateTime, platform::DosDateTime::fromUnix(st.st_mtime));
  // Setting user extended attributes can fail on some file systems. `chmod` 0444 adds read-only,
  // 0x01, so the expected value is 0x22 | 0x01 = 0x23 with the extended attribute and 0x20 | 0x01
  // = 0x21 without it.
  bool xattrs = ::setxattr(f.c_str(), "user.DOSATTRIB", "0x22", 4, 0) == 0;
  ::chmod(f.c_str(), 0444);
  EntryInput marked = LoadHostFile(f, "x.bin");
  EXPECT_EQ(marked.attributes, xattrs ? 0x23 : 0x21);
}

TEST(CommandLine, HelpUsageAndList) {
  std::string out, err;
  // Help exits with 0, usage errors with 2, and failures while working with 1.
  EXPECT_EQ(Mkdist({"--help"}, &out), 0);
  EXPECT_NE(out.find("mkdist pack --product DIR"), std::string::npos);
  EXPECT_EQ(Mkdist({}, nullptr, &err), 2);
  EXPECT_EQ(Mkdist({"frobnicate"}, nullptr, &err), 2);
  EXPECT_NE(err.find("unknown command \"frobnicate\""), std::string::npos);
  EXPECT_EQ(
      Mkdist({"pack", "--product", "x", "--inf", "x.inf", "--out", "y", "--method", "ZIP"}, nullptr, &err),
      2);
  EXPECT_NE(err.find("unknown method \"ZIP\""), std::string::npos);

  test::TempDir tmp;
  test::WriteText(tmp.path / "hello.txt", "hello hello hello hello");
  fs::path arc = tmp.path / "a.arc";
  ASSERT_EQ(
      Mkdist({"archive", arc.string(), (tmp.path / "hello.txt").string(), "--method", "LZH"}, nullptr, &err),
      0)
      << err;
  ASSERT_EQ(Mkdist({"list", arc.string()}, &out, &err), 0) << err;
  // "hello hello hello hello" is four words of 5 characters plus 3 blanks: 23 bytes.
  EXPECT_NE(out.find("method LZH, total size 23, 1 entry"), std::string::npos) << out;
  EXPECT_NE(out.find("LZH"), std::string::npos);
  EXPECT_NE(out.find("---A 0x000008B0  hello.txt"), std::string::npos) << out;
  // A file without the archive header is a failure (exit 1), not a usage error.
  EXPECT_EQ(Mkdist({"list", (tmp.path / "hello.txt").string()}, nullptr, &err), 1);
  EXPECT_NE(err.find("does not start with an archive header"), std::string::npos);
}

}  // namespace
}  // namespace mkdist
