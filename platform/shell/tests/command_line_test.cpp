#include "platform/shell/command_line.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CommandLineTest, SplitsOffTheProgram) {
  struct Case {
    std::string line, program, arguments;
    bool quoted;
  };
  const Case cases[] = {
      {"regedit /s C:\\temp\\vtu.reg", "regedit", "/s C:\\temp\\vtu.reg", false},
      {"\"C:\\Program Files\\App\\uninst.exe\" /silent", "C:\\Program Files\\App\\uninst.exe", "/silent",
       true},
      {"  \"C:\\a b\\p.exe\"-x", "C:\\a b\\p.exe", "-x", true},  // arguments may follow the quote at once
      {"C:\\app\\run.exe", "C:\\app\\run.exe", "", false},
      {"C:\\Program Files\\x.exe arg", "C:\\Program", "Files\\x.exe arg", false},
      {"\"C:\\no end", "C:\\no end", "", true},
      {"\tnotepad\t readme.txt", "notepad", "readme.txt", false},
      {"", "", "", false},
      {"\"\" x", "", "x", true},
  };
  for (const Case& c : cases) {
    CommandLine cmd = parseCommandLine(c.line);
    EXPECT_EQ(cmd.program, c.program) << c.line;
    EXPECT_EQ(cmd.arguments, c.arguments) << c.line;
    EXPECT_EQ(cmd.quoted, c.quoted) << c.line;
  }
}

TEST(CommandLineTest, SplitsArgumentsAsTheRuntimeDoes) {
  struct Case {
    std::string args;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {"/s C:\\temp\\vtu.reg", {"/s", "C:\\temp\\vtu.reg"}},
      {"\"a b\" c", {"a b", "c"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"a\\\"b\"", {"a\"b"}},             // 1 backslash before a quote: a literal quote
      {"a\\\\\"b c\"", {"a\\b c"}},         // 2 backslashes: one, and the quote groups
      {"C:\\dir\\ x", {"C:\\dir\\", "x"}},  // backslashes not before a quote are literal
      {"\"a\"\"b\"", {"a\"b"}},             // "" inside quotes is a quote
      {"\"\"", {""}},                       // an empty quoted argument
      {"   ", {}},
      {"\"open", {"open"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitArguments(c.args), c.argv) << c.args;
}

}  // namespace
}  // namespace platform
