// The 32-bit view of a 64-bit machine's registry: where each path lands, and a Registry made for
// a 32-bit program on 64-bit and 32-bit roots.
#include "platform/registry/registry_view.h"

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/text/utf16.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

namespace platform {
namespace {

using kittest::readFile;
using kittest::TempDir;
using kittest::writeFile;

// Splits a backslash-separated path into its key names, widening each with fromAnsi:
// "Software\Classes" gives {Software, Classes}, and an empty string gives an empty Path because
// the loop never runs.
regview::Path split(std::string_view path) {
  regview::Path out;
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    out.push_back(utf16::fromAnsi(path.substr(pos, end - pos)));
    // Steps over the backslash; after the last name end equals size, so pos passes size and the
    // loop stops, and a trailing backslash adds no empty name.
    pos = end + 1;
  }
  return out;
}

// Puts a single backslash before every name once out holds text, reversing split for paths with no
// empty names; an empty Path gives "", which the last row of the table needs.
std::string join(const regview::Path& path) {
  std::string out;
  for (const auto& c : path) out += (out.empty() ? "" : "\\") + utf16::toAnsi(c);
  return out;
}

// Each 32-bit path must come out of redirectMachinePath as the 64-bit one. Wow6432Node goes in
// right after the first name, which keeps its own case ("SOFTWARE" becomes
// "SOFTWARE\Wow6432Node"). A path already under Wow6432Node, in any case, is left alone. A shared
// key takes its 64-bit spelling from the table while the first name keeps its own, as the
// lower-case fonts row shows.
TEST(RegistryView, PathsOfA32BitProgram) {
  struct Case {
    const char* path32;
    const char* path64;
  } cases[] = {
      {"Software\\Vantrel\\Demo", "Software\\Wow6432Node\\Vantrel\\Demo"},
      {"SOFTWARE", "SOFTWARE\\Wow6432Node"},
      {"Software\\Wow6432Node\\Vantrel", "Software\\Wow6432Node\\Vantrel"},
      {"Software\\wow6432node", "Software\\wow6432node"},
      // Shared keys stay, matched by whole names and without regard to case; their parents move.
      {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\demo.exe",
       "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\demo.exe"},
      {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths",
       "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths"},
      {"Software\\Microsoft\\Windows\\CurrentVersion\\App PathsX",
       "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App PathsX"},
      {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo",
       "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo"},
      {"software\\microsoft\\windows nt\\currentversion\\fonts",
       "software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"},
      {"Software\\Policies\\Vantrel", "Software\\Policies\\Vantrel"},
      {"Software\\Microsoft\\Windows\\CurrentVersion\\Time Zones\\UTC",
       "Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\UTC"},
      // Classes: shared but for the keys Windows keeps apart.
      {"Software\\Classes", "Software\\Classes"},
      {"Software\\Classes\\.vtu", "Software\\Classes\\.vtu"},
      {"Software\\Classes\\AppID\\{1}", "Software\\Classes\\AppID\\{1}"},
      {"Software\\Classes\\CLSID\\{1}\\InprocServer32",
       "Software\\Classes\\Wow6432Node\\CLSID\\{1}\\InprocServer32"},
      {"Software\\Classes\\interface\\{1}", "Software\\Classes\\Wow6432Node\\interface\\{1}"},
      {"Software\\Classes\\Media Type\\x", "Software\\Classes\\Wow6432Node\\Media Type\\x"},
      {"Software\\Classes\\Wow6432Node\\CLSID", "Software\\Classes\\Wow6432Node\\CLSID"},
      // Classes keys the hive keeps apart of its own.
      {"Software\\Classes\\Separate\\x", "Software\\Classes\\Wow6432Node\\Separate\\x"},
      // Nothing outside Software moves.
      {"System\\CurrentControlSet\\Services", "System\\CurrentControlSet\\Services"},
      {"", ""},
  };
  // The hive predicate answers true only for Classes\Wow6432Node\Separate, telling
  // redirectMachinePath that the hive holds a key of its own there, so Classes\Separate\x is
  // redirected.
  auto own = [](const regview::Path& p) { return join(p) == "Software\\Classes\\Wow6432Node\\Separate"; };
  for (const Case& c : cases) {
    // Streams the input path into any failure message, so a failing row names itself.
    EXPECT_EQ(join(regview::redirectMachinePath(split(c.path32), own)), c.path64) << c.path32;
  }
}

// Each entry of sharedKeys is taken relative to Software and given a Child name, passed with a
// nullptr predicate. The child must land under the entry's 64-bit path, which can differ from its
// 32-bit one, as the Time Zones row above shows.
TEST(RegistryView, EverySharedKeyIsSharedWithItsChildren) {
  for (const auto& k : regview::sharedKeys()) {
    const std::string p32 = "Software\\" + utf16::toAnsi(k.path32) + "\\Child";
    const std::string p64 = "Software\\" + utf16::toAnsi(k.path64) + "\\Child";
    EXPECT_EQ(join(regview::redirectMachinePath(split(p32), nullptr)), p64);
  }
}

// Bare hive headers with no keys that differ only in the #arch line; the tests below write one as
// system.reg to give a 64-bit or a 32-bit root.
constexpr const char* kWin64Machine =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
constexpr const char* kWin32Machine =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n";

TEST(RegistryView, A32BitProgramOnA64BitRootWritesAndReadsItsOwnView) {
  TempDir root;
  writeFile(root / "system.reg", kWin64Machine);
  {
    // A 32-bit program's Registry on a 64-bit root: its HKLM Software writes land under
    // Wow6432Node unless the key is shared.
    Registry reg(root.path(), RegistryOptions{.view = RegistryView::Bits32});
    ASSERT_TRUE(reg.writeString(RootKey::LocalMachine, "Software\\Vantrel\\Demo", "Path", "C:\\Demo"));
    ASSERT_TRUE(reg.writeDword(RootKey::LocalMachine, "Software\\Vantrel\\Demo", "", 7));
    ASSERT_TRUE(reg.writeString(RootKey::LocalMachine,
                                "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\demo.exe", "",
                                "C:\\Demo\\demo.exe"));
    // HKCR writes go to the machine's Classes: .vtu is shared and keeps its path, while CLSID is
    // kept apart and lands under Classes\Wow6432Node, as the native reads below check.
    ASSERT_TRUE(reg.writeString(RootKey::ClassesRoot, ".vtu", "", "vtufile"));
    ASSERT_TRUE(reg.writeString(RootKey::ClassesRoot, "CLSID\\{1}", "", "demo"));
    // HKCU keys, its Classes included, are not redirected here; the native view reads both at the
    // same paths.
    ASSERT_TRUE(reg.writeString(RootKey::CurrentUser, "Software\\Classes\\CLSID\\{2}", "", "user"));
    ASSERT_TRUE(reg.writeString(RootKey::CurrentUser, "Software\\Vantrel", "User", "me"));
    reg.save();
    EXPECT_EQ(reg.readString(RootKey::LocalMachine, "Software\\Vantrel\\Demo", "Path"), "C:\\Demo");
    // In this view Software lists only Vantrel; the shared App Paths key and Classes, both written
    // under the native Software, are not listed.
    EXPECT_EQ(reg.subkeyNames(RootKey::LocalMachine, "Software"), std::vector<std::string>{"Vantrel"});
  }
  Registry native(root.path());
  EXPECT_FALSE(native.keyExists(RootKey::LocalMachine, "Software\\Vantrel"));
  EXPECT_EQ(native.readString(RootKey::LocalMachine, "Software\\Wow6432Node\\Vantrel\\Demo", "Path"),
            "C:\\Demo");
  EXPECT_EQ(native.readDword(RootKey::LocalMachine, "Software\\Wow6432Node\\Vantrel\\Demo", ""), 7u);
  EXPECT_EQ(native.readString(RootKey::LocalMachine,
                              "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\demo.exe", ""),
            "C:\\Demo\\demo.exe");
  EXPECT_EQ(native.readString(RootKey::ClassesRoot, ".vtu", ""), "vtufile");
  EXPECT_FALSE(native.keyExists(RootKey::ClassesRoot, "CLSID\\{1}"));
  EXPECT_EQ(native.readString(RootKey::ClassesRoot, "Wow6432Node\\CLSID\\{1}", ""), "demo");
  EXPECT_EQ(native.readString(RootKey::CurrentUser, "Software\\Classes\\CLSID\\{2}", ""), "user");
  EXPECT_EQ(native.readString(RootKey::CurrentUser, "Software\\Vantrel", "User"), "me");

  // Deleting in the 32-bit view removes the 32-bit key only.
  ASSERT_TRUE(native.writeString(RootKey::LocalMachine, "Software\\Vantrel\\Demo", "Path", "64"));
  native.save();
  Registry again(root.path(), RegistryOptions{.view = RegistryView::Bits32});
  // Removes Software\Wow6432Node\Vantrel with its Demo child, while the native Software\Vantrel
  // written just before still reads "64".
  EXPECT_TRUE(again.deleteKey(RootKey::LocalMachine, "Software\\Vantrel"));
  again.save();
  Registry after(root.path());
  EXPECT_FALSE(after.keyExists(RootKey::LocalMachine, "Software\\Wow6432Node\\Vantrel"));
  EXPECT_EQ(after.readString(RootKey::LocalMachine, "Software\\Vantrel\\Demo", "Path"), "64");
}

TEST(RegistryView, A32BitRootHasOneView) {
  // A win32 system.reg, and a root without one made as a 32-bit machine.
  for (const char* machine : {kWin32Machine, static_cast<const char*>(nullptr)}) {
    TempDir root;
    // The nullptr pass writes no system.reg, so the hive is made new with the arch given by
    // newHiveArch.
    if (machine) writeFile(root / "system.reg", machine);
    {
      // On a 32-bit root the 32-bit view is the only view, so writes keep their paths.
      Registry reg(root.path(),
                   RegistryOptions{.newHiveArch = HiveArch::Win32, .view = RegistryView::Bits32});
      ASSERT_TRUE(reg.writeString(RootKey::LocalMachine, "Software\\Vantrel\\Demo", "Path", "C:\\Demo"));
      ASSERT_TRUE(reg.writeString(RootKey::ClassesRoot, "CLSID\\{1}", "", "demo"));
      reg.save();
    }
    Registry native(root.path());
    EXPECT_EQ(native.readString(RootKey::LocalMachine, "Software\\Vantrel\\Demo", "Path"), "C:\\Demo");
    EXPECT_EQ(native.readString(RootKey::ClassesRoot, "CLSID\\{1}", ""), "demo");
    // Neither the HKLM nor the HKCR write put a Wow6432Node key anywhere in the saved file.
    EXPECT_EQ(readFile(root / "system.reg").find("Wow6432Node"), std::string::npos);
  }
}

TEST(RegistryView, ClassesKeysWithA32BitCopyOfTheirOwnAreRedirected) {
  // Wine keeps Classes\Wow6432Node\AppId as a link to the shared key; a key of its own there is
  // the 32-bit one.
  TempDir root;
  // A 64-bit hive with two keys under Classes\Wow6432Node: Separate, a plain key with a Mark
  // value, and AppId, marked as a link.
  writeFile(root / "system.reg",
            std::string(kWin64Machine) +
                "[Software\\\\Classes\\\\Wow6432Node\\\\Separate] 1600000000\n"
                "\"Mark\"=\"32\"\n\n"
                "[Software\\\\Classes\\\\Wow6432Node\\\\AppId] 1600000000\n"
                "#link\n"
                "\"SymbolicLinkValue\"=hex(6):5c,00,52,00,45,00,47,00,49,00,53,00,54,00,52,00,59,00,5c,"
                "00,4d,00,61,00,63,00,68,00,69,00,6e,00,65,00,5c,00,53,00,6f,00,66,00,74,00,77,00,61,"
                "00,72,00,65,00,5c,00,43,00,6c,00,61,00,73,00,73,00,65,00,73,00,5c,00,41,00,70,00,70,"
                "00,49,00,64,00\n\n");
  {
    Registry reg(root.path(), RegistryOptions{.view = RegistryView::Bits32});
    // Classes\Separate reads from the hive's 32-bit copy, since that key exists of its own.
    EXPECT_EQ(reg.readString(RootKey::ClassesRoot, "Separate", "Mark"), "32");
    // Under Wow6432Node, AppId is a link rather than a key of its own, so the write reaches the
    // shared Classes\AppId, where the native view finds it.
    ASSERT_TRUE(reg.writeString(RootKey::ClassesRoot, "AppId\\{3}", "", "shared"));
    reg.save();
  }
  Registry native(root.path());
  EXPECT_EQ(native.readString(RootKey::ClassesRoot, "AppId\\{3}", ""), "shared");
}

}  // namespace
}  // namespace platform
