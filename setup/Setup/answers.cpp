/*
 * Turns answers-file text into an Answers record and back. ParseAnswers splits the text into
 * lines, skips blank and comment lines, checks sizes and characters, then hands each key's value
 * to its own check (ValidFolder, ComponentList, YesNo or the type names) and stores the result in
 * that key's optional field, stopping at the first bad line. ReadAnswersFile limits how much of a
 * host file is read before parsing it, and FormatAnswers writes a record as text that ParseAnswers
 * reads back to an equal record.
 */
#include "setup/Setup/answers.h"

#include <fstream>
#include <iterator>

namespace setup {

namespace {

// Bytes are taken unsigned, so those of 0x80 and above pass. A tab counts as a control character,
// so once Trim has run only a tab inside the line rejects it.
bool HasControlCharacter(std::string_view v) {
  for (unsigned char c : v)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// Only spaces and tabs are removed; any other surrounding byte stays in the value.
std::string_view Trim(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

// Only ASCII letters change; other bytes are kept. That is enough because every key and keyword
// compared with the result is lowercase ASCII.
std::string Lower(std::string_view v) {
  std::string r(v);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// A folder on one of the system's drives: "X:\" and path parts that are neither "." nor "..".
// Characters the wizard refuses (* ? and the like) are left to its own folder check.
bool ValidFolder(std::string_view v, std::string& why) {
  const bool letter = !v.empty() && ((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z'));
  if (v.size() < 3 || !letter || v[1] != ':' || v[2] != '\\') {
    why = "folder must start with a drive letter, a colon and a backslash";
    return false;
  }
  std::string_view rest = v.substr(3);
  while (!rest.empty()) {
    const std::size_t cut = rest.find_first_of("\\/");
    // Parts are trimmed before the test, so " .. " is refused just as ".." is.
    const std::string_view part = Trim(rest.substr(0, cut));
    if (part == "." || part == "..") {
      why = "folder must not contain \".\" or \"..\" parts";
      return false;
    }
    if (part.find(':') != std::string_view::npos) {
      why = "folder must name one drive only";
      return false;
    }
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return true;
}

// Only the value is lowered, so the keywords must be passed in lowercase: "YES" matches "yes", and
// any other word gives no value.
std::optional<bool> YesNo(std::string_view v, const char* yes, const char* no) {
  const std::string l = Lower(v);
  if (l == yes) return true;
  if (l == no) return false;
  return std::nullopt;
}

// Example: "1, 3" gives the items "1" and "3" and sets [0] and [2]. An empty value gives an
// all-false set, which is what FormatAnswers writes when no option is set; an empty item before a
// comma is refused.
std::optional<std::array<bool, 9>> ComponentList(std::string_view v, std::string& why) {
  std::array<bool, 9> set{};
  while (true) {
    const std::size_t cut = v.find(',');
    const std::string_view item = Trim(v.substr(0, cut));
    if (!item.empty() || cut != std::string_view::npos) {
      if (item.size() != 1 || item[0] < '1' || item[0] > '9') {
        why = "components are numbers 1 to 9 separated by commas";
        return std::nullopt;
      }
      if (set[item[0] - '1']) {
        why = "component " + std::string(item) + " is named twice";
        return std::nullopt;
      }
      set[item[0] - '1'] = true;
    }
    if (cut == std::string_view::npos) break;
    v.remove_prefix(cut + 1);
  }
  return set;
}

}  // namespace

const char* AnswerTypeName(AnswerType t) {
  switch (t) {
    case AnswerType::Standard:
      return "standard";
    case AnswerType::Minimum:
      return "minimum";
    case AnswerType::Custom:
      return "custom";
  }
  // Reached only for a value outside the three named enumerators.
  return "";
}

std::optional<Answers> ParseAnswers(std::string_view text, std::string& error) {
  if (text.size() > kMaxAnswersFileBytes) {
    error = "answers file larger than " + std::to_string(kMaxAnswersFileBytes) + " bytes";
    return std::nullopt;
  }
  Answers a;
  // Blank and comment lines are counted too, so the number in an error matches the line in the
  // file.
  int lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // A last line without a newline is taken whole, and a trailing newline ends the loop without
    // producing an extra empty line.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    // The length is measured on the raw line, before its carriage return and surrounding blanks
    // are removed.
    if (line.size() > kMaxAnswersLineBytes) {
      error = where + "longer than " + std::to_string(kMaxAnswersLineBytes) + " bytes";
      return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lineNo == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (HasControlCharacter(line)) {
      error = where + "control character";
      return std::nullopt;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      error = where + "expected key=value: " + std::string(line);
      return std::nullopt;
    }
    // Keys match without regard to case ("Folder" works). The value keeps its case and its length
    // limit applies after trimming.
    const std::string key = Lower(Trim(line.substr(0, eq)));
    const std::string_view value = Trim(line.substr(eq + 1));
    if (value.size() > kMaxAnswerValueBytes) {
      error = where + key + " longer than " + std::to_string(kMaxAnswerValueBytes) + " characters";
      return std::nullopt;
    }
    // The duplicate test runs before the value is checked, so a repeated key is refused even when
    // its second value is also bad. once writes the error itself; bad returns a nullopt that
    // converts to the function's empty result.
    auto once = [&](const auto& field) {
      if (field.has_value()) error = where + key + " given twice";
      return !field.has_value();
    };
    auto bad = [&](const std::string& why) {
      error = where + why;
      return std::nullopt;
    };
    std::string why;
    if (key == "folder") {
      if (!once(a.folder)) return std::nullopt;
      if (!ValidFolder(value, why)) return bad(why + ": " + std::string(value));
      a.folder = std::string(value);
    } else if (key == "group") {
      if (!once(a.group)) return std::nullopt;
      if (value.size() > kMaxGroupNameBytes)
        return bad("group longer than " + std::to_string(kMaxGroupNameBytes) + " characters");
      a.group = std::string(value);
    } else if (key == "type") {
      if (!once(a.type)) return std::nullopt;
      const std::string l = Lower(value);
      if (l == "standard")
        a.type = AnswerType::Standard;
      else if (l == "minimum")
        a.type = AnswerType::Minimum;
      else if (l == "custom")
        a.type = AnswerType::Custom;
      else
        return bad("type must be standard, minimum or custom: " + std::string(value));
    } else if (key == "components") {
      if (!once(a.components)) return std::nullopt;
      a.components = ComponentList(value, why);
      if (!a.components) return bad(why + ": " + std::string(value));
    } else if (key == "user") {
      if (!once(a.user)) return std::nullopt;
      a.user = std::string(value);
    } else if (key == "previous" || key == "restart") {
      auto& field = key == "previous" ? a.removePrevious : a.restart;
      if (!once(field)) return std::nullopt;
      field = YesNo(value, "yes", "no");
      if (!field) return bad(key + " must be yes or no: " + std::string(value));
    } else if (key == "disk") {
      if (!once(a.cancelAtMissingDisk)) return std::nullopt;
      // Here cancel maps to true and ok to false.
      a.cancelAtMissingDisk = YesNo(value, "cancel", "ok");
      if (!a.cancelAtMissingDisk) return bad("disk must be ok or cancel: " + std::string(value));
    } else {
      return bad("unknown key " + key);
    }
  }
  return a;
}

std::optional<Answers> ReadAnswersFile(const std::string& hostPath, std::string& error) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) {
    error = "cannot read the answers file " + hostPath;
    return std::nullopt;
  }
  // One byte more than the limit is asked for, so gcount reveals a larger file without the rest of
  // it being read.
  std::string text(kMaxAnswersFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxAnswersFileBytes) {
    error = "answers file larger than " + std::to_string(kMaxAnswersFileBytes) + " bytes";
    return std::nullopt;
  }
  return ParseAnswers(text, error);
}

std::string FormatAnswers(const Answers& a) {
  // The first line starts with ';' and is skipped when read back. Lines end in CR LF, and the
  // parser strips the CR.
  std::string out = "; answers for setup --silent --answers FILE\r\n";
  auto line = [&](const char* key, const std::string& value) {
    out += std::string(key) + "=" + value + "\r\n";
  };
  if (a.folder) line("folder", *a.folder);
  if (a.group) line("group", *a.group);
  if (a.type) line("type", AnswerTypeName(*a.type));
  if (a.components) {
    std::string list;
    for (int i = 0; i < 9; ++i)
      if ((*a.components)[i]) list += (list.empty() ? "" : ",") + std::to_string(i + 1);
    line("components", list);
  }
  if (a.user) line("user", *a.user);
  if (a.removePrevious) line("previous", *a.removePrevious ? "yes" : "no");
  if (a.cancelAtMissingDisk) line("disk", *a.cancelAtMissingDisk ? "cancel" : "ok");
  if (a.restart) line("restart", *a.restart ? "yes" : "no");
  return out;
}

}  // namespace setup
