// The answers file of an unattended install: the choices a person would make in the wizard and
// the answers to the questions the installer may ask on the way. One "key=value" per line;
// blank lines and lines starting with ';' or '#' are ignored:
//
//   folder=C:\Programs\Demo     installation folder: a drive letter, ":\" and a path without ".."
//   group=Demo                  program group (at most 40 characters)
//   type=standard               standard, minimum or custom
//   components=1,3              the options installed with the custom type (numbers 1 to 9)
//   user=Jane Doe               the user name asked for on the user page
//   previous=no                 remove an older installed version first: yes or no
//   disk=cancel                 a missing disk: ok (look again once) or cancel
//   restart=no                  restart (or log off) when the installation needs it: yes or no
//
// The file comes from strangers: its size and line lengths are bounded and every value is checked
// before the wizard sees it. A key given twice, an unknown key or a bad value rejects the file.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace setup {

enum class AnswerType { Standard, Minimum, Custom };

struct Answers {
  std::optional<std::string> folder;
  std::optional<std::string> group;
  std::optional<AnswerType> type;
  std::optional<std::array<bool, 9>> components;  // [0] is option 1
  std::optional<std::string> user;
  std::optional<bool> removePrevious;
  std::optional<bool> cancelAtMissingDisk;
  std::optional<bool> restart;

  bool operator==(const Answers&) const = default;
};

inline constexpr std::size_t kMaxAnswersFileBytes = 16 * 1024;
inline constexpr std::size_t kMaxAnswersLineBytes = 512;
inline constexpr std::size_t kMaxAnswerValueBytes = 255;
inline constexpr std::size_t kMaxGroupNameBytes = 40;

// Parses the text of an answers file; nothing, with the reason in `error` (which names the line
// and may quote the file: escape it before printing), when any line is not understood.
std::optional<Answers> ParseAnswers(std::string_view text, std::string& error);
// Reads and parses a host file, refusing one larger than kMaxAnswersFileBytes unread.
std::optional<Answers> ReadAnswersFile(const std::string& hostPath, std::string& error);
// The text of an answers file that ParseAnswers reads back to the same answers.
std::string FormatAnswers(const Answers& answers);

const char* AnswerTypeName(AnswerType t);

}  // namespace setup
