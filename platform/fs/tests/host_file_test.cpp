/*
 * Tests the two host-file helpers. readHostFile returns nullopt for a missing file and the bytes
 * and stat of a regular file no larger than the bound; for anything else it throws
 * std::system_error carrying an errno. replaceHostFile writes the new bytes to a temporary file
 * beside the target, calls the beforeRename hook, then renames that file over the target, keeping
 * its mode. A failed replace must throw and leave the old file and no temporary file behind.
 */
#include "platform/fs/host_file.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;
using kittest::readFile;
using kittest::TempDir;
using kittest::writeFile;

// Yields the errno of the thrown system_error, or 0 when the read throws nothing, including a
// nullopt result.
int errorOf(const fs::path& file, std::size_t bound) {
  try {
    readHostFile(file, bound);
  } catch (const std::system_error& e) {
    return e.code().value();
  }
  return 0;
}

// ftruncate grows the file without writing data, so a large size costs no disk space but stat
// reports it in full.
void sparseFile(const fs::path& file, off_t size) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

TEST(HostFile, ReadsWholeRegularFilesWithinTheBound) {
  TempDir tmp;
  writeFile(tmp / "ten", "0123456789");
  writeFile(tmp / "empty", "");
  EXPECT_EQ(readHostFile(tmp / "missing", 100), std::nullopt);
  auto ten = readHostFile(tmp / "ten", 10);
  ASSERT_TRUE(ten);
  EXPECT_EQ(ten->bytes, "0123456789");
  EXPECT_EQ(ten->info.st_size, 10);
  EXPECT_TRUE(S_ISREG(ten->info.st_mode));
  // A size equal to the bound passes: 0 for the empty file here, 10 for ten above.
  ASSERT_TRUE(readHostFile(tmp / "empty", 0));
  EXPECT_EQ(readHostFile(tmp / "empty", 0)->bytes, "");
  std::string big(200000, 'b');
  writeFile(tmp / "big", big);
  EXPECT_EQ(readHostFile(tmp / "big", big.size())->bytes, big);
}

TEST(HostFile, RefusesWhatIsNoRegularFileOrTooLarge) {
  TempDir tmp;
  writeFile(tmp / "ten", "0123456789");
  fs::create_directory(tmp / "folder");
  ASSERT_EQ(::mkfifo((tmp / "pipe").c_str(), 0600), 0);
  sparseFile(tmp / "sparse", off_t{1} << 30);
  fs::create_symlink("/dev/zero", tmp / "zero-link");
  struct Row {
    fs::path file;
    std::size_t bound;
    int error;
  };
  // ten is one byte over its bound of 9, and sparse is 1 GiB against 64 MiB. The link is followed
  // to /dev/zero, so it fails like the device itself.
  const std::vector<Row> rows = {
      {tmp / "ten", 9, EFBIG},          {tmp / "sparse", 64u << 20, EFBIG},  // refused before a byte is read
      {tmp / "folder", 100, EISDIR},    {tmp / "pipe", 100, EINVAL},         // without waiting for a writer
      {"/dev/zero", 100, EINVAL},                                            // endless
      {tmp / "zero-link", 100, EINVAL}, {"/dev/null", 100, EINVAL},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file.string());
    EXPECT_EQ(errorOf(r.file, r.bound), r.error);
  }
}

TEST(HostFile, ReplaceWritesBesideKeepsTheModeAndLeavesNoTemporaryFile) {
  TempDir tmp;
  const fs::path file = tmp / "data.ini";
  writeFile(file, "old");
  ::chmod(file.c_str(), 0640);
  ReplaceOptions opts;
  std::string seenTemp, seenTarget;
  opts.beforeRename = [&](const fs::path& target, const fs::path& temp) {
    // The new bytes are complete beside the file, which is still whole and old.
    EXPECT_EQ(temp.parent_path(), target.parent_path());
    seenTemp = readFile(temp);
    seenTarget = readFile(target);
  };
  struct stat written = replaceHostFile(file, "new contents", opts);
  EXPECT_EQ(seenTemp, "new contents");
  EXPECT_EQ(seenTarget, "old");
  EXPECT_EQ(readFile(file), "new contents");
  struct stat now {};
  ASSERT_EQ(::stat(file.c_str(), &now), 0);
  // 07777 keeps just the permission bits, which must still be the old file's 0640.
  EXPECT_EQ(now.st_mode & 07777, 0640u);
  // The returned stat describes the file as it stands after the rename; 12 is the length of new
  // contents.
  EXPECT_EQ(now.st_ino, written.st_ino);
  EXPECT_EQ(now.st_size, 12);
  // A new file, with a suffix of the caller's choosing.
  opts = {};
  opts.tempSuffix = ".new";
  opts.beforeRename = [&](const fs::path&, const fs::path& temp) { EXPECT_EQ(temp, tmp / "fresh.reg.new"); };
  replaceHostFile(tmp / "fresh.reg", "x", opts);
  EXPECT_EQ(readFile(tmp / "fresh.reg"), "x");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(tmp.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // No temporary file is left behind after either replace.
  EXPECT_EQ(names, (std::vector<std::string>{"data.ini", "fresh.reg"}));
}

TEST(HostFile, AFailedReplaceLeavesTheOldFileAndNoTemporaryFile) {
  TempDir tmp;
  EXPECT_THROW(replaceHostFile(tmp / "no-such-folder" / "x.ini", "x"), std::system_error);
  // The rename fails: a folder stands where the file goes.
  fs::create_directories(tmp / "busy.ini" / "inside");
  EXPECT_THROW(replaceHostFile(tmp / "busy.ini", "x"), std::system_error);
  // The folder in the way is kept with its contents.
  EXPECT_TRUE(fs::is_directory(tmp / "busy.ini" / "inside"));
  // A symlink planted where the temporary file goes is not written through.
  writeFile(tmp / "victim", "victim");
  writeFile(tmp / "log.ini", "old");
  fs::create_symlink(tmp / "victim", tmp / "log.ini.tmp");
  ReplaceOptions opts;
  opts.tempSuffix = ".tmp";
  EXPECT_THROW(replaceHostFile(tmp / "log.ini", "new", opts), std::system_error);
  EXPECT_EQ(readFile(tmp / "victim"), "victim");
  EXPECT_EQ(readFile(tmp / "log.ini"), "old");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(tmp.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // The planted link at the temporary name is left in place as well.
  EXPECT_EQ(names, (std::vector<std::string>{"busy.ini", "log.ini", "log.ini.tmp", "victim"}));
}

}  // namespace
}  // namespace platform
