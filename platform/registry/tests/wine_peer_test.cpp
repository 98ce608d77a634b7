// Wine itself as the peer: a real prefix's hives load and save back unchanged, Wine's reg.exe
// reads what we write, and we read what it writes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/file_system.h"
#include "platform/registry/hive.h"
#include "platform/registry/reg_import.h"
#include "platform/registry/registry.h"
#include "platform/registry/tests/refused_save.h"
#include "platform/registry/wine_server.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"
#include "tools/testing/wine_prefix.h"

namespace platform {
namespace {

using kittest::readFile;
using kittest::TempDir;
using kittest::writeFile;

// One Wine prefix, booted once, serves every test in the suite, which share its hives and its
// wineserver; each test that runs Wine waits for the server to end before it finishes, so the next
// one finds the hives written.
class WinePeer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without Wine, prefix_ stays null and SetUp skips each test through missing().
    if (!kittest::WinePrefix::available()) return;
    prefix_ = new kittest::WinePrefix();
    // A failed boot is kept in ready_ so that each test fails rather than skips.
    ready_ = prefix_->boot();
  }
  static void TearDownTestSuite() {
    if (prefix_) {
      // Kills the server before the prefix is deleted.
      prefix_->server("-k");
      delete prefix_;
      prefix_ = nullptr;
    }
  }
  void SetUp() override {
    // A non-empty reason means Wine is missing, and the test is skipped with it.
    if (std::string why = kittest::WinePrefix::missing(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(ready_) << "wineboot failed";
  }

  // Runs a Wine program (no wait for the server); what it printed on standard output goes to
  // `out` when given.
  static bool wine(const std::vector<std::string>& args, std::string* out = nullptr) {
    std::vector<std::string> command{"wine"};
    command.insert(command.end(), args.begin(), args.end());
    const kittest::ProcessResult r = prefix_->run(command);
    if (out) *out = r.out;
    // Success is an exit code of 0; the negative checks below expect reg query to fail on a key it
    // cannot see.
    return r.exitCode == 0;
  }
  // Passes one switch to the prefix's wineserver: the tests use -w to wait for it to end, which
  // writes the hives, -k to kill it and -p to keep it running.
  static bool server(const char* arg) { return prefix_->server(arg); }

  static kittest::WinePrefix* prefix_;
  static bool ready_;
};

// Null until SetUpTestSuite finds Wine, and again after TearDownTestSuite.
kittest::WinePrefix* WinePeer::prefix_ = nullptr;
bool WinePeer::ready_ = false;

TEST_F(WinePeer, WineHivesLoadAndSaveBackByteForByte) {
  for (const char* file : {"system.reg", "user.reg", "userdef.reg"}) {
    SCOPED_TRACE(file);
    const std::string text = readFile(prefix_->path() / file);
    // More than 100 bytes, so an empty or near-empty hive cannot pass the round trip trivially.
    ASSERT_GT(text.size(), 100u);
    EXPECT_EQ(reghive::Hive::parse(text).serialize(), text);
  }
  Registry reg(prefix_->path());
  // Wine 8 keeps the user's SID in user.reg's base line; HKCU and HKU\<sid> are the same hive.
  auto users = reg.subkeyNames(RootKey::Users, "");
  // HKU lists two keys; the second, checked below, must hold the user's Software key.
  ASSERT_EQ(users.size(), 2u);
  EXPECT_TRUE(reg.keyExists(RootKey::Users, users[1] + "\\Software"));
  EXPECT_TRUE(reg.keyExists(RootKey::ClassesRoot, ".INI"));
  EXPECT_TRUE(reg.keyExists(RootKey::CurrentConfig, "Software\\Fonts"));
}

TEST_F(WinePeer, WineReadsWhatWeWrite) {
  {
    Registry reg(prefix_->path());
    const char* k = "Software\\Vantrel\\Demo";
    // Non-ASCII bytes in the narrow string check the conversion on the way into the hive.
    ASSERT_TRUE(reg.writeString(RootKey::LocalMachine, k, "Path", "C:\\Program Files\\Caf\xe9 \x80"));
    // Quotes and a trailing backslash check that the saved text escapes them.
    ASSERT_TRUE(reg.writeString(RootKey::LocalMachine, k, "", "Demo \"AP\" Manager\\"));
    ASSERT_TRUE(reg.writeDword(RootKey::LocalMachine, k, "Count", 31));
    ASSERT_TRUE(reg.writeValue(RootKey::LocalMachine, k, "Blob",
                               RegistryValue::fromBinary(std::string(100, '\x5a'))));
    ASSERT_TRUE(reg.writeValue(RootKey::LocalMachine, k, "Exp",
                               RegistryValue::fromString("%windir%\\x", regtype::ExpandSz)));
    ASSERT_TRUE(
        reg.writeValue(RootKey::LocalMachine, k, "Multi", RegistryValue::fromMultiString({"one", "two"})));
    ASSERT_TRUE(reg.writeString(RootKey::ClassesRoot, ".vtu", "", "vtufile"));
    ASSERT_TRUE(reg.writeString(RootKey::CurrentConfig, "Software\\Vantrel", "cc", "1"));
    ASSERT_TRUE(reg.writeString(RootKey::CurrentUser, "Software\\Vantrel", "User", "me"));
    reg.save();
  }
  std::string out;
  // /reg:64 asks for the native view, where none of these keys is redirected.
  ASSERT_TRUE(wine({"reg", "query", "HKLM\\Software\\Vantrel\\Demo", "/v", "Count", "/reg:64"}, &out));
  // reg prints the DWORD 31 as 0x1f.
  EXPECT_NE(out.find("0x1f"), std::string::npos) << out;
  ASSERT_TRUE(wine({"reg", "query", "HKCR\\.vtu", "/ve", "/reg:64"}, &out));
  EXPECT_NE(out.find("vtufile"), std::string::npos) << out;
  ASSERT_TRUE(wine({"reg", "query", "HKCC\\Software\\Vantrel", "/v", "cc", "/reg:64"}, &out));
  ASSERT_TRUE(wine({"reg", "query", "HKCU\\Software\\Vantrel", "/v", "User", "/reg:64"}, &out));
  EXPECT_NE(out.find("me"), std::string::npos) << out;

  // Wine's export of the key, imported again by us, gives back every value we wrote.
  TempDir other;
  // Wine reaches the prefix folder through its Z: drive, so the file name is the host path with Z:
  // before it.
  const std::string exported = "Z:" + (prefix_->path() / "demo.reg").string();
  ASSERT_TRUE(wine({"reg", "export", "HKLM\\Software\\Vantrel\\Demo", exported, "/y", "/reg:64"}));
  // An empty root, so each value read after the import came from Wine's export.
  Registry fresh(other.path());
  RegImportResult r = importRegFile(fresh, prefix_->path() / "demo.reg");
  EXPECT_TRUE(r.recognised);
  // The streamed message is built only when the check fails, so front() is called only on a
  // non-empty list.
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
  // Reopened from disk, so the comparison sees what was saved.
  Registry ours(prefix_->path());
  for (const auto& name : ours.valueNames(RootKey::LocalMachine, "Software\\Vantrel\\Demo")) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fresh.readValue(RootKey::LocalMachine, "Software\\Vantrel\\Demo", name),
              ours.readValue(RootKey::LocalMachine, "Software\\Vantrel\\Demo", name));
  }
  // Six values: Path, the default, Count, Blob, Exp and Multi; the loop alone would not notice a
  // value missing from both sides.
  EXPECT_EQ(fresh.valueNames(RootKey::LocalMachine, "Software\\Vantrel\\Demo").size(), 6u);
  // Waits for the server the reg commands started, so the next test finds the hives written.
  ASSERT_TRUE(server("-w"));
}

TEST_F(WinePeer, WeReadWhatWineWrites) {
  const std::string k = "HKLM\\Software\\FromWine";
  ASSERT_TRUE(wine({"reg", "add", k, "/v", "S", "/t", "REG_SZ", "/d", "hello", "/reg:64", "/f"}));
  ASSERT_TRUE(wine({"reg", "add", k, "/v", "D", "/t", "REG_DWORD", "/d", "4660", "/reg:64", "/f"}));
  ASSERT_TRUE(
      wine({"reg", "add", k, "/v", "E", "/t", "REG_EXPAND_SZ", "/d", "%SystemRoot%", "/reg:64", "/f"}));
  // reg.exe splits this at \0 into the two strings "a" and "b".
  ASSERT_TRUE(wine({"reg", "add", k, "/v", "M", "/t", "REG_MULTI_SZ", "/d", "a\\0b", "/reg:64", "/f"}));
  ASSERT_TRUE(wine({"reg", "add", k, "/v", "B", "/t", "REG_BINARY", "/d", "0102ff", "/reg:64", "/f"}));
  ASSERT_TRUE(wine({"reg", "add", "HKCU\\Software\\FromWine", "/ve", "/d", "user", "/reg:64", "/f"}));
  ASSERT_TRUE(server("-w"));  // the server writes the hives when it ends
  Registry reg(prefix_->path());
  // Written as "S" and read as "s": value names are found without regard to case.
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, "Software\\FromWine", "s"), "hello");
  EXPECT_EQ(reg.readDword(RootKey::LocalMachine, "Software\\FromWine", "D"), 4660u);
  EXPECT_EQ(reg.readString(RootKey::LocalMachine, "Software\\FromWine", "E"), "%SystemRoot%");
  EXPECT_EQ(reg.readValue(RootKey::LocalMachine, "Software\\FromWine", "E")->type, regtype::ExpandSz);
  EXPECT_EQ(reg.readValue(RootKey::LocalMachine, "Software\\FromWine", "M")->asMultiString(),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(reg.readValue(RootKey::LocalMachine, "Software\\FromWine", "B")->data,
            std::string("\x01\x02\xff", 3));
  EXPECT_EQ(reg.readString(RootKey::CurrentUser, "Software\\FromWine", ""), "user");
}

// A 32-bit program's view: Wine's reg.exe in its 32-bit view (/reg:32) finds what ours writes and
// its 64-bit view does not, but for the keys both views share; and the other way round.
TEST_F(WinePeer, Wine32BitViewReadsWhatOur32BitViewWrites) {
  const char* k = "Software\\Vantrel\\Wow";
  const char* appPath = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\vtdemo.exe";
  const char* clsid = "CLSID\\{6B29FC40-CA47-1067-B31D-00DD010662DA}";
  {
    Registry reg(prefix_->path(), RegistryOptions{.view = RegistryView::Bits32});
    // The prefix must be 64-bit, or the 32-bit view would not redirect anything.
    ASSERT_TRUE(reg.is64Bit()) << "wineboot made a 64-bit prefix";
    // Non-ASCII bytes, quotes and a trailing backslash in one value.
    ASSERT_TRUE(
        reg.writeString(RootKey::LocalMachine, k, "Path", "C:\\Program Files\\Caf\xe9 \"AP\" \x80\\"));
    ASSERT_TRUE(reg.writeDword(RootKey::LocalMachine, k, "Count", 31));
    ASSERT_TRUE(reg.writeString(RootKey::LocalMachine, k, "", "Demo"));
    // App Paths is shared, so the 64-bit view sees it too; the CLSID key is kept apart, and .vtw
    // is shared.
    ASSERT_TRUE(reg.writeString(RootKey::LocalMachine, appPath, "", "C:\\Demo\\vtdemo.exe"));
    ASSERT_TRUE(reg.writeString(RootKey::ClassesRoot, clsid, "", "demo32"));
    ASSERT_TRUE(reg.writeString(RootKey::ClassesRoot, ".vtw", "", "vtwfile"));
    reg.save();
  }
  std::string out;
  ASSERT_TRUE(wine({"reg", "query", "HKLM\\Software\\Vantrel\\Wow", "/v", "Count", "/reg:32"}, &out));
  EXPECT_NE(out.find("0x1f"), std::string::npos) << out;
  // The 64-bit view must not see the redirected key, so reg query fails there.
  EXPECT_FALSE(wine({"reg", "query", "HKLM\\Software\\Vantrel\\Wow", "/reg:64"}));
  ASSERT_TRUE(wine({"reg", "query", "HKLM\\" + std::string(appPath), "/ve", "/reg:64"}, &out));
  EXPECT_NE(out.find("vtdemo.exe"), std::string::npos) << out;
  ASSERT_TRUE(wine({"reg", "query", "HKCR\\" + std::string(clsid), "/ve", "/reg:32"}, &out));
  EXPECT_NE(out.find("demo32"), std::string::npos) << out;
  EXPECT_FALSE(wine({"reg", "query", "HKCR\\" + std::string(clsid), "/reg:64"}));
  ASSERT_TRUE(wine({"reg", "query", "HKCR\\.vtw", "/ve", "/reg:64"}, &out));
  EXPECT_NE(out.find("vtwfile"), std::string::npos) << out;

  // Wine's export of its 32-bit view, imported again, holds every value exactly as we wrote it.
  const std::string exported = "Z:" + (prefix_->path() / "wow.reg").string();
  ASSERT_TRUE(wine({"reg", "export", "HKLM\\Software\\Vantrel\\Wow", exported, "/reg:32", "/y"}));
  ASSERT_TRUE(server("-w"));
  TempDir other;
  // A new 32-bit hive has a single view, so the imported key is read back at k itself.
  Registry fresh(other.path(), RegistryOptions{.newHiveArch = HiveArch::Win32});
  EXPECT_TRUE(importRegFile(fresh, prefix_->path() / "wow.reg").errors.empty());
  Registry ours(prefix_->path(), RegistryOptions{.view = RegistryView::Bits32});
  // Three values: Path, Count and the default.
  ASSERT_EQ(fresh.valueNames(RootKey::LocalMachine, k).size(), 3u);
  for (const auto& name : ours.valueNames(RootKey::LocalMachine, k)) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fresh.readValue(RootKey::LocalMachine, k, name),
              ours.readValue(RootKey::LocalMachine, k, name));
  }
  // Saving left no lock file beside the hives.
  for (const auto& e : std::filesystem::directory_iterator(prefix_->path()))
    EXPECT_NE(e.path().extension(), ".lock") << e.path();
}

TEST_F(WinePeer, Our32BitViewReadsWhatWine32BitViewWrites) {
  const std::string k = "HKLM\\Software\\Vantrel\\FromWow";
  // Wine gets UTF-8 text; readString in the 32-bit view returns the same characters in its narrow
  // form, one byte for each of the two non-ASCII ones.
  ASSERT_TRUE(
      wine({"reg", "add", k, "/v", "S", "/d", "Caf\xc3\xa9 \"q\" \\x \xe2\x82\xac", "/reg:32", "/f"}));
  ASSERT_TRUE(wine({"reg", "add", k, "/v", "D", "/t", "REG_DWORD", "/d", "4660", "/reg:32", "/f"}));
  // /ve sets the default value.
  ASSERT_TRUE(wine({"reg", "add", k, "/ve", "/d", "dflt", "/reg:32", "/f"}));
  // Waits for the server to write the hives before they are read.
  ASSERT_TRUE(server("-w"));
  Registry view32(prefix_->path(), RegistryOptions{.view = RegistryView::Bits32});
  EXPECT_EQ(view32.readString(RootKey::LocalMachine, "Software\\Vantrel\\FromWow", "S"),
            "Caf\xe9 \"q\" \\x \x80");
  EXPECT_EQ(view32.readDword(RootKey::LocalMachine, "Software\\Vantrel\\FromWow", "D"), 4660u);
  EXPECT_EQ(view32.readString(RootKey::LocalMachine, "Software\\Vantrel\\FromWow", ""), "dflt");
  Registry native(prefix_->path());
  // The native view finds the key only under Wow6432Node.
  EXPECT_FALSE(native.keyExists(RootKey::LocalMachine, "Software\\Vantrel\\FromWow"));
  EXPECT_TRUE(native.keyExists(RootKey::LocalMachine, "Software\\Wow6432Node\\Vantrel\\FromWow"));
}

// The system folder of a 32-bit program: a file our 32-bit view puts in C:\windows\system32 is
// what Wine's 32-bit cmd.exe finds there, and Wine's 64-bit one does not.
TEST_F(WinePeer, Wine32BitProgramsFindOurSystemFolderFiles) {
  SystemRoot root = SystemRoot::open(prefix_->path());
  ASSERT_TRUE(root.is64Bit());
  // The 32-bit view of the files, which sends the system folder to syswow64, as the check below
  // shows.
  FileSystem files(root, FileSystemView::Bits32);
  {
    File f = files.create(root.systemDir() + "\\vtprobe.txt");
    ASSERT_TRUE(f.isOpen());
    // Twelve bytes, the length of "from the kit"; the block closes the file before Wine reads it.
    ASSERT_EQ(f.write("from the kit", 12), 12u);
  }
  EXPECT_TRUE(std::filesystem::exists(prefix_->path() / "drive_c/windows/syswow64/vtprobe.txt"));
  std::string out;
  // The 32-bit cmd.exe sees syswow64 as system32, so type finds the file.
  ASSERT_TRUE(
      wine({"C:\\windows\\syswow64\\cmd.exe", "/c", "type", "C:\\windows\\system32\\vtprobe.txt"}, &out));
  EXPECT_NE(out.find("from the kit"), std::string::npos) << out;
  // The 64-bit cmd.exe, run through sysnative, sees the real system32, where the file is not.
  EXPECT_FALSE(
      wine({"C:\\windows\\sysnative\\cmd.exe", "/c", "type", "C:\\windows\\system32\\vtprobe.txt"}, &out))
      << out;
  ASSERT_TRUE(server("-w"));
}

// A running wineserver holds the registry in memory and writes it over the hives when it ends:
// a save waits for it, refuses while it stays, and goes through once it has gone.
TEST_F(WinePeer, SaveWaitsForARunningWineserverAndRefusesWhileItStays) {
  using namespace std::chrono_literals;
  ASSERT_TRUE(server("-p"));  // stays until killed
  // The server takes its lock a moment after the command returns.
  for (int i = 0; i < 100 && !runningWineServer(prefix_->path()); ++i) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(runningWineServer(prefix_->path())) << "the running server was not found";
  // The hive as the running server left it, to show that the refused save does not touch it.
  const std::string before = readFile(prefix_->path() / "system.reg");
  // A save waits 500 ms for the server before refusing.
  Registry reg(prefix_->path(), RegistryOptions{.wineServerPatience = 500ms});
  ASSERT_TRUE(reg.writeString(RootKey::LocalMachine, "Software\\Vantrel\\WhileRunning", "v", "kept"));
  // Refused while the server runs; the written value stays in reg for the save below.
  testing::ExpectSaveRefused(reg, prefix_->path());
  EXPECT_EQ(readFile(prefix_->path() / "system.reg"), before);
  ASSERT_TRUE(server("-k"));
  // Up to 30 s for the killed server to be gone.
  ASSERT_TRUE(waitForWineServerEnd(prefix_->path(), 30s));
  // With no server left, the save goes through and writes the value kept in memory.
  reg.save();
  std::string out;
  ASSERT_TRUE(wine({"reg", "query", "HKLM\\Software\\Vantrel\\WhileRunning", "/v", "v", "/reg:64"}, &out));
  EXPECT_NE(out.find("kept"), std::string::npos) << out;
  // The query started a server; waiting for it to end writes the hives again, and a fresh Registry
  // must still read the value.
  ASSERT_TRUE(server("-w"));
  EXPECT_EQ(
      Registry(prefix_->path()).readString(RootKey::LocalMachine, "Software\\Vantrel\\WhileRunning", "v"),
      "kept");
}

}  // namespace
}  // namespace platform
