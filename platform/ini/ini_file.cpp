/*
 * Loads INI text into sections of lines, answers reads from it, and writes changes back while
 * reproducing every untouched line byte for byte. Data holds the parsed state behind the IniFile
 * handle: a vector of sections, each a vector of lines, plus maps from a name to the position of
 * its first section or key, compared without case. Writes edit or append lines and mark them
 * rewritten. toText() emits raw bytes for untouched lines and name=value for rewritten ones, and
 * save() writes that text and then folds rewritten lines back into raw form.
 */
#include "platform/ini/ini_file.h"

#include <cerrno>
#include <charconv>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/fs/file_system.h"
#include "platform/fs/host_file.h"
#include "platform/text/ansi.h"

namespace platform {
namespace {

constexpr std::size_t kMaxLine = 255;
// Scripts and uninstall logs are far smaller; a larger file is no INI file of ours.
constexpr std::size_t kMaxFileBytes = 64u << 20;
constexpr char kEofChar = 26;

// is_transparent on both the hash and the equality lets the maps be searched with a string_view
// directly, without building a std::string key.
struct NameHash : IgnoreCaseHash {
  using is_transparent = void;
};
struct NameEqual : IgnoreCaseEqual {
  using is_transparent = void;
};
template <class V>
using NameMap = std::unordered_map<std::string, V, NameHash, NameEqual>;

// One line inside a section. `raw` holds the bytes as loaded (the whole line, even beyond the
// 255 characters that reading looks at) and is written back as long as the line is unchanged.
struct Line {
  std::string raw;
  bool isKey = false;
  bool rewritten = false;  // written by this object: emit name=value instead of raw
  std::string name;
  std::string value;
};

struct Section {
  std::string name;
  std::string rawHeader;  // as loaded; empty for a section this object created
  std::vector<Line> lines;
  NameMap<std::size_t> keys;  // first line of each key name

  // try_emplace keeps the first position of a name, which makes the first of duplicate keys the
  // one read; it must run again after any erase because positions shift.
  void reindex() {
    keys.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].isKey) keys.try_emplace(lines[i].name, i);
    }
  }
};

bool parseInteger(std::string_view s, std::int32_t& out) {
  // Hex needs at least one character after "0x"; a bare "0x" falls through to the decimal branch,
  // where from_chars stops at the x and the value is refused.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    std::string_view digits = s.substr(2);
    // Leading zeros carry no value: only the significant digits must fit in 32 bits.
    const std::size_t firstSignificant = digits.find_first_not_of('0');
    // All zeros keeps the last zero, so "0x0000000000" reads 0; the eight-digit cap keeps v within
    // 32 bits, and a sign after "0x" is refused because unsigned parsing stops at it.
    std::string_view significant = firstSignificant == std::string_view::npos
                                       ? digits.substr(digits.size() - 1)
                                       : digits.substr(firstSignificant);
    if (significant.size() > 8) return false;
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(significant.data(), significant.data() + significant.size(), v, 16);
    if (ec != std::errc() || p != significant.data() + significant.size()) return false;
    out = static_cast<std::int32_t>(v);  // 0xFFFFFFFF reads as -1, as a 32-bit register would
    return true;
  }
  // from_chars accepts a leading '-' but not '+', so one '+' is stripped here and a second sign
  // after it, as in "+-1", is refused.
  if (!s.empty() && s[0] == '+') {
    s.remove_prefix(1);
    if (s.empty() || s[0] == '+' || s[0] == '-') return false;
  }
  std::int32_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  // Partly numeric text such as "12abc" or " 1", and values beyond 32 bits, are refused whole
  // instead of read in part.
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  out = v;
  return true;
}

// A name or value must stay on its line: line ends written into one would start new lines
// (and new keys or sections) when the file is read again, so they become blanks.
std::string oneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

}  // namespace

struct IniFile::Data {
  std::filesystem::path file;
  std::vector<std::string> preamble;  // lines before the first section: never read, kept
  std::vector<Section> sections;
  NameMap<std::size_t> index;  // first section of each name
  bool modified = false;
  bool autoSave = true;

  void reindex() {
    index.clear();
    for (std::size_t i = 0; i < sections.size(); ++i) index.try_emplace(sections[i].name, i);
  }

  const Section* find(std::string_view name) const {
    auto it = index.find(name);
    return it == index.end() ? nullptr : &sections[it->second];
  }
  Section* find(std::string_view name) {
    auto it = index.find(name);
    return it == index.end() ? nullptr : &sections[it->second];
  }

  const Line* findKey(std::string_view section, std::string_view key) const {
    const Section* s = find(section);
    if (!s) return nullptr;
    auto it = s->keys.find(key);
    return it == s->keys.end() ? nullptr : &s->lines[it->second];
  }

  void parse(std::string_view text) {
    std::size_t pos = 0;
    Section* current = nullptr;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
      std::string_view raw = text.substr(pos, (end == std::string_view::npos ? text.size() : end) - pos);
      pos = next;
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);  // also a last line cut after its CR
      // Blank lines are dropped here and not stored, so the empty lines of a loaded file do not
      // survive a save.
      if (raw.empty() || (raw.size() == 1 && raw[0] == kEofChar)) continue;
      // Recognition looks only at the first kMaxLine bytes: a header must close within them and a
      // key's name and value are cut there, while raw keeps the full line for writing back.
      std::string_view line = raw.substr(0, kMaxLine);
      if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        Section s;
        s.name = std::string(line.substr(1, line.size() - 2));
        s.rawHeader = std::string(raw);
        sections.push_back(std::move(s));
        // current points into sections and is set again after each push_back, so it never refers
        // to storage from before a reallocation.
        current = &sections.back();
        continue;
      }
      if (!current) {
        preamble.emplace_back(raw);
        continue;
      }
      Line l;
      l.raw = std::string(raw);
      std::size_t eq = line.find('=');
      if (eq != std::string_view::npos) {
        l.isKey = true;
        l.name = std::string(line.substr(0, eq));
        l.value = std::string(line.substr(eq + 1));
      }
      current->lines.push_back(std::move(l));
    }
    for (auto& s : sections) s.reindex();
    reindex();
  }
};

IniFile::IniFile() : d_(std::make_unique<Data>()) {}

IniFile::IniFile(std::filesystem::path file) : IniFile() {
  d_->file = std::move(file);
  // A missing file is a new one, created by the first save.
  if (auto text = readHostFile(d_->file, kMaxFileBytes)) d_->parse(text->bytes);
}

IniFile::IniFile(const FileSystem& files, std::string_view winPath)
    : IniFile([&] {
        // The Windows path is mapped to a host path inside the delegating call, because a
        // delegating constructor runs no code of its own before its target; a rejected path
        // throws, with the path cut to 260 characters in the message.
        auto host = files.toHost(winPath);
        if (!host) {
          throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                  "no such path " + std::string(winPath.substr(0, 260)));
        }
        return *host;
      }()) {}

IniFile IniFile::fromText(std::string_view bytes) {
  IniFile f;
  f.d_->parse(bytes);
  return f;
}

IniFile::IniFile(IniFile&& other) noexcept = default;

IniFile& IniFile::operator=(IniFile&& other) noexcept {
  if (this != &other) {
    // Pending changes of the data about to be replaced are saved under the destructor's
    // conditions; errors are swallowed because this operator is noexcept.
    if (d_ && d_->modified && d_->autoSave && !d_->file.empty()) {
      try {
        save();
      } catch (...) {
      }
    }
    d_ = std::move(other.d_);
  }
  return *this;
}

IniFile::~IniFile() {
  if (!d_ || !d_->modified || !d_->autoSave || d_->file.empty()) return;
  try {
    save();
  } catch (...) {
    // Released without close(): nobody is left to tell.
  }
}

const std::filesystem::path& IniFile::fileName() const {
  return d_->file;
}
void IniFile::setFileName(std::filesystem::path file) {
  d_->file = std::move(file);
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view def) const {
  const Line* l = d_->findKey(section, key);
  return l ? l->value : std::string(def);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key, std::int32_t def) const {
  const Line* l = d_->findKey(section, key);
  // v starts as def and parseInteger writes it only on success, so a failed parse still yields
  // def.
  std::int32_t v = def;
  if (l && parseInteger(l->value, v)) return v;
  return def;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const {
  // The default becomes 1 or 0 and any non-zero result is true: "2" reads true, "yes" gives def.
  return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::sectionExists(std::string_view section) const {
  return d_->find(section) != nullptr;
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
  return d_->findKey(section, key) != nullptr;
}

std::vector<std::string> IniFile::sectionNames() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < d_->sections.size(); ++i) {
    // A section is listed only at the position its name is indexed under, so later sections of the
    // same name in any case are skipped and the first spelling is kept.
    if (d_->index.at(d_->sections[i].name) == i) out.push_back(d_->sections[i].name);
  }
  return out;
}

std::vector<std::string> IniFile::keyNames(std::string_view section) const {
  std::vector<std::string> out;
  const Section* s = d_->find(section);
  if (!s) return out;
  for (std::size_t i = 0; i < s->lines.size(); ++i) {
    if (s->lines[i].isKey && s->keys.at(s->lines[i].name) == i) out.push_back(s->lines[i].name);
  }
  return out;
}

void IniFile::writeString(std::string_view sectionIn, std::string_view keyIn, std::string_view valueIn) {
  // CR and LF are blanked in the section and key names as well as in the value.
  const std::string section = oneLine(sectionIn), key = oneLine(keyIn), value = oneLine(valueIn);
  Section* s = d_->find(section);
  if (!s) {
    Section fresh;
    fresh.name = section;
    d_->sections.push_back(std::move(fresh));
    // Extending the index in place is enough because a new section always goes to the end and its
    // name was not indexed yet.
    d_->index.try_emplace(d_->sections.back().name, d_->sections.size() - 1);
    s = &d_->sections.back();
  }
  auto it = s->keys.find(key);
  if (it != s->keys.end()) {
    Line& l = s->lines[it->second];
    // An unchanged value on a loaded line returns without setting modified, so writing the same
    // value again never rewrites the file, not even one with bare LF line ends.
    if (l.value == value && !l.rewritten) {
      // Same value: nothing changes on disk, so leave the loaded line as it was.
      return;
    }
    l.value = value;
    l.rewritten = true;
  } else {
    Line l;
    l.isKey = true;
    l.rewritten = true;
    l.name = key;
    l.value = value;
    s->lines.push_back(std::move(l));
    s->keys.try_emplace(s->lines.back().name, s->lines.size() - 1);
  }
  d_->modified = true;
}

void IniFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

void IniFile::eraseSection(std::string_view section) {
  if (!d_->find(section)) return;
  // Every section of that name is removed, not only the indexed first, and the index is rebuilt
  // because later sections shift.
  std::erase_if(d_->sections, [&](const Section& s) { return equalsIgnoreCase(s.name, section); });
  d_->reindex();
  d_->modified = true;
}

void IniFile::deleteKey(std::string_view section, std::string_view key) {
  Section* s = d_->find(section);
  if (!s || !s->keys.contains(key)) return;
  // All lines with that key name in the first section go, so after deleting "k" from "k=1" and
  // "K=2" no second key is left to be read.
  std::erase_if(s->lines, [&](const Line& l) { return l.isKey && equalsIgnoreCase(l.name, key); });
  s->reindex();
  d_->modified = true;
}

bool IniFile::modified() const {
  return d_->modified;
}
void IniFile::setAutoSave(bool on) {
  d_->autoSave = on;
}

std::string IniFile::toText() const {
  std::string out;
  for (const auto& p : d_->preamble) out.append(p).append("\r\n");
  for (const auto& s : d_->sections) {
    // A section created by writeString has no raw header and gets "[name]"; each section is
    // followed by one empty line.
    if (s.rawHeader.empty()) {
      out.append("[").append(s.name).append("]\r\n");
    } else {
      out.append(s.rawHeader).append("\r\n");
    }
    for (const auto& l : s.lines) {
      if (l.rewritten) {
        out.append(l.name).append("=").append(l.value).append("\r\n");
      } else {
        out.append(l.raw).append("\r\n");
      }
    }
    out.append("\r\n");
  }
  return out;
}

void IniFile::save() {
  if (d_->file.empty()) throw std::logic_error("IniFile::save: no file name");
  // State changes only after replaceHostFile returns; if it throws, lines stay rewritten and
  // modified stays true, so a later save writes the same changes.
  replaceHostFile(d_->file, toText());
  // Written lines are now what the file holds; later saves keep producing the same bytes.
  for (auto& s : d_->sections) {
    if (s.rawHeader.empty()) s.rawHeader = "[" + s.name + "]";
    for (auto& l : s.lines) {
      if (l.rewritten) {
        l.raw = l.name + "=" + l.value;
        l.rewritten = false;
      }
    }
  }
  d_->modified = false;
}

void IniFile::close() {
  // If save() throws, autoSave stays on and the destructor can still try; only a completed close
  // stops it.
  if (d_->modified) save();
  d_->autoSave = false;
}

}  // namespace platform
