// The built `setup` program run as a process, headless: the missing-script box on standard
// output with exit code 0 and the root left as it was; with a script, the loading screen.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/system/system.h"
#include "setup/script/tests/script_text.h"
#include "tools/testing/files.h"
#include "tools/testing/process.h"
#include "tools/testing/snapshot.h"
#include "tools/testing/temp_dir.h"

using namespace setup::testing;
using kittest::ProcessResult;
using kittest::TempDir;
using kittest::writeFile;

namespace {

// Standard output and error together.
ProcessResult runSetup(const std::vector<std::string>& args) {
  return kittest::runProcess(SETUP_EXE, args, {.mergeOutput = true});
}

TEST(SetupProcess, MissingScriptShowsTheBoxEndsWithZeroAndTouchesNothing) {
  TempDir temp;
  const auto rootDir = temp.path() / "root";
  const auto dist = temp.path() / "dist";
  std::filesystem::create_directories(dist);
  writeFile(dist / "setup.ini", "not the script\r\n");
  { platform::System::create(rootDir); }
  struct Case {
    const char* what;
    std::string root;
    bool rootExists;
  } cases[] = {
      {"existing root", rootDir.string(), true},
      {"root that does not exist yet", (temp.path() / "none").string(), false},
  };
  for (const auto& c : cases) {
    const auto before = kittest::snapshotTouches(temp.path());
    ProcessResult r = runSetup({"--headless", "--root", c.root, "--program-dir", dist.string(), "D:\\disk1"});
    EXPECT_EQ(r.exitCode, 0) << c.what << '\n' << r.out;
    EXPECT_EQ(r.out,
              "message box caption \"Error\", icon error, buttons ok: \"File setup.inf not found.\\rAsk your "
              "software-distributor for help.\" -> ok\n")
        << c.what;
    EXPECT_EQ(kittest::snapshotTouches(temp.path()), before) << c.what << ": nothing is written";
    EXPECT_EQ(std::filesystem::exists(c.root), c.rootExists) << c.what;
  }
}

TEST(SetupProcess, ScriptPresentShowsTheLoadingScreenWithMessageOneAndAFullGauge) {
  TempDir temp;
  const auto dist = temp.path() / "dist";
  // The script's name is matched without regard to case.
  writeFile(dist / "SETUP.INF",
            crlf({"[software]", "name_display=Demo", "[language]", "l1=Preparing %software% ..."}));
  const auto dump = temp.path() / "trailer.txt";
  ProcessResult r = runSetup({"--headless", "--root", (temp.path() / "root").string(), "--program-dir",
                              dist.string(), "--dump", dump.string()});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, "") << "no message box";
  std::ifstream in(dump);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Label Lbl 46,6 233x41 \"Preparing Demo ...\" wordwrap"), std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("ProgressBar pr_load16 46,49 212x16 pos=100"), std::string::npos) << text.str();
  // The root was made from the template and the program's folder became a drive of it for this
  // run (the script above was read through it): the drive's link, its record and the record folder
  // went with the run; the root's own settings stay.
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "root" / "dosdevices" / "c:"));
  EXPECT_FALSE(std::filesystem::exists(
      std::filesystem::symlink_status(temp.path() / "root" / "dosdevices" / "d:", ec)));
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "root" / ".kit" / "media"));
  EXPECT_TRUE(std::filesystem::is_regular_file(temp.path() / "root" / ".kit" / "system.ini"));
}

TEST(SetupProcess, UnknownOptionIsRefused) {
  ProcessResult r = runSetup({"--frobnicate"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.out.find("unknown option --frobnicate"), std::string::npos) << r.out;
}

}  // namespace
