// `setup` installing into a real Wine prefix from a folder outside every drive of the prefix: the
// run maps a drive letter for its medium, and when it ends the prefix holds no new drive letter and
// nothing of the kit's own (.kit, lock files); only the installation itself is new.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tools/testing/wine_prefix.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDist = DEMO_DIST;

// Every path under the prefix with what it is (a link with its target); file contents left out.
std::map<std::string, std::string> listing(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), root).string();
    if (it->is_symlink()) {
      out[rel] = "link " + fs::read_symlink(it->path()).string();
      it.disable_recursion_pending();
    } else {
      out[rel] = it->is_directory() ? "dir" : "file";
    }
  }
  return out;
}

TEST(WinePrefixLeftovers, AnInstallFromOutsideEveryDriveLeavesOnlyTheInstallation) {
  if (std::string why = kittest::WinePrefix::missing(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(fs::is_regular_file(kDist / "setup.inf")) << "the demo distribution was not packed: " << kDist;
  std::string tmpl = (fs::temp_directory_path() / "kit-leftovers-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  {
    kittest::WinePrefix prefix(dir / "prefix", dir / "scratch");
    ASSERT_EQ(prefix.wine({"wineboot", "-i"}).exitCode, 0);
    // Without Wine's Z: to the host's root, the distribution is outside every drive.
    fs::remove(prefix.path() / "dosdevices" / "z:");
    const auto before = listing(prefix.path());

    const fs::path answers = dir / "answers.txt";
    std::ofstream(answers) << "folder=C:\\Program Files\\Demo AP\ngroup=Demo\ntype=standard\nuser=Jane\n"
                              "previous=no\nrestart=no\n";
    kittest::ProcessResult r = kittest::runProcess(
        "/usr/bin/env",
        {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "APKIT_ROOT", SETUP_EXE, "--very-silent", "--root",
         prefix.path().string(), "--program-dir", kDist.string(), "--answers", answers.string()},
        dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    const auto after = listing(prefix.path());
    EXPECT_TRUE(after.contains("drive_c/Program Files/Demo AP")) << "the run installed nothing";
    for (const auto& [path, what] : after) {
      if (before.contains(path)) continue;
      EXPECT_TRUE(path.starts_with("drive_c/")) << "left in the prefix: " << path;
    }
    // The drive letters are the prefix's own again, the medium's letter gone.
    auto drives = [](const std::map<std::string, std::string>& all) {
      std::map<std::string, std::string> out;
      for (const auto& [path, what] : all) {
        if (path.starts_with("dosdevices")) out[path] = what;
      }
      return out;
    };
    EXPECT_EQ(drives(after), drives(before));
    EXPECT_FALSE(fs::exists(prefix.path() / ".kit"));
  }
  fs::remove_all(dir);
}

}  // namespace
