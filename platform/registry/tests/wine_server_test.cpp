// Saving while a wineserver serves the root: found by the lock its server folder holds, waited
// for, then refused without writing anything. The server here is a stand-in process holding the
// lock as wineserver does; the Wine peer tests do the same with the real one.
#include "platform/registry/wine_server.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "platform/registry/registry.h"
#include "platform/registry/tests/refused_save.h"
#include "tools/testing/files.h"
#include "tools/testing/lock_holder.h"
#include "tools/testing/temp_dir.h"
#include "tools/testing/wine_server_stand_in.h"

namespace platform {
namespace {

using kittest::readFile;
using kittest::TempDir;
using kittest::writeFile;
using namespace std::chrono_literals;

TEST(WineServerDirName, AcceptsOnePlainName) {
  struct Case {
    std::string text;
    std::optional<std::string> name;
  } cases[] = {
      {"wine-6yxXtT", "wine-6yxXtT"},
      {"wine-6yxXtT\n", "wine-6yxXtT"},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {".", std::nullopt},
      {"..", std::nullopt},
      {"../etc", std::nullopt},
      {"/tmp/x", std::nullopt},
      {"a\nb", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
      {"wine\x1b[2J", std::nullopt},
      {std::string(256, 'w'), std::nullopt},
      {std::string(255, 'w'), std::string(255, 'w')},
  };
  for (const Case& c : cases) EXPECT_EQ(wineServerDirName(c.text), c.name) << c.text;
}

// Points TMPDIR at a folder of the test for as long as it lives.
class ScopedTmpDir {
 public:
  explicit ScopedTmpDir(const std::filesystem::path& dir) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~ScopedTmpDir() {
    if (old_) {
      ::setenv("TMPDIR", old_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> old_;
};

// A prefix whose "wineserver" file names a server folder under a TMPDIR of the test, with the
// server's lock file in place (held or not by a stand-in).
struct FakePrefix {
  TempDir prefix, tmp;
  ScopedTmpDir env{tmp.path()};
  kittest::WineServerStandIn server{prefix.path(), tmp.path()};
  std::filesystem::path serverDir = server.serverDir();
};

TEST(WineServer, FoundByTheLockOfItsServerFolder) {
  FakePrefix f;
  const auto dirs = wineServerDirs(f.prefix.path());
  ASSERT_FALSE(dirs.empty());
  EXPECT_EQ(dirs.front(), f.serverDir);
  EXPECT_EQ(dirs.back().parent_path(), "/tmp/.wine-" + std::to_string(::getuid()));

  EXPECT_FALSE(runningWineServer(f.prefix.path())) << "the lock file alone is no server";
  {
    kittest::LockHolder server(f.serverDir / "lock", kittest::LockHolder::Kind::Record);
    ASSERT_TRUE(server.locked());
    EXPECT_EQ(runningWineServer(f.prefix.path()), f.serverDir);
  }
  EXPECT_FALSE(runningWineServer(f.prefix.path()));

  // A "wineserver" file naming a path leads nowhere outside the temporary folders.
  writeFile(f.prefix / "wineserver", "../../etc");
  for (const auto& d : wineServerDirs(f.prefix.path()))
    EXPECT_EQ(d.parent_path(), "/tmp/.wine-" + std::to_string(::getuid()));
}

TEST(WineServer, SaveIsRefusedWhileTheServerRunsAndNothingIsWritten) {
  FakePrefix f;
  {
    Registry reg(f.prefix.path());
    reg.writeString(RootKey::LocalMachine, "Software\\Vantrel", "Before", "1");
    reg.save();
  }
  const std::string before = readFile(f.prefix / "system.reg");

  kittest::LockHolder server(f.serverDir / "lock", kittest::LockHolder::Kind::Record);
  ASSERT_TRUE(server.locked());
  Registry reg(f.prefix.path(), RegistryOptions{.wineServerPatience = 200ms});
  reg.writeString(RootKey::LocalMachine, "Software\\Vantrel", "During", "2");
  reg.writeString(RootKey::CurrentUser, "Software\\Vantrel", "During", "2");
  testing::ExpectSaveRefused(reg, f.prefix.path());
  EXPECT_EQ(readFile(f.prefix / "system.reg"), before);
  EXPECT_FALSE(std::filesystem::exists(f.prefix / "user.reg"));
  EXPECT_TRUE(reg.modified()) << "the changes are kept for a later save";

  server.release();
  reg.save();
  Registry after(f.prefix.path());
  EXPECT_EQ(after.readString(RootKey::LocalMachine, "Software\\Vantrel", "Before"), "1");
  EXPECT_EQ(after.readString(RootKey::LocalMachine, "Software\\Vantrel", "During"), "2");
  EXPECT_EQ(after.readString(RootKey::CurrentUser, "Software\\Vantrel", "During"), "2");
}

// A program that reported a refused save drops its changes: they are not written later, when the
// server has gone and the registry is closed.
TEST(WineServer, DiscardedChangesAreNotWrittenWhenTheRegistryCloses) {
  FakePrefix f;
  {
    Registry reg(f.prefix.path());
    reg.writeString(RootKey::LocalMachine, "Software\\Vantrel", "Before", "1");
    reg.save();
  }
  {
    kittest::LockHolder server(f.serverDir / "lock", kittest::LockHolder::Kind::Record);
    ASSERT_TRUE(server.locked());
    Registry reg(f.prefix.path(), RegistryOptions{.wineServerPatience = 100ms});
    reg.writeString(RootKey::LocalMachine, "Software\\Vantrel", "During", "2");
    reg.deleteValue(RootKey::LocalMachine, "Software\\Vantrel", "Before");
    EXPECT_THROW(reg.save(), std::system_error);
    reg.discardChanges();
    EXPECT_FALSE(reg.modified());
    EXPECT_EQ(reg.readString(RootKey::LocalMachine, "Software\\Vantrel", "Before"), "1");
    EXPECT_FALSE(reg.readString(RootKey::LocalMachine, "Software\\Vantrel", "During"));
    server.release();
  }
  Registry after(f.prefix.path());
  EXPECT_EQ(after.readString(RootKey::LocalMachine, "Software\\Vantrel", "Before"), "1");
  EXPECT_FALSE(after.readString(RootKey::LocalMachine, "Software\\Vantrel", "During"));
}

TEST(WineServer, SaveWaitsForAServerThatEnds) {
  FakePrefix f;
  kittest::LockHolder server(f.serverDir / "lock", kittest::LockHolder::Kind::Record);
  ASSERT_TRUE(server.locked());
  std::thread ender([&] {
    std::this_thread::sleep_for(300ms);
    server.release();
  });
  Registry reg(f.prefix.path(), RegistryOptions{.wineServerPatience = 30s});
  reg.writeString(RootKey::LocalMachine, "Software\\Vantrel", "After", "3");
  EXPECT_NO_THROW(reg.save());
  ender.join();
  EXPECT_EQ(Registry(f.prefix.path()).readString(RootKey::LocalMachine, "Software\\Vantrel", "After"), "3");
}

// Processes come and go while the process list is read: an entry that ends between listing and
// reading, or that cannot be read at all, is passed over instead of failing the save.
TEST(WineServer, ProcessListPassesOverEntriesItCannotRead) {
  TempDir proc, work;
  auto process = [&](const std::string& pid, const std::string& comm) {
    std::filesystem::create_directories(proc / pid);
    if (!comm.empty()) writeFile(proc / pid / "comm", comm);
    std::filesystem::create_directory_symlink(work.path(), proc / pid / "cwd");
  };
  process("100", "wineserver\n");
  process("101", "");                                          // ended: its entries are gone
  std::filesystem::create_directories(proc / "102" / "comm");  // cannot be read as a file
  process("103", "bash\n");
  process("self", "wineserver\n");  // not a process number
  EXPECT_EQ(wineServerProcessFolders(proc.path()), std::vector<std::filesystem::path>{work.path()});
  EXPECT_TRUE(wineServerProcessFolders(proc / "missing").empty());
}

TEST(WineServer, UnreadableWineserverFileNamesNoFolder) {
  FakePrefix f;
  std::filesystem::remove(f.prefix / "wineserver");
  std::filesystem::create_directories(f.prefix / "wineserver");
  const auto dirs = wineServerDirs(f.prefix.path());
  ASSERT_EQ(dirs.size(), 1u);
  EXPECT_EQ(dirs.front().parent_path(), "/tmp/.wine-" + std::to_string(::getuid()));
  EXPECT_FALSE(runningWineServer(f.prefix.path()));
}

}  // namespace
}  // namespace platform
