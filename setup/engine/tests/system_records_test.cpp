// The recording steps against a fresh root: registry values and entries with the values they
// replace, shared counts, self-registration, fonts, associations, text lines and INI entries, and
// what each writes into the uninstall log.
#include "setup/engine/system_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/shell/font_table.h"
#include "setup/engine/tests/records_fixture.h"

namespace setup {
namespace {

using platform::RegistryValue;
using platform::RootKey;
using testing::RecordsFixture;

// The recording-step tests share the records fixture as it is.
struct RegistryRecords : RecordsFixture {};

// Only "$" followed by one to eight hex digits, of either case, is taken; anything else, including
// a bare decimal, a sign, a space, nine digits or an empty text, throws invalid_argument with the
// text quoted in the message.
TEST(ParseRegistryInteger, HexadecimalAfterTheDollarSign) {
  struct Case {
    const char* text;
    std::uint32_t value;
  };
  const Case good[] = {{"$10", 16}, {"$0", 0}, {"$ff", 255}, {"$FFFFFFFF", 0xFFFFFFFFu}, {"$00000001", 1}};
  for (const Case& c : good) EXPECT_EQ(ParseRegistryInteger(c.text), c.value) << c.text;
  // Any bad text that comes back without throwing is reported as a failure.
  for (const char* bad : {"$", "$xyz", "$1g", "$123456789", "10", "$ 1", "$-1", ""}) {
    try {
      ParseRegistryInteger(bad);
      ADD_FAILURE() << bad << " was taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' is not a valid integer value");
    }
  }
}

// k selects the root (3 for HKCU, 4 for HKLM, 2 for HKCR); an entry without k is skipped entirely,
// and a code naming no root gives a message box and no key.
TEST_F(RegistryRecords, EntriesAreWrittenAndTheirOldValuesLogged) {
  begin({"[sysreg]", "total=7", "remove=1",
         // a number and a text of the same digits
         "k1=3", "p1=Software\\Demo", "b1=Count", "e1=$10", "k2=3", "p2=Software\\Demo", "b2=Text", "e2=10",
         // the default value of a new key, with a macro in the data
         "k3=4", "p3=\\Software\\Demo\\Paths", "b3=", "e3=%windows%\\demo",
         // k4 missing: no entry
         "p4=Software\\Skipped", "b4=x", "e4=y",
         // a value that was there before
         "k5=3", "p5=Software\\Demo", "b5=Old", "e5=new",
         // a code that names no root
         "k6=9", "p6=Software\\Bad", "b6=x", "e6=y",
         // the classes root
         "k7=2", "p7=.demo\\Shell", "b7=Max", "e7=$FFFFFFFF"});
  platform::Registry& reg = system->registry();
  // A value that exists before the stage, so that its old text must appear in the log.
  ASSERT_TRUE(reg.writeString(RootKey::CurrentUser, "Software\\Demo", "Old", "old value"));
  // The message expected for entry 6, whose code 9 names no root.
  ui.responder().expectMessage("Cannot create entry \"x\" in key \"Software\\Bad\"");

  const platform::Millis before = clock.now();
  WriteRegistryEntries(context, *log, stageUi);
  // The stage waits first; on the virtual clock the gap must be over 2000 ms.
  EXPECT_GT(clock.now() - before, 2000) << "the stage waits 2 seconds first";

  struct Value {
    RootKey root;
    const char* key;
    const char* name;
    RegistryValue value;
  };
  const std::string windows = context.state.windowsDir;
  const Value values[] = {
      {RootKey::CurrentUser, "Software\\Demo", "Count", RegistryValue::fromDword(16)},
      {RootKey::CurrentUser, "Software\\Demo", "Text", RegistryValue::fromString("10")},
      {RootKey::LocalMachine, "Software\\Demo\\Paths", "", RegistryValue::fromString(windows + "\\demo")},
      {RootKey::CurrentUser, "Software\\Demo", "Old", RegistryValue::fromString("new")},
      {RootKey::ClassesRoot, ".demo\\Shell", "Max", RegistryValue::fromDword(0xFFFFFFFFu)},
  };
  // p3's leading backslash does not reach the registry: the key is read without it.
  for (const Value& v : values)
    EXPECT_EQ(reg.readValue(v.root, v.key, v.name), v.value) << v.key << " " << v.name;
  EXPECT_FALSE(reg.keyExists(RootKey::CurrentUser, "Software\\Skipped"));
  EXPECT_FALSE(reg.keyExists(RootKey::LocalMachine, "Software\\Bad"));
  // One bar at 0 and one after each of the 7 entries, skipped and failing ones included, rounded
  // to the nearest percent: 100 * 1 / 7 = 14.3 gives 14, 100 * 2 / 7 = 28.6 gives 29.
  EXPECT_EQ(bars, (std::vector<int>{0, 14, 29, 43, 57, 71, 86, 100}));
  EXPECT_EQ(labels, std::vector<std::string>{"m62"});

  // The log keeps k, p and b of each entry that had a k, including the failed entry 6; an e line
  // appears only for entry 5, holding the value it replaced, and p3 keeps its leading backslash.
  EXPECT_EQ(Section(finish(), "sysreg"),
            "[sysreg]\r\nremove=1\r\ntotal=7\r\n"
            "k1=3\r\np1=Software\\Demo\r\nb1=Count\r\n"
            "k2=3\r\np2=Software\\Demo\r\nb2=Text\r\n"
            "k3=4\r\np3=\\Software\\Demo\\Paths\r\nb3=\r\n"
            "k5=3\r\np5=Software\\Demo\r\nb5=Old\r\ne5=old value\r\n"
            "k6=9\r\np6=Software\\Bad\r\nb6=x\r\n"
            "k7=2\r\np7=.demo\\Shell\r\nb7=Max\r\n\r\n");
}

// Entry 1 is written before entry 2's number fails, so the stage stops with the first value kept;
// with logging off nothing reaches the log.
TEST_F(RegistryRecords, BadNumberEndsTheStageAndNothingIsLoggedWithoutLogging) {
  begin({"[sysreg]", "total=2", "k1=3", "p1=Software\\Demo", "b1=A", "e1=plain", "k2=3", "p2=Software\\Demo",
         "b2=B", "e2=$nope"},
        false);
  EXPECT_THROW(WriteRegistryEntries(context, *log, stageUi), std::invalid_argument);
  EXPECT_EQ(system->registry().readString(RootKey::CurrentUser, "Software\\Demo", "A"), "plain");
  EXPECT_FALSE(system->registry().readValue(RootKey::CurrentUser, "Software\\Demo", "B"));
  EXPECT_EQ(finish(), "");
}

// A path new to SharedDLLs starts at 1, and one already there with 2 rises to 3; both are listed
// in the log's SharedDLLs section.
TEST_F(RegistryRecords, SharedCountsRiseAcrossInstallations) {
  const std::string a = "C:\\Demo\\shared.dll", b = "C:\\windows\\system32\\common.dll";
  platform::Registry& reg = system->registry();
  ASSERT_TRUE(reg.writeDword(RootKey::LocalMachine, std::string(kSharedDllsKey), b, 2));
  begin({"[software]", "name=Demo"});
  RaiseSharedCount(context, *log, a);
  RaiseSharedCount(context, *log, b);
  EXPECT_EQ(reg.readDword(RootKey::LocalMachine, kSharedDllsKey, a), 1u);
  EXPECT_EQ(reg.readDword(RootKey::LocalMachine, kSharedDllsKey, b), 3u);
  EXPECT_EQ(Section(finish(), "SharedDLLs"), "[SharedDLLs]\r\ntotal=2\r\n1=" + a + "\r\n2=" + b + "\r\n\r\n");

  // The second installation into the same folder: the counts go on, the log is updated in place.
  log = std::make_unique<UninstallLog>(context);
  log->open();
  RaiseSharedCount(context, *log, a);
  EXPECT_EQ(reg.readDword(RootKey::LocalMachine, kSharedDllsKey, a), 2u);
  EXPECT_EQ(Section(finish(), "SharedDLLs"), "[SharedDLLs]\r\ntotal=1\r\n1=" + a + "\r\n2=" + b + "\r\n\r\n");
}

// ok.dll registers; ver32.dll is a Windows image and noentry.dll has no entry point, so both give
// the same message with the path after a carriage return and return false.
TEST_F(RegistryRecords, SelfRegistrationOfHostLibrariesAndWindowsImages) {
  begin({"[software]", "name=Demo"});
  const std::filesystem::path demo = host("C:\\Demo");
  std::filesystem::copy_file(KIT_REGISTER_OK, demo / "ok.dll");
  std::filesystem::copy_file(KIT_REGISTER_MISSING, demo / "noentry.dll");
  std::filesystem::copy_file(std::filesystem::path(KIT_SOURCE_DIR) / "platform/fs/tests/data/ver32.dll",
                             demo / "ver32.dll");
  EXPECT_TRUE(RegisterSelf(context, stageUi, "C:\\Demo\\ok.dll"));
  ui.responder().expectMessage("DllRegisterServer: Unable to register server\rC:\\Demo\\ver32.dll");
  EXPECT_FALSE(RegisterSelf(context, stageUi, "C:\\Demo\\ver32.dll"));
  ui.responder().expectMessage("DllRegisterServer: Unable to register server\rC:\\Demo\\noentry.dll");
  EXPECT_FALSE(RegisterSelf(context, stageUi, "C:\\Demo\\noentry.dll"));
  // Exactly the two expected message boxes were shown, none for ok.dll.
  EXPECT_EQ(boxTexts().size(), 2u);
}

// Without a font table the call does nothing; with one, the font joins the table and one
// font-change broadcast goes out.
TEST_F(RegistryRecords, FontsJoinTheTable) {
  begin({"[software]", "name=Demo"});
  const std::string font = context.state.fontsDir + "\\demo.ttf";
  writeWin(font, "font bytes");
  RegisterFont(context, font);  // no table: nothing to record, nothing breaks
  platform::FontTable table;
  context.setFonts(&table);
  RegisterFont(context, font);
  EXPECT_EQ(table.fonts(), std::vector<std::string>{font});
  EXPECT_EQ(table.fontChangeBroadcasts(), 1);
}

// An extension with an existing type gets a new "autofile" type, and the old type's name and icon
// are logged as ob and oc; the new extension dmo logs nothing beyond its name.
TEST_F(RegistryRecords, AssociationsRecordWhatTheyReplace) {
  platform::Registry& reg = system->registry();
  const RootKey cr = RootKey::ClassesRoot;
  ASSERT_TRUE(reg.writeString(cr, ".txt", "", "txtfile"));
  ASSERT_TRUE(reg.writeString(cr, "txtfile", "", "Text Document"));
  ASSERT_TRUE(reg.writeString(cr, "txtfile\\DefaultIcon", "", "shell32.dll,-152"));
  // x1 is the icon index appended after a comma; the command is the target, a space, then c;
  // component 2 is not selected, so .zzz is never made.
  begin({"[ext_1]", "total=2", "e1=txt", "n1=Demo text", "i1=%windows%\\demo.ico", "x1=1",
         "f1=%windows%\\demo.exe", "c1=\"%1\"", "e2=dmo", "n2=Demo data", "f2=C:\\Demo\\app.exe",
         "c2=/open %1",
         // component 2 is not selected
         "[ext_2]", "total=1", "e1=zzz"});
  AssociateExtensions(context, *log);
  const std::string w = context.state.windowsDir;
  struct Value {
    const char* key;
    std::string value;
  };
  const Value values[] = {
      {".txt", "txtautofile"},
      {"txtautofile", "Demo text"},
      {"txtautofile\\DefaultIcon", w + "\\demo.ico,1"},
      {"txtautofile\\shell\\open\\command", w + "\\demo.exe \"%1\""},
      {".dmo", "dmoautofile"},
      {"dmoautofile", "Demo data"},
      {"dmoautofile\\DefaultIcon", ","},
      {"dmoautofile\\shell\\open\\command", "C:\\Demo\\app.exe /open %1"},
      {"txtfile", "Text Document"},  // the old type itself stays
  };
  for (const Value& v : values) EXPECT_EQ(reg.readString(cr, v.key, ""), v.value) << v.key;
  EXPECT_FALSE(reg.keyExists(cr, ".zzz"));
  EXPECT_EQ(Section(finish(), "ext_1"),
            "[ext_1]\r\ntotal=2\r\ne1=txt\r\nob1=Text Document\r\noc1=shell32.dll,-152\r\nod1=_%ned\r\n"
            "e2=dmo\r\n\r\n");
}

// Lines are appended, with macros expanded, to files that exist; a missing file is not created and
// total=0 appends nothing.
TEST_F(RegistryRecords, TextLinesGoOnlyToExistingFiles) {
  writeWin("C:\\Demo\\autoexec.bat", "@echo off\r\n");
  writeWin("C:\\Demo\\config.sys", "FILES=30\r\n");
  begin({"[dos1]", "file=C:\\Demo\\autoexec.bat", "total=2", "1=SET DEMO=%windows%", "2=PATH C:\\Demo",
         "[dos2]", "file=C:\\Demo\\none.bat", "total=1", "1=never", "[dos3]", "file=C:\\Demo\\config.sys",
         "total=0", "1=never"});
  AppendTextLines(context);
  EXPECT_EQ(readWin("C:\\Demo\\autoexec.bat"),
            "@echo off\r\nSET DEMO=" + context.state.windowsDir + "\r\nPATH C:\\Demo\r\n");
  EXPECT_FALSE(system->fs().exists("C:\\Demo\\none.bat"));
  EXPECT_EQ(readWin("C:\\Demo\\config.sys"), "FILES=30\r\n");
}

// ini_0's inis and not32 switch the whole stage: it writes only when inis is above 0 and not32 is
// present and 0.
TEST_F(RegistryRecords, IniEntriesWithAndWithoutBackups) {
  struct Case {
    const char* name;
    std::vector<std::string> head;  // the ini_0 keys that switch the stage
    bool written;
  };
  // Each case writes the same three sections and differs only in these switches.
  const Case cases[] = {
      {"on", {"inis=3", "not32=0"}, true},
      {"not32 missing", {"inis=3"}, false},
      {"not32 set", {"inis=3", "not32=1"}, false},
      {"no sections", {"inis=0", "not32=0"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh root for every case.
    testing::FreshRecords f;
    f.writeWin("C:\\Demo\\demo.ini", "[Settings]\r\nPath=old\r\nKeep=1\r\n");
    f.writeWin("C:\\windows\\win.ini", "[windows]\r\nload=\r\n");
    std::vector<std::string> script = {"[ini_0]"};
    script.insert(script.end(), c.head.begin(), c.head.end());
    for (const char* line : {"n=C:\\Demo\\demo.ini",
                             "bkp=C:\\Demo\\backup\\..\\demo.bak",
                             "total=3",
                             "s1=Settings",
                             "k1=Path",
                             "v1=%windows%",
                             "k2=Skipped",
                             "v2=x",
                             "s3=New",
                             "k3=Key",
                             "v3=v",  // ini_1: no backup; a file in a folder yet to be made
                             "[ini_1]",
                             "n=C:\\Demo\\cfg\\made.ini",
                             "s1=Demo",
                             "k1=On",
                             "v1=1",
                             "[ini_2]",
                             "n=",
                             "s1=x",
                             "k1=y",
                             "v1=z"})
      script.push_back(line);
    f.begin(script);
    WriteIniEntries(f.context);
    const std::string w = f.context.state.windowsDir;
    if (c.written) {
      // Entry 2 has no s2 and is skipped; entry 3 adds a new section; ini_2 names no file and
      // writes nothing.
      EXPECT_EQ(f.readWin("C:\\Demo\\demo.ini"),
                "[Settings]\r\nPath=" + w + "\r\nKeep=1\r\n\r\n[New]\r\nKey=v\r\n\r\n");
      // The backup path's "backup\.." resolves to C:\Demo, and the backup holds the file as it was
      // before the change.
      EXPECT_EQ(f.readWin("C:\\Demo\\demo.bak"), "[Settings]\r\nPath=old\r\nKeep=1\r\n");
      // ini_1 gives no backup key, so its new file is made, with its folder, but no backup beside
      // it.
      EXPECT_EQ(f.readWin("C:\\Demo\\cfg\\made.ini"), "[Demo]\r\nOn=1\r\n\r\n");
      EXPECT_FALSE(f.system->fs().exists("C:\\Demo\\cfg\\made.bak"));
    } else {
      // When the stage is off, the file keeps its old text and neither a backup nor the cfg folder
      // is made.
      EXPECT_EQ(f.readWin("C:\\Demo\\demo.ini"), "[Settings]\r\nPath=old\r\nKeep=1\r\n");
      EXPECT_FALSE(f.system->fs().exists("C:\\Demo\\demo.bak"));
      EXPECT_FALSE(f.system->fs().exists("C:\\Demo\\cfg"));
    }
    // win.ini is named by no section, so it is never touched.
    EXPECT_EQ(f.readWin("C:\\windows\\win.ini"), "[windows]\r\nload=\r\n");
    // INI entries are not logged.
    EXPECT_EQ(Section(f.finish(), "ini_0"), "");
  }
}

}  // namespace
}  // namespace setup
