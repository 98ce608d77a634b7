// The registry with real processes: a writer killed in the middle of a save, and writers in
// several processes at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/registry/registry.h"
#include "tools/testing/child.h"
#include "tools/testing/files.h"
#include "tools/testing/lock_holder.h"
#include "tools/testing/temp_dir.h"

namespace platform {
namespace {

using kittest::readFile;
using kittest::TempDir;
using kittest::writeFile;

TEST(RegistryCrash, KilledBeforeRenameLeavesThePreviousHiveWhole) {
  TempDir root;
  {
    Registry reg(root.path());
    for (int i = 0; i < 20; ++i)
      reg.writeString(RootKey::LocalMachine, "Software\\Before", "v" + std::to_string(i), "old");
    reg.save();
  }
  const std::string before = readFile(root / "system.reg");

  kittest::Child child([&](kittest::ChildLine& line) {
    RegistryOptions opts;
    opts.beforeRename = [&](const std::filesystem::path&, const std::filesystem::path&) {
      line.send('r');
      for (;;) ::pause();  // the test kills us here
    };
    Registry reg(root.path(), opts);
    reg.deleteKey(RootKey::LocalMachine, "Software\\Before");
    for (int i = 0; i < 500; ++i)
      reg.writeString(RootKey::LocalMachine, "Software\\After", "v" + std::to_string(i), "new");
    reg.save();
    return 0;
  });
  ASSERT_EQ(child.receive(), 'r') << "the child never reached the rename";
  // The new hive is complete in the temporary file, the old one still in place.
  EXPECT_TRUE(std::filesystem::exists(root / "system.reg.tmp"));
  ASSERT_TRUE(child.signal(SIGKILL));
  EXPECT_EQ(child.wait(), 128 + SIGKILL);

  EXPECT_EQ(readFile(root / "system.reg"), before);
  Registry after(root.path());
  EXPECT_EQ(after.readString(RootKey::LocalMachine, "Software\\Before", "v19"), "old");
  EXPECT_FALSE(after.keyExists(RootKey::LocalMachine, "Software\\After"));
  // The dead writer's lock went with it: the next save goes through and replaces its leftovers.
  after.writeString(RootKey::LocalMachine, "Software\\Later", "v", "1");
  after.save();
  EXPECT_FALSE(std::filesystem::exists(root / "system.reg.tmp"));
  EXPECT_EQ(Registry(root.path()).readString(RootKey::LocalMachine, "Software\\Before", "v0"), "old");
}

TEST(RegistryConcurrency, ProcessesWritingDifferentKeysKeepEachOthersWrites) {
  TempDir root;
  constexpr int kWriters = 4;
  constexpr int kRounds = 25;
  std::vector<std::unique_ptr<kittest::Child>> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.push_back(std::make_unique<kittest::Child>([&, w](kittest::ChildLine&) {
      // Each round is a separate program run: open, write, save.
      for (int r = 0; r < kRounds; ++r) {
        Registry reg(root.path());
        std::string key = "Software\\Writer" + std::to_string(w);
        reg.writeDword(RootKey::LocalMachine, key, "round" + std::to_string(r),
                       static_cast<std::uint32_t>(r));
        reg.writeString(RootKey::CurrentUser, key, "last", std::to_string(r));
        reg.save();
      }
      return 0;
    }));
  }
  for (auto& w : writers) EXPECT_EQ(w->wait(), 0);
  Registry reg(root.path());
  for (int w = 0; w < kWriters; ++w) {
    std::string key = "Software\\Writer" + std::to_string(w);
    EXPECT_EQ(reg.valueNames(RootKey::LocalMachine, key).size(), static_cast<std::size_t>(kRounds)) << key;
    for (int r = 0; r < kRounds; ++r) {
      EXPECT_EQ(reg.readDword(RootKey::LocalMachine, key, "round" + std::to_string(r)),
                static_cast<std::uint32_t>(r));
    }
    EXPECT_EQ(reg.readString(RootKey::CurrentUser, key, "last"), std::to_string(kRounds - 1));
  }
  // The writers took turns without leaving a lock file (or anything else) in the root.
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(root.path())) files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"system.reg", "user.reg"}));
}

TEST(RegistryConcurrency, ASaveWaitsWhileAnotherProcessHoldsTheRootLock) {
  TempDir root;
  kittest::LockHolder other(root.path());
  ASSERT_TRUE(other.locked());
  std::atomic<bool> saved{false};
  std::thread writer([&] {
    Registry reg(root.path());
    reg.writeString(RootKey::LocalMachine, "Software\\Waiting", "v", "1");
    reg.save();
    saved = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(saved) << "saved while another process held the root";
  EXPECT_FALSE(std::filesystem::exists(root / "system.reg"));
  other.release();
  writer.join();
  EXPECT_TRUE(saved);
  EXPECT_EQ(Registry(root.path()).readString(RootKey::LocalMachine, "Software\\Waiting", "v"), "1");
}

TEST(RegistryConcurrency, LongLivedObjectsMergeTheirChangesOnSave) {
  // Two programs open at the same time, each saving several times without reloading.
  TempDir root;
  auto writer = [&](const char* name) {
    return std::make_unique<kittest::Child>([&, name](kittest::ChildLine& line) {
      Registry reg(root.path());  // loaded before the other one wrote anything
      line.send('l');
      if (line.receive() != 'g') return 1;  // until both have loaded
      for (int i = 0; i < 10; ++i) {
        reg.writeString(RootKey::LocalMachine, std::string("Software\\") + name, "n" + std::to_string(i),
                        name);
        reg.save();
      }
      return 0;
    });
  };
  auto a = writer("Alpha");
  auto b = writer("Beta");
  ASSERT_EQ(a->receive(), 'l');
  ASSERT_EQ(b->receive(), 'l');
  a->send('g');
  b->send('g');
  EXPECT_EQ(a->wait(), 0);
  EXPECT_EQ(b->wait(), 0);
  Registry reg(root.path());
  EXPECT_EQ(reg.valueNames(RootKey::LocalMachine, "Software\\Alpha").size(), 10u);
  EXPECT_EQ(reg.valueNames(RootKey::LocalMachine, "Software\\Beta").size(), 10u);
}

}  // namespace
}  // namespace platform
