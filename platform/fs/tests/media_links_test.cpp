// Media drives and the symlinks found on them: a medium is a folder of somebody else's making
// (a distribution), so a link in it must not lead the installer anywhere outside it.
#include "platform/fs/file_system.h"
#include "platform/fs/tests/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

class MediaLinks : public ::testing::Test {
 protected:
  MediaLinks() : root_(SystemRoot::create(tmp_ / "root", RootTemplate::modernNt())) {
    writeFile(tmp_ / "elsewhere" / "secret.txt", "host secret");
    writeFile(root_.hostDir() / "drive_c" / "windows" / "win.ini", "[windows]");
    writeFile(dist() / "setup.inf", "[x]");
    writeFile(dist() / "sub" / "inner.txt", "inner");
    const fs::path d = dist();
    fs::create_directory_symlink(tmp_ / "elsewhere", d / "lnk");                     // absolute, out
    fs::create_symlink("../elsewhere/secret.txt", d / "relfile");                    // relative, out
    fs::create_directory_symlink(root_.hostDir() / "drive_c" / "windows", d / "c");  // into C:
    fs::create_directory_symlink("sub", d / "inside");                               // stays in
    fs::create_directory_symlink("..", d / "sub" / "up");                            // back to the top
    fs::create_directory_symlink("../..", d / "sub" / "out");                        // above the top
    fs::create_symlink(tmp_ / "elsewhere" / "made.txt", d / "dangling");             // would create outside
    fs::create_symlink("loop", d / "loop");
    fs::create_directory_symlink("lnk", d / "chain");  // a link to a link that leads out
  }

  fs::path dist() const { return tmp_ / "dist"; }

  TempDir tmp_;
  SystemRoot root_;
};

struct LinkCase {
  std::string path;
  bool reachable;
};

TEST_F(MediaLinks, LinksLeadingOutOfAMediumAreNotFollowed) {
  FileSystem files(root_);
  ASSERT_EQ(files.mapMedium(dist()), "D:\\");
  const std::vector<LinkCase> cases = {
      {"D:\\setup.inf", true},
      {"D:\\inside\\inner.txt", true},
      {"D:\\sub\\up\\setup.inf", true},
      {"D:\\sub\\up\\inside\\inner.txt", true},
      {"D:\\lnk\\secret.txt", false},
      {"D:\\LNK\\SECRET.TXT", false},
      {"D:\\relfile", false},
      {"D:\\c\\win.ini", false},
      {"D:\\sub\\out\\elsewhere\\secret.txt", false},
      {"D:\\chain\\secret.txt", false},
      {"D:\\loop", false},
      {"D:\\dangling", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(files.toHost(c.path).has_value(), c.reachable);
    EXPECT_EQ(files.exists(c.path), c.reachable);
    EXPECT_EQ(static_cast<bool>(files.openRead(c.path)), c.reachable);
  }
  // Nothing can be written through such a link either, not even a file the link names.
  EXPECT_FALSE(files.create("D:\\dangling"));
  EXPECT_FALSE(files.create("D:\\lnk\\new.txt"));
  EXPECT_FALSE(files.copyFile("C:\\windows\\win.ini", "D:\\lnk\\copied.ini", false));
  EXPECT_FALSE(files.deleteFile("D:\\lnk\\secret.txt"));
  EXPECT_FALSE(fs::exists(tmp_ / "elsewhere" / "made.txt"));
  EXPECT_FALSE(fs::exists(tmp_ / "elsewhere" / "new.txt"));
  EXPECT_FALSE(fs::exists(tmp_ / "elsewhere" / "copied.ini"));
  EXPECT_EQ(readFile(tmp_ / "elsewhere" / "secret.txt"), "host secret");

  // A listing shows the links that stay inside and hides the others (their size and date are
  // the outside file's).
  auto listed = files.listDirectory("D:\\");
  ASSERT_TRUE(listed);
  std::vector<std::string> names;
  for (const auto& e : *listed) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"inside", "setup.inf", "sub"}));
  auto sub = files.listDirectory("D:\\sub");
  ASSERT_TRUE(sub);
  names.clear();
  for (const auto& e : *sub) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"inner.txt", "up"}));
}

TEST_F(MediaLinks, LinksTheOwnerMadeInsideDriveCStillWork) {
  fs::create_directory_symlink(tmp_ / "elsewhere", root_.hostDir() / "drive_c" / "shared");
  FileSystem files(root_);
  ASSERT_EQ(files.mapMedium(dist()), "D:\\");
  EXPECT_TRUE(files.isFile("C:\\shared\\secret.txt"));
  auto listed = files.listDirectory("C:\\shared");
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->size(), 1u);
}

TEST_F(MediaLinks, AMediumIsGoneWithTheFileSystemThatMappedIt) {
  fs::path other = tmp_ / "other";
  writeFile(other / "readme.txt", "other");
  {
    FileSystem first(root_);
    ASSERT_EQ(first.mapMedium(dist()), "D:\\");
    ASSERT_TRUE(first.isFile("D:\\setup.inf"));
    // Another file system over the same root, alive at the same time, sees no D: and maps its
    // own medium on the next letter.
    FileSystem second(root_);
    EXPECT_FALSE(second.hasDrive('D'));
    EXPECT_FALSE(second.exists("D:\\setup.inf"));
    EXPECT_EQ(second.toWindows(dist() / "setup.inf"), std::nullopt);
    EXPECT_EQ(second.mapMedium(other), "E:\\");
    EXPECT_EQ(second.drives(), (std::vector<char>{'C', 'E'}));
    EXPECT_FALSE(first.hasDrive('E'));
    EXPECT_EQ(first.drives(), (std::vector<char>{'C', 'D'}));
  }
  // Both gone: no letter, no record is left in the root.
  std::error_code ec;
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_.dosDevicesDir() / "d:", ec)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_.dosDevicesDir() / "e:", ec)));
  EXPECT_FALSE(fs::exists(root_.hostDir() / ".kit" / "media"));
  EXPECT_TRUE(fs::exists(root_.hostDir() / ".kit" / "system.ini")) << "the root's own settings stay";

  // A later, unrelated run reads nothing of the earlier medium.
  fs::path later = tmp_ / "later";
  fs::create_directories(later);
  FileSystem third(root_);
  EXPECT_FALSE(third.exists("D:\\setup.inf"));
  ASSERT_EQ(third.mapMedium(later), "D:\\");
  EXPECT_FALSE(third.exists("D:\\setup.inf"));
}

TEST_F(MediaLinks, DriveLinksTheOwnerMadeAreKeptAndShared) {
  // A letter the root's owner linked (as a Wine prefix links a CD drive) is everybody's drive and
  // is never taken for a medium.
  fs::create_directory_symlink(tmp_ / "elsewhere", root_.dosDevicesDir() / "d:");
  {
    FileSystem files(root_);
    EXPECT_TRUE(files.isFile("D:\\secret.txt"));
    EXPECT_EQ(files.mapMedium(dist()), "E:\\");
  }
  FileSystem again(root_);
  EXPECT_TRUE(again.isFile("D:\\secret.txt"));
  EXPECT_FALSE(again.hasDrive('E'));
}

}  // namespace
}  // namespace platform
