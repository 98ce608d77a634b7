// Wine as the peer of a root: a fresh kit root is accepted by Wine and booted without losing what
// the kit wrote, values cross between the kit and Wine's reg.exe both ways, and a prefix made by
// wineboot reports the version and shell folders its own registry holds.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <set>

#include "platform/system/registry_facts.h"
#include "platform/system/system.h"
#include "platform/text/utf16.h"
#include "tools/testing/files.h"
#include "tools/testing/registry_snapshot.h"
#include "tools/testing/wine_prefix.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using kittest::ProcessResult;
using kittest::WinePrefix;

const std::string kShellFolders = std::string(kExplorerKey) + "\\Shell Folders";

// The values `wine reg query KEY` lists: name -> data, for lines "    NAME    REG_xx    DATA".
std::map<std::string, std::string> queriedValues(const std::string& out) {
  std::map<std::string, std::string> values;
  std::size_t pos = 0;
  while (pos < out.size()) {
    std::size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.starts_with("    ")) continue;
    std::size_t type = line.find("    REG_", 4);
    if (type == std::string::npos) continue;
    std::size_t data = line.find("    ", type + 4);
    values[line.substr(4, type - 4)] = data == std::string::npos ? "" : line.substr(data + 4);
  }
  return values;
}

std::string hkey(RootKey root, const std::string& path) {
  return std::string(rootName(root)) + "\\" + path;
}

class WineRoot : public ::testing::Test {
 protected:
  struct Shared {
    std::string missing;
    fs::path dir;
    std::unique_ptr<WinePrefix> kitRoot, winePrefix;
    std::map<std::string, std::string> kitValuesBefore;
    std::vector<ShellFolder> kitFolders;
    ProcessResult firstQuery, firstQuery32, boot, prefixBoot;
  };
  static Shared* s_;

  static void SetUpTestSuite() {
    s_ = new Shared;
    s_->missing = WinePrefix::missing();
    if (!s_->missing.empty()) return;
    std::string tmpl = (fs::temp_directory_path() / "kit-wineroot-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return;
    s_->dir = tmpl;
    // A fresh root of the kit, as `setup` or `kitroot create` makes it: first a query (which
    // Wine refuses on a root it does not accept), then Wine's own start on it.
    {
      auto system = System::create(s_->dir / "kit");
      s_->kitValuesBefore = kittest::registryValues(system->registry());
      s_->kitFolders = system->root().userShellFolders();
      for (const auto& f : system->root().commonShellFolders()) s_->kitFolders.push_back(f);
    }
    s_->kitRoot = std::make_unique<WinePrefix>(s_->dir / "kit", s_->dir / "kit-scratch");
    const std::string ntKey = hkey(RootKey::LocalMachine, std::string(kNtCurrentVersionKey));
    s_->firstQuery = s_->kitRoot->wine({"wine", "reg", "query", ntKey, "/v", "CurrentBuild", "/reg:64"});
    s_->firstQuery32 = s_->kitRoot->wine({"wine", "reg", "query", ntKey, "/v", "CurrentBuild", "/reg:32"});
    s_->boot = s_->kitRoot->wine({"wineboot"});
    // A prefix as Wine makes it.
    s_->winePrefix = std::make_unique<WinePrefix>(s_->dir / "prefix", s_->dir / "prefix-scratch");
    s_->prefixBoot = s_->winePrefix->wine({"wineboot", "-i"});
  }
  static void TearDownTestSuite() {
    s_->kitRoot.reset();
    s_->winePrefix.reset();
    if (!s_->dir.empty()) fs::remove_all(s_->dir);
    delete s_;
    s_ = nullptr;
  }
  void SetUp() override {
    if (!s_->missing.empty()) GTEST_SKIP() << s_->missing;
    ASSERT_FALSE(s_->dir.empty());
  }

  // What Wine's registry says a shell folder is, through reg.exe, as 64-bit programs or as 32-bit
  // ones see it ("/reg:64", "/reg:32": Debian's `wine` runs the 32-bit reg.exe unless told).
  static std::map<std::string, std::string> wineShellFolders(WinePrefix& prefix, RootKey root,
                                                             const char* view) {
    ProcessResult r = prefix.wine({"wine", "reg", "query", hkey(root, kShellFolders), view});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return queriedValues(r.out);
  }
};
WineRoot::Shared* WineRoot::s_ = nullptr;

TEST_F(WineRoot, AFreshKitRootIsAcceptedAndBootingItKeepsWhatTheKitWrote) {
  EXPECT_EQ(s_->firstQuery.exitCode, 0) << s_->firstQuery.out << s_->firstQuery.err;
  EXPECT_EQ(queriedValues(s_->firstQuery.out)["CurrentBuild"], "19045") << s_->firstQuery.out;
  EXPECT_EQ(s_->firstQuery32.exitCode, 0) << s_->firstQuery32.err;
  EXPECT_EQ(queriedValues(s_->firstQuery32.out)["CurrentBuild"], "19045")
      << "32-bit programs see the same version";
  EXPECT_EQ(s_->boot.exitCode, 0) << s_->boot.err;

  // Wine adds its own keys; every value the kit wrote is still there as it was.
  auto system = System::open(s_->kitRoot->path());
  const auto after = kittest::registryValues(system->registry());
  for (const auto& [name, value] : s_->kitValuesBefore) {
    auto it = after.find(name);
    if (it == after.end())
      ADD_FAILURE() << "Wine removed " << name;
    else
      EXPECT_EQ(it->second, value) << "Wine changed " << name;
  }
  EXPECT_EQ(system->root().version(), (WindowsVersion{WindowsPlatform::NT, 10, 0, 19045}));

  // One profile, the kit's; and the kit's idea of every shell folder is Wine's registry's.
  std::set<std::string> profiles;
  for (const auto& e : fs::directory_iterator(s_->kitRoot->path() / "drive_c" / "users"))
    profiles.insert(e.path().filename().string());
  EXPECT_EQ(profiles, (std::set<std::string>{"Public", system->root().userName()}));
  for (const char* view : {"/reg:64", "/reg:32"}) {
    auto wineUser = wineShellFolders(*s_->kitRoot, RootKey::CurrentUser, view);
    auto wineCommon = wineShellFolders(*s_->kitRoot, RootKey::LocalMachine, view);
    for (const ShellFolder& f : s_->kitFolders) {
      SCOPED_TRACE(f.name + " " + view);
      const auto& wine = f.name.starts_with("Common") ? wineCommon : wineUser;
      auto it = wine.find(f.name);
      ASSERT_NE(it, wine.end()) << "Wine has no such shell folder";
      EXPECT_EQ(it->second, f.path);
      EXPECT_EQ(system->root().shellFolder(f.name), f.path);
    }
  }
}

TEST_F(WineRoot, ValuesCrossBetweenTheKitAndWineBothWays) {
  const std::string key = "Software\\Vantrel\\Cross";
  const std::string text = "say \"hi\" C:\\Program Files\\Caf\xe9\\ \x80 5";  // code page 1252
  {
    auto system = System::open(s_->kitRoot->path());
    Registry& reg = system->registry();
    ASSERT_TRUE(reg.writeString(RootKey::LocalMachine, key, "Text", text));
    ASSERT_TRUE(reg.writeString(RootKey::LocalMachine, key, "", "the default \\ value"));
    ASSERT_TRUE(reg.writeDword(RootKey::LocalMachine, key, "Count", 0x8000001f));
    ASSERT_TRUE(reg.writeString(RootKey::CurrentUser, key, "User", text));
    reg.save();
  }
  // reg.exe prints in the console's code page; its export is UTF-16 and shows the text exactly.
  ProcessResult count =
      s_->kitRoot->wine({"wine", "reg", "query", hkey(RootKey::LocalMachine, key), "/v", "Count", "/reg:64"});
  ASSERT_EQ(count.exitCode, 0) << count.err;
  EXPECT_EQ(queriedValues(count.out)["Count"], "0x8000001f") << count.out;
  ProcessResult def =
      s_->kitRoot->wine({"wine", "reg", "query", hkey(RootKey::LocalMachine, key), "/ve", "/reg:64"});
  ASSERT_EQ(def.exitCode, 0) << def.err;
  EXPECT_EQ(queriedValues(def.out)["(Default)"], "the default \\ value") << def.out;
  for (RootKey root : {RootKey::LocalMachine, RootKey::CurrentUser}) {
    // Into drive C: (a root of the kit has no Z: to the host), removed again after reading.
    const fs::path file = s_->kitRoot->path() / "drive_c" / "cross.reg";
    ProcessResult r =
        s_->kitRoot->wine({"wine", "reg", "export", hkey(root, key), "C:\\cross.reg", "/y", "/reg:64"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::string bytes = kittest::readFile(file);
    fs::remove(file);
    ASSERT_TRUE(bytes.starts_with("\xff\xfe")) << "not UTF-16";
    const std::string exported = utf16::toAnsi(utf16::fromLeBytes(bytes.substr(2)));
    const std::string escaped = "say \\\"hi\\\" C:\\\\Program Files\\\\Caf\xe9\\\\ \x80 5";
    const std::string name = root == RootKey::LocalMachine ? "Text" : "User";
    EXPECT_NE(exported.find("\"" + name + "\"=\"" + escaped + "\""), std::string::npos) << exported;
  }

  // And the other way: what reg.exe adds, the kit reads once the server has written the hives.
  const std::string hk = hkey(RootKey::LocalMachine, "Software\\FromWine");
  const std::string utf8Text = "say \"hi\" C:\\Program Files\\Caf\xc3\xa9\\ \xe2\x82\xac 5";
  for (const std::vector<std::string>& add : {std::vector<std::string>{"/v", "Text", "/d", utf8Text},
                                              {"/v", "Count", "/t", "REG_DWORD", "/d", "4660"},
                                              {"/ve", "/d", "wine's default"}}) {
    std::vector<std::string> cmd{"wine", "reg", "add", hk};
    cmd.insert(cmd.end(), add.begin(), add.end());
    cmd.push_back("/f");
    cmd.push_back("/reg:64");
    ProcessResult r = s_->kitRoot->wine(cmd);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  auto system = System::open(s_->kitRoot->path());
  EXPECT_EQ(system->registry().readString(RootKey::LocalMachine, "Software\\FromWine", "Text"), text);
  EXPECT_EQ(system->registry().readDword(RootKey::LocalMachine, "Software\\FromWine", "count"), 4660u);
  EXPECT_EQ(system->registry().readString(RootKey::LocalMachine, "Software\\FromWine", ""), "wine's default");
}

TEST_F(WineRoot, AWinebootPrefixReportsWhatItsRegistrySays) {
  ASSERT_EQ(s_->prefixBoot.exitCode, 0) << s_->prefixBoot.err;
  WinePrefix& prefix = *s_->winePrefix;
  ProcessResult r = prefix.wine(
      {"wine", "reg", "query", hkey(RootKey::LocalMachine, std::string(kNtCurrentVersionKey)), "/reg:64"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto nt = queriedValues(r.out);
  const std::string wineVersion = nt["CurrentVersion"] + "." + nt["CurrentBuild"];

  auto system = System::open(prefix.path());
  const SystemRoot& root = system->root();
  const WindowsVersion& v = root.version();
  EXPECT_TRUE(v.isNt());
  EXPECT_EQ(std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.build),
            wineVersion);
  EXPECT_EQ(wineVersion, "6.1.7601") << "Wine 8's default; another Wine may say otherwise";
  EXPECT_TRUE(root.is64Bit());
  EXPECT_FALSE(fs::exists(prefix.path() / ".kit")) << "opening a prefix leaves no settings of the kit in it";

  // Every shell folder Wine's registry names is the kit's, and the profile is Wine's.
  auto wineUser = wineShellFolders(prefix, RootKey::CurrentUser, "/reg:64");
  auto wineCommon = wineShellFolders(prefix, RootKey::LocalMachine, "/reg:64");
  ASSERT_FALSE(wineUser.empty());
  for (const auto* wine : {&wineUser, &wineCommon}) {
    for (const auto& [name, path] : *wine) EXPECT_EQ(root.shellFolder(name), path) << name;
  }
  EXPECT_EQ(root.userProfileDir(), wineUser["Desktop"].substr(0, wineUser["Desktop"].rfind('\\')));
  EXPECT_TRUE(fs::is_directory(prefix.path() / "drive_c" / "users" / root.userName()));
}

}  // namespace
}  // namespace platform
