// The demo as the build makes it: the kit's version reader finds the version the build gave the
// program, the product folder that is packed carries exactly this program, and the packed
// distribution runs the program's archive across its two disks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/fs/pe_version.h"
#include "tools/mkdist/distribution_listing.h"

namespace {

namespace fs = std::filesystem;

// "a.b.c.d" as the two halves of a fixed file version.
std::pair<std::uint32_t, std::uint32_t> Halves(const std::string& dotted) {
  std::istringstream in(dotted);
  std::uint32_t n[4] = {};
  char dot = 0;
  in >> n[0] >> dot >> n[1] >> dot >> n[2] >> dot >> n[3];
  EXPECT_TRUE(in && in.peek() == EOF) << dotted;
  return {n[0] << 16 | n[1], n[2] << 16 | n[3]};
}

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Empty when the cross compiler was missing and the product carries the placeholder.
const std::string kBuiltProgram = DEMO_AP_EXE;

TEST(DemoProgram, KitReadsTheVersionTheBuildGaveIt) {
  if (kBuiltProgram.empty()) GTEST_SKIP() << "no i686 mingw-w64 cross compiler: the placeholder is packed";
  std::optional<platform::FixedFileInfo> info = platform::readFixedFileInfo(fs::path(DEMO_AP_EXE));
  ASSERT_TRUE(info) << DEMO_AP_EXE;
  auto [ms, ls] = Halves(DEMO_AP_VERSION);
  EXPECT_EQ(info->fileVersionMS, ms);
  EXPECT_EQ(info->fileVersionLS, ls);
  auto [productMs, productLs] = Halves(std::string(DEMO_AP_PRODUCT_VERSION) + ".0.0");
  EXPECT_EQ(info->productVersionMS, productMs);
  EXPECT_EQ(info->productVersionLS, productLs);
  // The installer's comparison form.
  EXPECT_EQ(platform::fileVersionOf(info),
            (platform::FileVersion{static_cast<std::int32_t>(ms), static_cast<std::int32_t>(ls)}));
}

TEST(DemoProgram, ProductFolderCarriesTheBuiltProgram) {
  if (kBuiltProgram.empty()) GTEST_SKIP() << "no i686 mingw-w64 cross compiler: the placeholder is packed";
  const std::string built = Bytes(DEMO_AP_EXE);
  ASSERT_GT(built.size(), 1024u);
  EXPECT_EQ(built.substr(0, 2), "MZ");
  EXPECT_EQ(Bytes(fs::path(DEMO_PRODUCT) / "demoap.exe"), built);
}

TEST(DemoProgram, DistributionRunsTheProgramAcrossBothDisks) {
  std::vector<mkdist::DistributionRow> rows = mkdist::ListDistribution(DEMO_DIST);
  int disks = 0;
  bool found = false;
  for (const auto& row : rows) {
    ASSERT_TRUE(row.archive) << row.problem;
    ASSERT_EQ(row.archive->entries.size(), 1u);
    disks = std::max(disks, row.record.disk);
    if (row.archive->entries[0].name != "demoap.exe") continue;
    found = true;
    EXPECT_EQ(row.record.disk, 1);
    EXPECT_EQ(row.disksRead, 2) << "the program's archive should run on into the second disk";
    EXPECT_EQ(row.archive->entries[0].expandedSize,
              static_cast<std::int32_t>(Bytes(fs::path(DEMO_PRODUCT) / "demoap.exe").size()));
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(disks, 2);
}

}  // namespace
