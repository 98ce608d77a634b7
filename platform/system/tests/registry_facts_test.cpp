// The version, profile and shell folders a root reports come from its registry, read as a Windows
// program reads them; the template writes them so that the two ideas agree.
#include "platform/system/registry_facts.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/system/system.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// mkdtemp fills in the XXXXXX in place, which is why the writable tmpl.data() is passed. TearDown
// removes the whole folder after each test.
class RegistryFactsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kit-facts-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

const std::string kUserShellFolders = std::string(kExplorerKey) + "\\User Shell Folders";
const std::string kShellFolders = std::string(kExplorerKey) + "\\Shell Folders";

TEST_F(RegistryFactsTest, VersionAsWindowsProgramsSeeIt) {
  struct Value {
    const char* key;
    const char* name;
    std::optional<std::string> text;
    std::optional<std::uint32_t> dword = std::nullopt;
  };
  struct Case {
    const char* label;
    std::vector<Value> values;
    std::optional<WindowsVersion> expected;
  };
  // .data() works as a const char* here because these string_view constants view string literals,
  // which end in a NUL.
  const char* nt = kNtCurrentVersionKey.data();
  const char* win = kWindowsCurrentVersionKey.data();
  using P = WindowsPlatform;
  // Sample traces from the cases: "6.3" plus the DWORDs 10 and 0 gives 10.0, with 19045 taken from
  // CurrentBuildNumber since CurrentBuild is absent. A major DWORD without its minor is ignored,
  // so CurrentVersion "6.2" holds, with build 0 when no build value exists. "26oo" is passed over
  // for "2600". "4.00.950" reads as minor 0. "4.10" has no build, "99999.1" and "0.0" are out of
  // range, and each of these yields nothing.
  const Case cases[] = {
      {"what wineboot writes",
       {{nt, "CurrentVersion", "6.1"}, {nt, "CurrentBuild", "7601"}, {nt, "CurrentBuildNumber", "7601"}},
       WindowsVersion{P::NT, 6, 1, 7601}},
      {"the numbers beat CurrentVersion (Windows 10 keeps 6.3 there)",
       {{nt, "CurrentVersion", "6.3"},
        {nt, "CurrentMajorVersionNumber", std::nullopt, 10},
        {nt, "CurrentMinorVersionNumber", std::nullopt, 0},
        {nt, "CurrentBuildNumber", "19045"}},
       WindowsVersion{P::NT, 10, 0, 19045}},
      {"a major number without a minor one is not taken",
       {{nt, "CurrentVersion", "6.2"}, {nt, "CurrentMajorVersionNumber", std::nullopt, 10}},
       WindowsVersion{P::NT, 6, 2, 0}},
      {"numbers stored as text are no numbers",
       {{nt, "CurrentVersion", "6.1"},
        {nt, "CurrentMajorVersionNumber", "10"},
        {nt, "CurrentMinorVersionNumber", "0"}},
       WindowsVersion{P::NT, 6, 1, 0}},
      {"CurrentBuild before CurrentBuildNumber, a damaged one passed over",
       {{nt, "CurrentVersion", "5.1"}, {nt, "CurrentBuild", "26oo"}, {nt, "CurrentBuildNumber", "2600"}},
       WindowsVersion{P::NT, 5, 1, 2600}},
      {"NT 4",
       {{nt, "CurrentVersion", "4.0"}, {nt, "CurrentBuildNumber", "1381"}},
       WindowsVersion{P::NT, 4, 0, 1381}},
      {"Windows 98", {{win, "VersionNumber", "4.10.1998"}}, WindowsVersion{P::Windows9x, 4, 10, 1998}},
      {"Windows 95 as written by older tools",
       {{win, "VersionNumber", "4.00.950"}},
       WindowsVersion{P::Windows9x, 4, 0, 950}},
      {"NT wins over a stray 9x number",
       {{win, "VersionNumber", "4.10.1998"}, {nt, "CurrentVersion", "6.1"}},
       WindowsVersion{P::NT, 6, 1, 0}},
      {"nothing", {}, std::nullopt},
      {"garbage", {{nt, "CurrentVersion", "six"}, {win, "VersionNumber", "4.10"}}, std::nullopt},
      {"out of range",
       {{nt, "CurrentVersion", "99999.1"}, {win, "VersionNumber", "4.0.99999999"}},
       std::nullopt},
      {"zero major", {{nt, "CurrentVersion", "0.0"}}, std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets its own folder, numbered by n, so values from one case never reach the next.
    // Nothing is saved; reads see the in-memory writes.
    Registry reg(dir_ / std::to_string(n++));
    for (const Value& v : c.values) {
      if (v.dword)
        reg.writeDword(RootKey::LocalMachine, v.key, v.name, *v.dword);
      else
        reg.writeString(RootKey::LocalMachine, v.key, v.name, *v.text);
    }
    EXPECT_EQ(versionFromRegistry(reg), c.expected);
  }
}

// The root is created with user alice, so the expected paths follow from that name.
TEST_F(RegistryFactsTest, VariablesExpandAsExpandEnvironmentStrings) {
  RootTemplate tpl;
  tpl.userName = "alice";
  auto system = System::create(dir_ / "root", tpl);
  RootVariables vars(system->registry(), system->root());
  struct Case {
    const char* text;
    const char* expected;
  };
  // Names match in any case, and unknown names and lone "%" signs stay as written. In
  // "%%USERNAME%", the empty name between the first two signs is left alone, and the second "%"
  // opens USERNAME, giving "%alice". Likewise, in "a%b%USERNAME%" the closing "%" of the unknown
  // "b" opens the next name, giving "a%balice".
  const Case cases[] = {
      {"%USERPROFILE%\\Desktop", "C:\\users\\alice\\Desktop"},
      {"%userprofile%\\x", "C:\\users\\alice\\x"},
      {"%APPDATA%\\Microsoft", "C:\\users\\alice\\AppData\\Roaming\\Microsoft"},
      {"%ProgramData%|%ALLUSERSPROFILE%|%PUBLIC%", "C:\\ProgramData|C:\\ProgramData|C:\\users\\Public"},
      {"%SystemRoot%\\Fonts %windir% %SystemDrive%", "C:\\windows\\Fonts C:\\windows C:"},
      {"%NOSUCH%\\x", "%NOSUCH%\\x"},
      {"100%", "100%"},
      {"%%USERNAME%", "%alice"},
      {"a%b%USERNAME%", "a%balice"},
      {"%", "%"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(vars.expand(c.text), c.expected) << c.text;
}

// For each template, the folders are gathered while the created System lives. It is destroyed
// before open, so open reads only what create saved. Each folder must then agree between the root,
// "Shell Folders" and the host file system. Only the modern template keeps "User Shell Folders",
// as REG_EXPAND_SZ.
TEST_F(RegistryFactsTest, AFreshRootsRegistryAndItsOwnIdeaAgree) {
  struct Case {
    const char* label;
    RootTemplate tpl;
    bool userShellFolders;
  };
  Case cases[] = {{"modern", RootTemplate::modernNt(), true},
                  {"NT 4", RootTemplate::nt4(), false},
                  {"Windows 95", RootTemplate::windows95(), false}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.tpl.userName = "alice";
    const fs::path dir = dir_ / c.label;
    std::vector<ShellFolder> made;
    {
      auto system = System::create(dir, c.tpl);
      made = system->root().userShellFolders();
      auto common = system->root().commonShellFolders();
      made.insert(made.end(), common.begin(), common.end());
    }
    auto system = System::open(dir);
    EXPECT_EQ(system->root().version(), c.tpl.version);
    EXPECT_EQ(system->root().userName(), "alice");
    for (const ShellFolder& f : made) {
      SCOPED_TRACE(f.name);
      EXPECT_EQ(system->root().shellFolder(f.name), f.path);
      // Names starting with "Common" are all-users folders, kept under HKLM; all others are under
      // HKCU.
      const RootKey key = f.name.starts_with("Common") ? RootKey::LocalMachine : RootKey::CurrentUser;
      EXPECT_EQ(system->registry().readString(key, kShellFolders, f.name), f.path);
      auto raw = system->registry().readValue(key, kUserShellFolders, f.name);
      EXPECT_EQ(raw.has_value(), c.userShellFolders);
      if (raw) {
        EXPECT_EQ(raw->type, regtype::ExpandSz);
      }
      auto host = system->fs().toHost(f.path);
      ASSERT_TRUE(host);
      EXPECT_TRUE(fs::is_directory(*host)) << f.path;
    }
  }
}

// A RootTemplate with only a user name set gives this layout. Most "User Shell Folders" values go
// through %USERPROFILE%, %ProgramData% or %PUBLIC%, while Fonts is stored as a plain path.
TEST_F(RegistryFactsTest, TheModernTemplateHasWine8sLayout) {
  RootTemplate tpl;
  tpl.userName = "alice";
  auto system = System::create(dir_ / "root", tpl);
  const SystemRoot& root = system->root();
  struct Case {
    const char* name;
    const char* path;
    const char* value;  // in "User Shell Folders"
  };
  const Case cases[] = {
      {"Desktop", "C:\\users\\alice\\Desktop", "%USERPROFILE%\\Desktop"},
      {"Personal", "C:\\users\\alice\\Documents", "%USERPROFILE%\\Documents"},
      {"AppData", "C:\\users\\alice\\AppData\\Roaming", "%USERPROFILE%\\AppData\\Roaming"},
      {"Local AppData", "C:\\users\\alice\\AppData\\Local", "%USERPROFILE%\\AppData\\Local"},
      {"Programs", "C:\\users\\alice\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs",
       "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
      {"startup", "C:\\users\\alice\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp",
       "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
      {"Fonts", "C:\\windows\\Fonts", "C:\\windows\\Fonts"},
      {"Common Programs", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs",
       "%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs"},
      {"Common Desktop", "C:\\users\\Public\\Desktop", "%PUBLIC%\\Desktop"},
      {"Common AppData", "C:\\ProgramData", "%ProgramData%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(root.shellFolder(c.name), c.path);
    const RootKey key =
        std::string_view(c.name).starts_with("Common") ? RootKey::LocalMachine : RootKey::CurrentUser;
    EXPECT_EQ(system->registry().readString(key, kUserShellFolders, c.name), c.value);
  }
  // Wine takes USERPROFILE, PUBLIC and ProgramData from the profile list.
  auto sids = system->registry().subkeyNames(RootKey::Users, "");
  // A fresh root has exactly two subkeys under HKEY_USERS, and the profile entry is keyed by the
  // second.
  ASSERT_EQ(sids.size(), 2u);
  EXPECT_EQ(system->registry().readString(RootKey::LocalMachine,
                                          std::string(kProfileListKey) + "\\" + sids[1], "ProfileImagePath"),
            "C:\\users\\alice");
  EXPECT_EQ(system->registry().readString(RootKey::LocalMachine, kProfileListKey, "ProfilesDirectory"),
            "C:\\users");
  // The version values a Windows 10 keeps, numbers as numbers.
  for (auto [name, expected] :
       {std::pair{"CurrentMajorVersionNumber", 10u}, {"CurrentMinorVersionNumber", 0u}})
    EXPECT_EQ(system->registry().readDword(RootKey::LocalMachine, kNtCurrentVersionKey, name), expected)
        << name;
  for (const char* name : {"CurrentBuild", "CurrentBuildNumber"})
    EXPECT_EQ(system->registry().readString(RootKey::LocalMachine, kNtCurrentVersionKey, name), "19045")
        << name;
  EXPECT_EQ(system->registry().readString(RootKey::LocalMachine, kNtCurrentVersionKey, "CurrentVersion"),
            "10.0");
  // CSDVersion is written empty, so this checks only that the value exists.
  EXPECT_TRUE(system->registry().readString(RootKey::LocalMachine, kNtCurrentVersionKey, "CSDVersion"));
}

// After create, the hives are edited the way another tool might change a prefix. Each expectation
// then traces one rule of how readRegistryFacts picks values.
TEST_F(RegistryFactsTest, TheRegistryDecidesWhatTheRootReports) {
  RootTemplate tpl;
  tpl.userName = "alice";
  { System::create(dir_ / "root", tpl); }
  {
    // As a prefix another tool changed: an older Windows, a moved profile, a moved Programs
    // folder, and values a program cannot use.
    Registry reg(dir_ / "root");
    // With both DWORDs gone, the version falls back to CurrentVersion "6.1" plus CurrentBuild
    // "7601".
    reg.deleteValue(RootKey::LocalMachine, kNtCurrentVersionKey, "CurrentMajorVersionNumber");
    reg.deleteValue(RootKey::LocalMachine, kNtCurrentVersionKey, "CurrentMinorVersionNumber");
    reg.writeString(RootKey::LocalMachine, kNtCurrentVersionKey, "CurrentVersion", "6.1");
    reg.writeString(RootKey::LocalMachine, kNtCurrentVersionKey, "CurrentBuild", "7601");
    auto sid = reg.subkeyNames(RootKey::Users, "")[1];
    // Moving the profile to bob also changes the user name, taken from its last component, and
    // %USERPROFILE%.
    reg.writeString(RootKey::LocalMachine, std::string(kProfileListKey) + "\\" + sid, "ProfileImagePath",
                    "C:\\users\\bob");
    reg.writeValue(RootKey::CurrentUser, kUserShellFolders, "Programs",
                   RegistryValue::fromString("D:\\menu\\", regtype::ExpandSz));
    // Unexpandable in "User Shell Folders": "Shell Folders" is taken.
    reg.writeValue(RootKey::CurrentUser, kUserShellFolders, "Favorites",
                   RegistryValue::fromString("%NOSUCH%\\Favorites", regtype::ExpandSz));
    reg.writeString(RootKey::CurrentUser, kShellFolders, "Favorites", "C:\\fav");
    // Neither is a whole path: the layout's folder.
    reg.writeString(RootKey::CurrentUser, kUserShellFolders, "SendTo", "relative\\sendto");
    // "C:\" plus 300 characters makes 303, over the 259-character limit, so neither SendTo value
    // counts and the layout folder is used.
    reg.writeString(RootKey::CurrentUser, kShellFolders, "SendTo", "C:\\" + std::string(300, 'x'));
    // Only in the registry.
    reg.writeString(RootKey::CurrentUser, kShellFolders, "My Extra", "C:\\extra");
    reg.save();
  }
  auto system = System::open(dir_ / "root");
  const SystemRoot& root = system->root();
  EXPECT_EQ(root.version(), (WindowsVersion{WindowsPlatform::NT, 6, 1, 7601}));
  EXPECT_EQ(root.userProfileDir(), "C:\\users\\bob");
  EXPECT_EQ(root.userName(), "bob");
  // The trailing backslash of "D:\menu\" is dropped.
  EXPECT_EQ(root.shellFolder("Programs"), "D:\\menu");
  EXPECT_EQ(root.shellFolder("Desktop"), "C:\\users\\bob\\Desktop")
      << "%USERPROFILE% follows the profile list";
  EXPECT_EQ(root.shellFolder("Favorites"), "C:\\fav");
  EXPECT_EQ(root.shellFolder("SendTo"), "C:\\users\\bob\\AppData\\Roaming\\Microsoft\\Windows\\SendTo");
  // The lookup by name ignores case, and a folder found only in "Shell Folders" is still reported.
  EXPECT_EQ(root.shellFolder("my extra"), "C:\\extra");
  EXPECT_EQ(root.shellFolder("Common Programs"), "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
}

// With its NT key deleted, the NT 4 root still opens with the template's version rather than
// failing or reporting nothing.
TEST_F(RegistryFactsTest, RootsWithoutRegistryFactsKeepTheirOwnSettings) {
  // A root of the kit whose registry lost its version keys still opens with the version of its
  // .kit/system.ini; a 9x root with its registry reports 9x.
  { System::create(dir_ / "nt4", RootTemplate::nt4()); }
  {
    Registry reg(dir_ / "nt4");
    reg.deleteKey(RootKey::LocalMachine, kNtCurrentVersionKey);
    reg.save();
  }
  EXPECT_EQ(System::open(dir_ / "nt4")->root().version(), RootTemplate::nt4().version);
  { System::create(dir_ / "w95", RootTemplate::windows95()); }
  EXPECT_EQ(System::open(dir_ / "w95")->root().version(), RootTemplate::windows95().version);
}

// The three variables are saved first and restored at the end, since setenv changes them for the
// whole test process. HOME is left unchanged, so the last fallback is not exercised.
TEST_F(RegistryFactsTest, DefaultRootFollowsTheEnvironmentInOrder) {
  struct Case {
    const char* label;
    const char* apkitRoot;
    const char* winePrefix;
    const char* xdg;
    const char* expected;
  };
  const Case cases[] = {
      {"APKIT_ROOT first", "/r/kit", "/r/wine", "/r/xdg", "/r/kit"},
      {"then WINEPREFIX", nullptr, "/r/wine", "/r/xdg", "/r/wine"},
      {"empty values count as unset", "", "", "/r/xdg", "/r/xdg/apkit/root"},
      {"then the data home", nullptr, nullptr, "/r/xdg", "/r/xdg/apkit/root"},
  };
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved;
  for (const char* name : {"APKIT_ROOT", "WINEPREFIX", "XDG_DATA_HOME"}) {
    const char* v = std::getenv(name);
    saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
  }
  auto put = [](const char* name, const char* value) {
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  };
  for (const Case& c : cases) {
    put("APKIT_ROOT", c.apkitRoot);
    put("WINEPREFIX", c.winePrefix);
    put("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(System::defaultRootDir(), fs::path(c.expected)) << c.label;
  }
  for (const Saved& s : saved) put(s.name, s.value ? s.value->c_str() : nullptr);
}

}  // namespace
}  // namespace platform
