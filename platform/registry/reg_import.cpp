/*
 * Applies a regedit .reg file, REGEDIT4 or version 5, to a Registry line by line. decode picks the
 * encoding from a byte-order mark or from the file's head. run then requires the first non-blank
 * line to be one of the two headers; otherwise it returns with recognised false and writes
 * nothing. After that, key lines go to keyLine, which sets the current root and path, and value
 * lines go to valueLine, which writes into them. A bad line adds a numbered error and processing
 * continues with the next line.
 */
#include "platform/registry/reg_import.h"

#include <optional>
#include <system_error>

#include "platform/fs/host_file.h"
#include "platform/registry/registry.h"
#include "platform/registry/value_text.h"
#include "platform/text/utf16.h"

namespace platform {
namespace {

using std::u16string;
using std::u16string_view;

// A distribution's "vtu.reg" holds a few keys; a file this large is none of ours.
constexpr std::size_t kMaxRegFileBytes = 64u << 20;

// CR counts as blank, so trim removes the CR left on each line of a CR LF file.
bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r';
}
u16string_view trim(u16string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// `unicode` tells valueLine whether hex(2) and hex(7) bytes are already UTF-16 or are ANSI to
// convert.
u16string decode(std::string_view bytes, bool& unicode) {
  unicode = false;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    unicode = true;
    return utf16::fromLeBytes(bytes.substr(2));
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    unicode = true;
    return utf16::fromUtf8Lenient(bytes.substr(3));
  }
  // Without a byte-order mark: REGEDIT4 files are ANSI; version 5 files written by hand on this
  // host are usually UTF-8, and the lenient decoder keeps any other byte as it is.
  std::string_view head = bytes.substr(0, 64);
  // Only the first 64 bytes are searched for the version 5 header.
  if (head.find("Windows Registry Editor") != std::string_view::npos) {
    unicode = true;
    return utf16::fromUtf8Lenient(bytes);
  }
  return utf16::fromAnsi(bytes);
}

// Splits on LF only, and a final LF adds no empty last line; any CR stays in the line until trim
// removes it.
std::vector<u16string_view> lines(u16string_view text) {
  std::vector<u16string_view> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(u'\n', pos);
    if (end == u16string_view::npos) end = text.size();
    out.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

// A quoted text with regedit's escapes. `s` starts after the opening quote; returns the text
// and moves `s` past the closing quote.
std::optional<u16string> quoted(u16string_view& s) {
  auto text = regvalue::unescape(s, u'"', regvalue::Escapes::Regedit);
  if (!text) return std::nullopt;
  s.remove_prefix(text->second);
  return std::move(text->first);
}

// "rest is empty or a comment"
bool onlyComment(u16string_view s) {
  s = trim(s);
  return s.empty() || s.front() == u';';
}

// haveKey is cleared by every key line and set again only after a key was created, so values after
// a failed key line or a deletion line are reported as outside a key instead of landing in the
// previous key.
struct Importer {
  Registry& reg;
  RegImportResult result;
  bool unicode = false;
  bool haveKey = false;
  RootKey root = RootKey::LocalMachine;
  std::string path;

  void error(std::size_t line, const std::string& what) {
    result.errors.push_back("line " + std::to_string(line) + ": " + what);
  }

  void keyLine(std::size_t n, u16string_view s) {
    haveKey = false;
    // "[-" marks a deletion. The last ']' closes the name, so a ']' inside the name is kept, and
    // after it only a ';' comment may follow.
    bool del = s.size() > 1 && s[1] == u'-';
    std::size_t close = s.rfind(u']');
    if (close == u16string_view::npos) {
      error(n, "key line without closing bracket");
      return;
    }
    if (!onlyComment(s.substr(close + 1))) {
      error(n, "text after the key name");
      return;
    }
    // The name skips "[" or "[-". For "[HKCU\Software\X]", rootText is "HKCU", which rootFromName
    // accepts like the long name, and sub is "Software\X"; with no backslash, sub is empty and
    // means the root itself.
    u16string_view full = s.substr(del ? 2 : 1, close - (del ? 2 : 1));
    std::size_t slash = full.find(u'\\');
    std::string rootText = utf16::toAnsi(full.substr(0, slash));
    auto r = rootFromName(rootText);
    if (!r) {
      error(n, "unknown root key \"" + rootText + "\"");
      return;
    }
    std::string sub = slash == u16string_view::npos ? std::string() : utf16::toAnsi(full.substr(slash + 1));
    if (del) {
      if (reg.deleteKey(*r, sub)) ++result.deletions;
      return;  // deleting a missing key is no error, as in regedit
    }
    if (!reg.createKey(*r, sub)) {
      error(n, "cannot create key \"" + utf16::toAnsi(full) + "\"");
      return;
    }
    ++result.keysOpened;
    haveKey = true;
    root = *r;
    path = sub;
  }

  void valueLine(std::size_t n, const std::vector<u16string_view>& all, std::size_t& i) {
    u16string_view s = trim(all[i]);
    u16string name;
    // run calls this only for a trimmed line starting with '@' or '"', so front() exists and a '"'
    // is the name's opening quote.
    if (s.front() == u'@') {
      s.remove_prefix(1);
    } else {
      s.remove_prefix(1);
      auto q = quoted(s);
      if (!q) {
        error(n, "value name without closing quote");
        return;
      }
      name = std::move(*q);
    }
    s = trim(s);
    if (s.empty() || s.front() != u'=') {
      error(n, "value without \"=\"");
      return;
    }
    s = trim(s.substr(1));
    // The key is checked only after the name and '=' parsed, so a syntax error is reported as such
    // even outside a key.
    if (!haveKey) {
      error(n, "value outside a key");
      return;
    }
    const std::string aname = utf16::toAnsi(name);
    if (s == u"-") {
      if (reg.deleteValue(root, path, aname)) ++result.deletions;
      return;
    }
    RegistryValue v;
    if (!s.empty() && s.front() == u'"') {
      s.remove_prefix(1);
      auto q = quoted(s);
      if (!q || !onlyComment(s)) {
        error(n, "malformed string value");
        return;
      }
      // Stored as UTF-16LE with its terminating NUL, two zero bytes.
      v = {regtype::Sz, utf16::toLeBytes(*q) + std::string(2, '\0')};
    } else if (s.starts_with(u"dword:")) {
      s.remove_prefix(6);
      const regvalue::HexNumber x = regvalue::hexNumber(s);
      // One to eight hex digits are accepted, with only a comment after them: "dword:0000ffff"
      // gives 65535, and nine digits are rejected.
      if (x.digits == 0 || x.digits > 8 || !onlyComment(s.substr(x.digits))) {
        error(n, "malformed dword value");
        return;
      }
      v = RegistryValue::fromDword(x.value);
    } else if (s.starts_with(u"hex:") || s.starts_with(u"hex(")) {
      // hexTag gives the value type and the length of the tag consumed.
      auto tag = regvalue::hexTag(s);
      if (!tag) {
        error(n, "malformed hex type");
        return;
      }
      const std::uint32_t type = tag->first;
      s.remove_prefix(tag->second);
      std::string bytes;
      // A line that ends in a backslash after its bytes continues on the next line. Reading that
      // line through ++i advances run's own index, so continued lines are not parsed again as
      // lines of their own. Every error is still reported at the value's first line.
      for (;;) {
        s = trim(s);
        if (!regvalue::hexBytes(s, bytes, 2)) {  // regedit writes two digits a byte
          error(n, "malformed hex data");
          return;
        }
        if (!s.empty() && s.front() == u'\\' && trim(s.substr(1)).empty()) {
          if (i + 1 >= all.size()) {
            error(n, "hex data continues past the end of the file");
            return;
          }
          s = all[++i];
          continue;
        }
        if (!onlyComment(s)) {
          error(n, "malformed hex data");
          return;
        }
        break;
      }
      if (!unicode && (type == regtype::ExpandSz || type == regtype::MultiSz)) {
        // REGEDIT4 writes these as ANSI bytes; the registry holds them as UTF-16.
        bytes = utf16::toLeBytes(utf16::fromAnsi(bytes));
      }
      v = {type, bytes};
    } else {
      error(n, "unknown value type");
      return;
    }
    if (reg.writeValue(root, path, aname, v)) {
      ++result.valuesWritten;
    } else {
      error(n, "cannot write value \"" + aname + "\"");
    }
  }

  // An unrecognised header leaves the whole file unapplied, so a text that is no .reg file changes
  // nothing.
  void run(std::string_view bytes) {
    u16string text = decode(bytes, unicode);
    auto all = lines(text);
    std::size_t i = 0;
    while (i < all.size() && trim(all[i]).empty()) ++i;
    if (i >= all.size()) return;
    u16string_view first = trim(all[i]);
    if (first == u"REGEDIT4") {
      unicode = false;
    } else if (first != u"Windows Registry Editor Version 5.00") {
      return;
    }
    result.recognised = true;
    for (++i; i < all.size(); ++i) {
      u16string_view s = trim(all[i]);
      std::size_t n = i + 1;
      // Lines starting with '#' are skipped like ';' comments.
      if (s.empty() || s.front() == u';' || s.front() == u'#') continue;
      if (s.front() == u'[') {
        keyLine(n, s);
      } else if (s.front() == u'@' || s.front() == u'"') {
        valueLine(n, all, i);
      } else {
        error(n, "unrecognised line");
      }
    }
  }
};

}  // namespace

RegImportResult importRegText(Registry& registry, std::string_view fileBytes) {
  Importer imp{registry, {}};
  imp.run(fileBytes);
  return imp.result;
}

// Read failures, both a thrown system_error and a file that cannot be read, come back as a result
// with one error and recognised false.
RegImportResult importRegFile(Registry& registry, const std::filesystem::path& file) {
  std::optional<HostFileContents> read;
  try {
    read = readHostFile(file, kMaxRegFileBytes);
  } catch (const std::system_error& e) {
    RegImportResult r;
    r.errors.push_back(e.what());
    return r;
  }
  if (!read) {
    RegImportResult r;
    r.errors.push_back("cannot open " + file.string());
    return r;
  }
  return importRegText(registry, read->bytes);
}

}  // namespace platform
