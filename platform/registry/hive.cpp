/*
 * Reads and writes Wine's registry hive text while keeping every line it cannot reproduce exactly,
 * so that loading and saving an unchanged hive gives back the same text. `Hive::parse` splits the
 * text into lines and puts everything before the first key header into the preamble. Key headers
 * build a tree of `Key` nodes in file order, and each value keeps its original lines in `raw`. `#`
 * options and unreadable lines are kept in place. `serialize` writes the preamble and then the
 * tree depth first, reusing stored headers and raw lines where nothing changed. `find`, `create`,
 * `remove`, `setValue` and `deleteValue` go through `resolve`, which follows link keys inside the
 * hive's own base; edits call `touch`, which drops the stored header so a fresh one carrying the
 * new time is written.
 */
#include "platform/registry/hive.h"

#include <algorithm>
#include <cstdio>

#include "platform/registry/value_text.h"
#include "platform/text/utf16.h"

namespace platform::reghive {
namespace {

// Times are kept as 100-nanosecond ticks counted from 1601, so Unix second 0 is 11644473600 × 10^7
// = 116444736000000000 ticks.
constexpr std::uint64_t kTicksPerSecond = 10000000ull;
constexpr std::int64_t kSeconds1601To1970 = 11644473600ll;
// Caps how many links `resolve` follows in one lookup, so a cycle of links ends with nullptr
// instead of recursing forever.
constexpr int kMaxLinkDepth = 16;
constexpr std::string_view kHeaderLine = "WINE REGISTRY Version 2";
constexpr std::string_view kRelativeTo = ";; All keys relative to ";

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Expects a character that passed `isHex`; `| 0x20` lower-cases letters, so 'B' (0x42) becomes 'b'
// and gives 11.
int hexVal(char c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Hive files use Wine's escapes throughout: value names, string data, key paths.
std::optional<std::pair<std::u16string, std::size_t>> unescape(std::string_view src, char end) {
  return regvalue::unescape(src, end, regvalue::Escapes::Wine);
}

std::string_view skipSpaces(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  return s;
}

// A final newline produces no trailing empty line, so "a\n\nb\n" gives "a", "", "b". Only trailing
// '\r's are stripped; other spaces stay for the caller.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, (end == std::string_view::npos ? text.size() : end) - pos);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return lines;
}

// Empty components are dropped, so leading, trailing or doubled backslashes vanish: "\A\\B" gives
// {A, B}, and an empty string gives an empty path.
WPath splitPath(std::u16string_view p) {
  WPath out;
  std::size_t pos = 0;
  while (pos <= p.size()) {
    std::size_t end = p.find(u'\\', pos);
    if (end == std::u16string_view::npos) end = p.size();
    if (end > pos) out.emplace_back(p.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

std::string hex8(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

// The "dword:"/"hex:" and string forms of Wine's writer.
std::string dumpValue(const Value& v) {
  std::string out;
  std::size_t count;
  if (!v.name.empty()) {
    out = "\"" + regvalue::escapeWine(v.name, '"', '"') + "\"=";
  } else {
    out = "@=";
  }
  count = out.size();
  const std::string& d = v.data.data;
  const std::uint32_t t = v.data.type;
  // Only data of even length ending in a UTF-16 NUL is written as a string: "hi" stored as 68 00
  // 69 00 00 00 becomes "hi". Anything else of these types falls through to the hex form.
  if ((t == regtype::Sz || t == regtype::ExpandSz || t == regtype::MultiSz) && d.size() >= 2 &&
      d.size() % 2 == 0 && d[d.size() - 1] == 0 && d[d.size() - 2] == 0) {
    if (t != regtype::Sz) {
      char buf[24];
      std::snprintf(buf, sizeof buf, "str(%x):", t);
      out += buf;
    }
    std::u16string w = utf16::fromLeBytes(d);
    w.pop_back();  // the terminating NUL is implied
    out += "\"" + regvalue::escapeWine(w, '"', '"') + "\"";
    return out;
  }
  // DWORD data is little-endian, so bytes 78 56 34 12 are written as dword:12345678; a DWORD of
  // any other length is written as hex(4).
  if (t == regtype::Dword && d.size() == 4) {
    std::uint32_t x = static_cast<unsigned char>(d[0]) | (static_cast<unsigned char>(d[1]) << 8) |
                      (static_cast<unsigned char>(d[2]) << 16) |
                      (static_cast<std::uint32_t>(static_cast<unsigned char>(d[3])) << 24);
    return out + "dword:" + hex8(x);
  }
  if (t == regtype::Binary) {
    out += "hex:";
  } else {
    char buf[24];
    std::snprintf(buf, sizeof buf, "hex(%x):", t);
    out += buf;
  }
  // The line width counts the name and type prefix. Each byte adds "xx,", and once the count
  // passes 76 the line breaks with a backslash and continues indented by two spaces.
  count = out.size();
  for (std::size_t i = 0; i < d.size(); ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(d[i]));
    out += buf;
    count += 2;
    if (i + 1 < d.size()) {
      out += ',';
      if (++count > 76) {
        out += "\\\n  ";
        count = 2;
      }
    }
  }
  return out;
}

std::string dumpPath(const Key& key) {
  // The root has no name and writes as "". A top-level key is just its escaped name, and deeper
  // keys are joined by an escaped backslash, so key A under B writes as B\\A.
  if (!key.parent) return "";
  std::string parent = dumpPath(*key.parent);
  std::string me = regvalue::escapeWine(key.name, '[', ']');
  return parent.empty() ? me : parent + "\\\\" + me;
}

// Clearing the stored header makes `serializeKey` write a new header and #time line from `modif`
// instead of the loaded text.
void touch(Key& key, std::uint64_t now) {
  key.modif = now;
  key.header.clear();
}

// A data type tag: the type, the way the data is written, and the tag's length.
enum class Form { String, Dword, Hex };
struct Tag {
  std::uint32_t type;
  Form form;
  std::size_t length;
};

// Each string form's length includes its opening quote, so the caller can hand the rest straight
// to `unescape` up to the closing quote.
std::optional<Tag> dataTag(std::string_view s) {
  if (s.starts_with("\"")) return Tag{regtype::Sz, Form::String, 1};
  if (s.starts_with("str:\"")) return Tag{regtype::Sz, Form::String, 5};
  if (s.starts_with("str(2):\"")) return Tag{regtype::ExpandSz, Form::String, 8};
  if (s.starts_with("str(7):\"")) return Tag{regtype::MultiSz, Form::String, 8};
  if (s.starts_with("dword:")) return Tag{regtype::Dword, Form::Dword, 6};
  if (auto hex = regvalue::hexTag(s)) return Tag{hex->first, Form::Hex, hex->second};
  return std::nullopt;
}

// Parses the value starting at lines[i] (already trimmed at the front into `first`);
// `i` moves past continuation lines on success.
std::optional<Value> parseValue(const std::vector<std::string_view>& lines, std::size_t& i,
                                std::string_view first) {
  // The caller passes only lines beginning with '@' or '"', so `front()` is safe here.
  Value v;
  std::string_view s = first;
  if (s.front() == '@') {
    s.remove_prefix(1);
  } else {
    auto name = unescape(s.substr(1), '"');
    if (!name) return std::nullopt;
    v.name = std::move(name->first);
    s.remove_prefix(1 + name->second);
  }
  s = skipSpaces(s);
  if (s.empty() || s.front() != '=') return std::nullopt;
  s = skipSpaces(s.substr(1));
  auto tag = dataTag(s);
  if (!tag) return std::nullopt;
  s.remove_prefix(tag->length);
  v.data.type = tag->type;
  std::size_t last = i;
  switch (tag->form) {
    case Form::String: {
      auto str = unescape(s, '"');
      if (!str) return std::nullopt;
      v.data.data = utf16::toLeBytes(str->first) + std::string(2, '\0');
      break;
    }
    case Form::Dword: {
      // Zero digits (a bare "dword:") rejects the line, which then stays a kept line.
      const regvalue::HexNumber x = regvalue::hexNumber(s);  // more than eight digits saturate
      if (x.digits == 0) return std::nullopt;
      const std::uint32_t d = x.value;
      v.data.data = std::string{static_cast<char>(d & 0xFF), static_cast<char>((d >> 8) & 0xFF),
                                static_cast<char>((d >> 16) & 0xFF), static_cast<char>(d >> 24)};
      break;
    }
    case Form::Hex: {
      // Each pass reads one line's hex bytes. A continuation needs a lone trailing backslash, a
      // following line, and a non-blank next line; `last` counts the lines consumed.
      for (;;) {
        if (!regvalue::hexBytes(s, v.data.data, std::string_view::npos)) return std::nullopt;
        s = skipSpaces(s);
        if (s.empty()) break;
        // The backslash must end the line, and the data goes on in a line of its own: anything
        // else is no value this reader would write back the same way, so it stays a kept line.
        if (s.front() != '\\' || !skipSpaces(s.substr(1)).empty() || last + 1 >= lines.size())
          return std::nullopt;
        s = skipSpaces(lines[++last]);
        if (s.empty()) return std::nullopt;
      }
      break;
    }
  }
  // `raw` holds the value's lines joined by newlines (without '\r'), so an unchanged value is
  // written back exactly as it was read.
  for (std::size_t k = i; k <= last; ++k) {
    if (k > i) v.raw += '\n';
    v.raw += lines[k];
  }
  i = last;
  return v;
}

// Lookups go through `index` under the folded name, so callers must first check `child` for a
// case-insensitive duplicate. Sorted insertion goes before the first sibling that compares
// greater, and `parse` appends instead to keep file order.
Key* addChild(Key& parent, std::u16string name, bool sorted) {
  auto key = std::make_unique<Key>();
  key->name = std::move(name);
  key->parent = &parent;
  Key* raw = key.get();
  parent.index.emplace(utf16::fold(raw->name), raw);
  if (sorted) {
    auto it = std::find_if(parent.children.begin(), parent.children.end(),
                           [&](const auto& c) { return utf16::compareFolded(c->name, raw->name) > 0; });
    parent.children.insert(it, std::move(key));
  } else {
    parent.children.push_back(std::move(key));
  }
  return raw;
}

// The root is written only if the file had a header for it or it holds entries. Other keys are
// written if they came from the file, hold entries, or have no children, so empty created leaves
// survive. A pure intermediate key is written only if it has an option other than #time=.
bool emitted(const Key& k) {
  if (!k.parent) return k.fromFile || !k.entries.empty();
  if (k.fromFile || !k.entries.empty() || k.children.empty()) return true;
  return std::any_of(k.options.begin(), k.options.end(),
                     [](const std::string& o) { return !o.starts_with("#time="); });
}

bool endsInBackslash(std::string_view line) {
  while (!line.empty() && isSpace(line.back())) line.remove_suffix(1);
  return !line.empty() && line.back() == '\\';
}

void serializeKey(const Key& k, std::string& out) {
  if (emitted(k)) {
    out += '\n';
    if (!k.header.empty()) {
      out += k.header;
      out += '\n';
      for (const auto& o : k.options) out.append(o).append("\n");
    } else {
      // For example, a `modif` of 0x1D9ABCD12345678 gives the line #time=1d9abcd12345678. The high
      // half is unpadded and the low half is padded to eight digits.
      out += "[" + dumpPath(k) + "] " + std::to_string(unixFromFileTime(k.modif)) + "\n";
      char buf[40];
      std::snprintf(buf, sizeof buf, "#time=%x%08x", static_cast<unsigned>(k.modif >> 32),
                    static_cast<unsigned>(k.modif & 0xFFFFFFFFu));
      out.append(buf).append("\n");
      for (const auto& o : k.options) {
        if (!o.starts_with("#time=")) out.append(o).append("\n");
      }
    }
    bool openEnd = false;
    for (const auto& e : k.entries) {
      // A kept line that ends in a backslash is a value that could not be read; a blank line
      // keeps whatever follows it from reading as its continuation, as it did not in the file
      // (blank lines, options or another block of this key stood between).
      if (openEnd) out += '\n';
      openEnd = !e.isValue && endsInBackslash(e.line);
      if (!e.isValue) {
        out.append(e.line).append("\n");
      } else if (!e.value.raw.empty()) {
        out.append(e.value.raw).append("\n");
      } else {
        out.append(dumpValue(e.value)).append("\n");
      }
    }
  }
  // Children are visited even when this key's own block is omitted.
  for (const auto& c : k.children) serializeKey(*c, out);
}

}  // namespace

std::uint64_t fileTimeFromUnix(std::int64_t seconds) {
  std::int64_t s = seconds + kSeconds1601To1970;
  // Times before 1601 clamp to 0.
  return s < 0 ? 0 : static_cast<std::uint64_t>(s) * kTicksPerSecond;
}

std::int64_t unixFromFileTime(std::uint64_t ticks) {
  // Integer division drops sub-second ticks, so converting to ticks and back is exact only for
  // whole seconds.
  return static_cast<std::int64_t>(ticks / kTicksPerSecond) - kSeconds1601To1970;
}

Key* Key::child(std::u16string_view n) const {
  auto it = index.find(utf16::fold(n));
  return it == index.end() ? nullptr : it->second;
}

// This is a linear scan that skips kept lines, and the name comparison ignores case.
Value* Key::findValue(std::u16string_view n) {
  for (auto& e : entries) {
    if (e.isValue && utf16::equalFolded(e.value.name, n)) return &e.value;
  }
  return nullptr;
}

const Value* Key::findValue(std::u16string_view n) const {
  return const_cast<Key*>(this)->findValue(n);
}

// Any option line starting with "#link" marks the key as a link.
bool Key::isLink() const {
  return std::any_of(options.begin(), options.end(),
                     [](const std::string& o) { return o.starts_with("#link"); });
}

Hive::Hive(std::vector<std::string> preamble)
    : preamble_(std::move(preamble)), root_(std::make_unique<Key>()) {}
Hive::Hive(Hive&&) noexcept = default;
Hive& Hive::operator=(Hive&&) noexcept = default;
Hive::~Hive() = default;

std::vector<std::string> Hive::defaultPreamble(std::u16string_view base, HiveArch arch) {
  std::string rel;
  // Each component is preceded by an escaped backslash, so the base {Machine} gives the line ";;
  // All keys relative to \\Machine".
  for (const auto& c : splitPath(base)) rel += "\\\\" + regvalue::escapeWine(c, '[', ']');
  return {std::string(kHeaderLine), std::string(kRelativeTo) + rel, "", std::string(hiveArchLine(arch))};
}

WPath Hive::base() const {
  for (const auto& line : preamble_) {
    if (!line.starts_with(kRelativeTo)) continue;
    std::string rest = line.substr(kRelativeTo.size());
    // The appended newline serves as the terminator, so `unescape` reads to the end of the line.
    auto parsed = unescape(rest + '\n', '\n');
    if (!parsed) continue;
    // Wine 8 writes "REGISTRY\\Machine", earlier versions "\\Machine".
    WPath b = splitPath(parsed->first);
    if (!b.empty() && utf16::equalFolded(b.front(), u"REGISTRY")) b.erase(b.begin());
    return b;
  }
  return {};
}

HiveArch Hive::arch() const {
  for (const auto& line : preamble_) {
    // The first line `hiveArchOfLine` recognises decides; with none, the hive counts as Win32.
    if (auto a = hiveArchOfLine(line)) return *a;
  }
  return HiveArch::Win32;
}

bool Hive::empty() const {
  return root_->children.empty() && root_->entries.empty();
}

Hive Hive::parse(std::string_view text) {
  Hive h;
  const auto lines = splitLines(text);
  Key* cur = nullptr;
  std::uint64_t stamp = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    std::string_view p = skipSpaces(line);
    // Blank lines inside keys are dropped, because the writer puts one before each key anyway.
    // Blank lines before the first key stay in the preamble.
    if (p.empty()) {
      if (!cur) h.preamble_.emplace_back(line);
      continue;
    }
    auto keep = [&] {
      if (cur) {
        Entry e;
        e.line = std::string(line);
        cur->entries.push_back(std::move(e));
      } else {
        h.preamble_.emplace_back(line);
      }
    };
    switch (p.front()) {
      case '[': {
        auto path = unescape(p.substr(1), ']');
        if (!path) {
          keep();
          break;
        }
        Key* k = h.root_.get();
        for (auto& comp : splitPath(path->first)) {
          Key* c = k->child(comp);
          k = c ? c : addChild(*k, comp, false);
        }
        std::string_view rest = skipSpaces(p.substr(1 + path->second));
        std::uint64_t secs = 0;
        bool haveSecs = false;
        // Digits stop counting once the value reaches 2^40, which keeps the multiplication from
        // overflowing; further digits are ignored.
        while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9' && secs < (1ull << 40)) {
          secs = secs * 10 + (rest.front() - '0');
          rest.remove_prefix(1);
          haveSecs = true;
        }
        stamp = haveSecs ? fileTimeFromUnix(static_cast<std::int64_t>(secs)) : 0;
        // A repeated header reopens the same key: its first header line is kept, and later blocks
        // append their lines to it. A time already set by a #time line wins over the header's
        // seconds.
        if (!k->fromFile) {
          k->fromFile = true;
          k->header = std::string(line);
          if (!k->modif) k->modif = stamp;
        }
        cur = k;
        break;
      }
      case '@':
      case '"': {
        if (!cur) {
          keep();
          break;
        }
        std::size_t at = i;
        auto v = parseValue(lines, at, p);
        if (!v) {
          keep();
          break;
        }
        // Moving `i` to the last continuation line lets the loop's increment resume after the
        // value.
        i = at;
        if (Value* old = cur->findValue(v->name)) {
          *old = std::move(*v);  // the later line wins, as in Wine
        } else {
          Entry e;
          e.isValue = true;
          e.value = std::move(*v);
          cur->entries.push_back(std::move(e));
        }
        break;
      }
      case '#': {
        if (!cur) {
          keep();
          break;
        }
        // Hex digits are read until the first non-hex character; beyond 16 digits the high bits
        // shift out. The option line is still stored, so an untouched key writes it back.
        if (p.starts_with("#time=")) {
          std::uint64_t t = 0;
          for (char c : p.substr(6)) {
            if (!isHex(c)) break;
            t = (t << 4) | static_cast<unsigned>(hexVal(c));
          }
          cur->modif = t;
        }
        cur->options.emplace_back(line);
        break;
      }
      default:
        keep();
        break;
    }
  }
  // The empty line before the first key belongs to the key (the writer puts one before each).
  while (!h.preamble_.empty() && skipSpaces(h.preamble_.back()).empty()) h.preamble_.pop_back();
  return h;
}

std::string Hive::serialize() const {
  std::string out;
  // The header line is added only when the preamble lacks it. Reparsing the output puts it first
  // in the preamble, so a second serialize gives the same text.
  if (preamble_.empty() || preamble_.front() != kHeaderLine) out.append(kHeaderLine).append("\n");
  for (const auto& p : preamble_) out.append(p).append("\n");
  serializeKey(*root_, out);
  return out;
}

Key* Hive::resolve(const WPath& path, bool create, bool followLast, std::uint64_t now, int depth) const {
  if (depth > kMaxLinkDepth) return nullptr;
  Key* k = root_.get();
  for (std::size_t i = 0; i < path.size(); ++i) {
    Key* c = k->child(path[i]);
    if (!c) {
      if (!create) return nullptr;
      c = addChild(*k, path[i], true);
      touch(*k, now);
      touch(*c, now);
    }
    k = c;
    // A link key that is the last component is returned itself when `followLast` is false, which
    // lets `remove` delete the link rather than its target.
    if (!k->isLink() || (!followLast && i + 1 == path.size())) continue;
    const Value* target = k->findValue(u"SymbolicLinkValue");
    if (!target || target->data.type != regtype::Link) continue;
    // "\Registry\<base>\rest" names a key of this hive; other targets are not followed.
    WPath t = splitPath(utf16::fromLeBytes(target->data.data));
    WPath b = base();
    if (t.size() < b.size() + 1 || !utf16::equalFolded(t[0], u"Registry")) continue;
    bool inside = true;
    for (std::size_t j = 0; j < b.size(); ++j) inside = inside && utf16::equalFolded(t[j + 1], b[j]);
    if (!inside) continue;
    WPath rest(t.begin() + 1 + static_cast<std::ptrdiff_t>(b.size()), t.end());
    // Link data may carry a terminating NUL, which would otherwise stay in the last component
    // name.
    if (!rest.empty() && !rest.back().empty() && rest.back().back() == u'\0') rest.back().pop_back();
    rest.insert(rest.end(), path.begin() + static_cast<std::ptrdiff_t>(i) + 1, path.end());
    return resolve(rest, create, followLast, now, depth + 1);
  }
  return k;
}

Key* Hive::find(const WPath& path, bool followLast) const {
  return resolve(path, false, followLast, 0, 0);
}

Key* Hive::create(const WPath& path, std::uint64_t now) {
  return resolve(path, true, true, now, 0);
}

bool Hive::remove(const WPath& path, std::uint64_t now) {
  // An empty path would name the root, which has no parent to remove it from.
  if (path.empty()) return false;
  Key* k = resolve(path, false, false, now, 0);
  if (!k || !k->parent) return false;
  Key* parent = k->parent;
  parent->index.erase(utf16::fold(k->name));
  // Destroying the owning pointer frees the whole subtree, so `Key` pointers into it held by
  // callers become dangling.
  std::erase_if(parent->children, [&](const auto& c) { return c.get() == k; });
  touch(*parent, now);
  return true;
}

void Hive::setValue(Key& key, std::u16string_view name, const RegistryValue& value, std::uint64_t now) {
  if (Value* v = key.findValue(name)) {
    // When the value is unchanged, the key's time is not touched either.
    if (v->data == value) return;  // unchanged: leave the loaded line alone
    v->data = value;
    v->raw.clear();
  } else {
    Entry e;
    e.isValue = true;
    e.value.name = std::u16string(name);
    e.value.data = value;
    // A new value goes before the first value whose folded name sorts after it. Kept lines do not
    // take part in the comparison.
    auto it = std::find_if(key.entries.begin(), key.entries.end(), [&](const Entry& x) {
      return x.isValue && utf16::compareFolded(x.value.name, name) > 0;
    });
    key.entries.insert(it, std::move(e));
  }
  touch(key, now);
}

bool Hive::deleteValue(Key& key, std::u16string_view name, std::uint64_t now) {
  // Only the first match is removed; `parse` and `setValue` never leave two values with the same
  // folded name.
  auto it = std::find_if(key.entries.begin(), key.entries.end(),
                         [&](const Entry& x) { return x.isValue && utf16::equalFolded(x.value.name, name); });
  if (it == key.entries.end()) return false;
  key.entries.erase(it);
  touch(key, now);
  return true;
}

}  // namespace platform::reghive
