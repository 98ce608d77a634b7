// The answers file reader: what it accepts, what it refuses and why, and the round trip of the
// text --save-answers writes.
#include "setup/Setup/answers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/testing/temp_dir.h"

using namespace setup;

namespace {

// One refusal case: the text handed to ParseAnswers, a name used only in failure messages, and a
// substring the error must contain. Matching a substring lets the rest of the error's wording
// change without breaking the case.
struct Refused {
  std::string name;
  std::string text;
  std::string reason;  // contained in the error
};

// Each case puts a single fault into otherwise ordinary text. Together they cover line syntax, the
// folder's shape, value sets and ranges, length limits, control bytes, and the whole-text bound.
// The last case is one byte over kMaxAnswersFileBytes and is refused even though it holds nothing
// but newlines.
TEST(AnswersFile, HostileOrMalformedTextIsRefusedWithItsReason) {
  const std::vector<Refused> cases = {
      {"unknown key", "folder=C:\\A\r\ncolour=red\r\n", "line 2: unknown key colour"},
      {"no equals sign", "folder C:\\A\n", "line 1: expected key=value"},
      {"key twice", "type=standard\ntype=minimum\n", "line 2: type given twice"},
      {"relative folder", "folder=Programs\\Demo\n", "drive letter"},
      {"UNC folder", "folder=\\\\server\\share\\x\n", "drive letter"},
      {"drive without backslash", "folder=C:Demo\n", "drive letter"},
      {"dot-dot in folder", "folder=C:\\Demo\\..\\..\\Windows\n", "\"..\""},
      {"dot-dot with blanks", "folder=C:\\Demo\\ .. \\x\n", "\"..\""},
      {"second drive inside", "folder=C:\\a\\D:\\b\n", "one drive"},
      {"unknown setup type", "type=full\n", "standard, minimum or custom"},
      {"component zero", "components=0\n", "numbers 1 to 9"},
      {"component ten", "components=1,10\n", "numbers 1 to 9"},
      {"component twice", "components=2,2\n", "named twice"},
      {"component not a number", "components=one\n", "numbers 1 to 9"},
      {"empty item", "components=1,,2\n", "numbers 1 to 9"},
      {"group too long", "group=" + std::string(41, 'g') + "\n", "group longer than 40"},
      {"value too long", "user=" + std::string(256, 'u') + "\n", "longer than 255"},
      {"line too long", "; " + std::string(600, 'x') + "\n", "line 1: longer than 512"},
      {"escape sequence", "user=\x1b]2;owned\x07\n", "control character"},
      {"NUL byte", std::string("user=a\0b\n", 9), "control character"},
      {"bad yes/no", "previous=maybe\n", "yes or no"},
      {"bad disk answer", "disk=retry\n", "ok or cancel"},
      {"whole file too large", std::string(kMaxAnswersFileBytes + 1, '\n'), "larger than"},
  };
  // EXPECT is used rather than ASSERT so that one failing case does not hide the cases after it.
  // error is declared fresh for each case, so no message carries over from the previous one.
  for (const Refused& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseAnswers(c.text, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

// Several things are accepted here. Keys match without regard to case, and blanks around keys and
// values are trimmed. Lines may end in CRLF, and the last line needs no line ending. Blank lines
// and lines starting with ';' or '#' are skipped.
TEST(AnswersFile, EveryKeyIsReadWithCommentsBlanksAndCrLf) {
  std::string error;
  const auto a = ParseAnswers(
      "\xEF\xBB\xBF; made by hand\r\n\r\n# another comment\r\n  Folder = d:\\Tools\\Demo \r\n"
      "group=Demo (x)\r\nTYPE=Custom\r\ncomponents= 3, 1 ,9\r\nuser=Jane Doe\r\nprevious=No\r\n"
      "disk=cancel\r\nrestart=yes",
      error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->folder, "d:\\Tools\\Demo");
  EXPECT_EQ(a->group, "Demo (x)") << "characters the wizard refuses are its own check's business";
  EXPECT_EQ(a->type, AnswerType::Custom);
  // "components= 3, 1 ,9" sets indexes 2, 0 and 8: component n is index n - 1, and the order in
  // which the numbers are given does not matter.
  EXPECT_EQ(a->components, (std::array<bool, 9>{true, false, true, false, false, false, false, false, true}));
  EXPECT_EQ(a->user, "Jane Doe");
  // Yes/no words are read without regard to case, so previous=No gives false. disk=cancel sets
  // cancelAtMissingDisk.
  EXPECT_EQ(a->removePrevious, false);
  EXPECT_EQ(a->cancelAtMissingDisk, true);
  EXPECT_EQ(a->restart, true);
}

// An empty components value is not taken as an empty item, which is refused above; it clears all
// nine entries. A text with no lines at all gives a default Answers, so every key is optional.
TEST(AnswersFile, EmptyComponentListAndEmptyFileAreAnswersToo) {
  std::string error;
  const auto none = ParseAnswers("components=\n", error);
  ASSERT_TRUE(none) << error;
  EXPECT_EQ(none->components, (std::array<bool, 9>{}));
  const auto empty = ParseAnswers("", error);
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, Answers{});
}

// FormatAnswers must write every field, including false flags and unchosen components, in a form
// ParseAnswers reads back unchanged. The folder and group values contain blanks, which checks that
// values are not cut at a space.
TEST(AnswersFile, WrittenAnswersReadBackTheSame) {
  Answers a;
  a.folder = "C:\\Program Files\\Demo AP";
  a.group = "Demo AP Utility";
  a.type = AnswerType::Minimum;
  // Only two initialisers are given, so components 1 and 2 are chosen and 3 to 9 stay false.
  a.components = std::array<bool, 9>{true, true};
  a.user = "J. Doe";
  a.removePrevious = true;
  a.cancelAtMissingDisk = false;
  a.restart = false;
  std::string error;
  const auto back = ParseAnswers(FormatAnswers(a), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, a);
}

// Each padding line is ten bytes, so the file holds 1,000,000 bytes, which the test expects to be
// over the bound. Binary mode keeps the byte count the same on every platform.
TEST(AnswersFile, ReadingAFileStopsAtTheSizeBound) {
  kittest::TempDir temp;
  const auto big = temp.path() / "big.txt";
  {
    std::ofstream out(big, std::ios::binary);
    for (int i = 0; i < 100000; ++i) out << "; padding\n";
  }
  std::string error;
  EXPECT_FALSE(ReadAnswersFile(big.string(), error));
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
  // A missing file is refused with a "cannot read" error rather than read as an empty answer set.
  EXPECT_FALSE(ReadAnswersFile((temp.path() / "missing.txt").string(), error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  const auto good = temp.path() / "good.txt";
  // The temporary stream is flushed and closed at the end of this statement, before
  // ReadAnswersFile opens the file.
  std::ofstream(good, std::ios::binary) << "type=standard\n";
  const auto a = ReadAnswersFile(good.string(), error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->type, AnswerType::Standard);
}

}  // namespace
