// Wine itself as the peer: a real prefix's hives load and save back unchanged, Wine's reg.exe
// reads what we write, and we read what it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/hive.h"
#include "platform/registry/reg_import.h"
#include "platform/registry/registry.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"
#include "tools/testing/wine_prefix.h"

namespace platform {
namespace {

using kittest::readFile;
using kittest::TempDir;
using kittest::writeFile;

class WinePeer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!kittest::WinePrefix::available()) return;
    prefix_ = new kittest::WinePrefix();
    ready_ = prefix_->boot();
  }
  static void TearDownTestSuite() {
    if (prefix_) {
      prefix_->server("-k");
      delete prefix_;
      prefix_ = nullptr;
    }
  }
  void SetUp() override {
    if (!kittest::WinePrefix::available()) GTEST_SKIP() << "wine is not installed";
    ASSERT_TRUE(ready_) << "wineboot failed";
  }

  static bool wine(const std::vector<std::string>& args, std::string* out = nullptr) {
    return prefix_->wine(args, out);
  }
  static bool server(const char* arg) { return prefix_->server(arg); }

  static kittest::WinePrefix* prefix_;
  static bool ready_;
};

kittest::WinePrefix* WinePeer::prefix_ = nullptr;
bool WinePeer::ready_ = false;

TEST_F(WinePeer, WineHivesLoadAndSaveBackByteForByte) {
  for (const char* file : {"system.reg", "user.reg", "userdef.reg"}) {
    SCOPED_TRACE(file);
    const std::string text = readFile(prefix_->path() / file);
    ASSERT_GT(text.size(), 100u);
    EXPECT_EQ(reghive::Hive::parse(text).serialize(), text);
  }
  Registry reg(prefix_->path());
  // Wine 8 keeps the user's SID in user.reg's base line; HKCU and HKU\<sid> are the same hive.
  auto users = reg.subkeyNames(RootKey::Users, "");
  ASSERT_EQ(users.size(), 2u);
  EXPECT_TRUE(reg.keyExists(RootKey::Users, users[1] + "\\Software"));
  EXPECT_TRUE(reg.keyExists(RootKey::ClassesRoot, ".INI"));
  EXPECT_TRUE(reg.keyExists(RootKey::CurrentConfig, "Software\\Fonts"));
}

TEST_F(WinePeer, WineReadsWhatWeWrite) {
  {
    Registry reg(prefix_->path());
    const char* k = "Software\\Vantrel\\Demo";
    ASSERT_TRUE(reg.writeString(RootKey::LocalMachine, k, "Path", "C:\\Program Files\\Caf\xe9 \x80"));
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
  ASSERT_TRUE(wine({"reg", "query", "HKLM\\Software\\Vantrel\\Demo", "/v", "Count"}, &out));
  EXPECT_NE(out.find("0x1f"), std::string::npos) << out;
  ASSERT_TRUE(wine({"reg", "query", "HKCR\\.vtu", "/ve"}, &out));
  EXPECT_NE(out.find("vtufile"), std::string::npos) << out;
  ASSERT_TRUE(wine({"reg", "query", "HKCC\\Software\\Vantrel", "/v", "cc"}, &out));
  ASSERT_TRUE(wine({"reg", "query", "HKCU\\Software\\Vantrel", "/v", "User"}, &out));
  EXPECT_NE(out.find("me"), std::string::npos) << out;

  // Wine's export of the key, imported again by us, gives back every value we wrote.
  TempDir other;
  const std::string exported = "Z:" + (prefix_->path() / "demo.reg").string();
  ASSERT_TRUE(wine({"reg", "export", "HKLM\\Software\\Vantrel\\Demo", exported, "/y"}));
  Registry fresh(other.path());
  RegImportResult r = importRegFile(fresh, prefix_->path() / "demo.reg");
  EXPECT_TRUE(r.recognised);
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
  Registry ours(prefix_->path());
  for (const auto& name : ours.valueNames(RootKey::LocalMachine, "Software\\Vantrel\\Demo")) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fresh.readValue(RootKey::LocalMachine, "Software\\Vantrel\\Demo", name),
              ours.readValue(RootKey::LocalMachine, "Software\\Vantrel\\Demo", name));
  }
  EXPECT_EQ(fresh.valueNames(RootKey::LocalMachine, "Software\\Vantrel\\Demo").size(), 6u);
  ASSERT_TRUE(server("-w"));
}

TEST_F(WinePeer, WeReadWhatWineWrites) {
  const std::string k = "HKLM\\Software\\FromWine";
  ASSERT_TRUE(wine({"reg", "add", k, "/v", "S", "/t", "REG_SZ", "/d", "hello", "/f"}));
  ASSERT_TRUE(wine({"reg", "add", k, "/v", "D", "/t", "REG_DWORD", "/d", "4660", "/f"}));
  ASSERT_TRUE(wine({"reg", "add", k, "/v", "E", "/t", "REG_EXPAND_SZ", "/d", "%SystemRoot%", "/f"}));
  ASSERT_TRUE(wine({"reg", "add", k, "/v", "M", "/t", "REG_MULTI_SZ", "/d", "a\\0b", "/f"}));
  ASSERT_TRUE(wine({"reg", "add", k, "/v", "B", "/t", "REG_BINARY", "/d", "0102ff", "/f"}));
  ASSERT_TRUE(wine({"reg", "add", "HKCU\\Software\\FromWine", "/ve", "/d", "user", "/f"}));
  ASSERT_TRUE(server("-w"));  // the server writes the hives when it ends
  Registry reg(prefix_->path());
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

}  // namespace
}  // namespace platform
