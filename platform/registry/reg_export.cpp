/*
 * Builds the text of a regedit export by walking the registry from one key downwards.
 * exportRegText trims the path and checks the key exists, then exportKey writes the key's
 * bracketed line, one line per value and a blank line, and then recurses into each subkey in the
 * order subkeyNames gives them. exportRegKey puts the FF FE byte-order mark in front and encodes
 * the text as UTF-16LE.
 */
#include "platform/registry/reg_export.h"

#include <cstdio>

#include "platform/text/utf16.h"

namespace platform {
namespace {

std::u16string ascii(std::string_view s) {
  return std::u16string(s.begin(), s.end());
}

// Lowercase two-digit bytes joined by commas with no line continuation, so long data stays on one
// line; bytes 0x01 0xAB give "01,ab".
std::u16string hexBytes(std::string_view bytes) {
  std::u16string out;
  char buf[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
    if (i) out += u',';
    out += ascii(buf);
  }
  return out;
}

std::u16string quotedText(std::u16string_view s) {
  std::u16string out = u"\"";
  for (char16_t c : s) {
    if (c == u'\\' || c == u'"') out += u'\\';
    out += c;
  }
  return out + u"\"";
}

// A DWORD of exactly four bytes is written as "dword:%08x", so 255 gives dword:000000ff. A REG_SZ
// of even length loses one trailing NUL and is quoted only when no CR, LF or NUL is left.
// Otherwise it falls through to "hex(1):". REG_BINARY uses "hex:", and every other type uses
// hex(N) with N in hex, so type 7 gives hex(7):.
std::u16string valueText(const RegistryValue& v) {
  if (v.type == regtype::Dword && v.data.size() == 4) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x", *v.asDword());
    return ascii(buf);
  }
  if (v.type == regtype::Sz && v.data.size() % 2 == 0) {
    std::u16string text = utf16::fromLeBytes(v.data);
    if (!text.empty() && text.back() == u'\0') text.pop_back();
    if (text.find_first_of(u"\r\n", 0) == std::u16string::npos && text.find(u'\0') == std::u16string::npos)
      return quotedText(text);
  }
  if (v.type == regtype::Binary) return u"hex:" + hexBytes(v.data);
  char buf[24];
  std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
  return ascii(buf) + hexBytes(v.data);
}

void exportKey(const Registry& reg, RootKey root, const std::string& path, std::u16string& out) {
  // The key line names the root by its long name, for example [HKEY_CURRENT_USER\Software\X].
  out += u"[" + utf16::fromAnsi(std::string(rootName(root)) + (path.empty() ? "" : "\\" + path)) + u"]\r\n";
  for (const std::string& name : reg.valueNames(root, path)) {
    std::optional<RegistryValue> v = reg.readValue(root, path, name);
    // A name that readValue cannot find again is skipped rather than written without data.
    if (!v) continue;
    out += (name.empty() ? std::u16string(u"@") : quotedText(utf16::fromAnsi(name))) + u"=" + valueText(*v) +
           u"\r\n";
  }
  out += u"\r\n";
  for (const std::string& sub : reg.subkeyNames(root, path))
    exportKey(reg, root, path.empty() ? sub : path + "\\" + sub, out);
}

}  // namespace

std::optional<std::u16string> exportRegText(const Registry& registry, RootKey root, std::string_view path) {
  std::string p(path);
  while (!p.empty() && p.front() == '\\') p.erase(0, 1);
  while (!p.empty() && p.back() == '\\') p.pop_back();
  // An empty path means the root itself and is exported without the existence check.
  if (!p.empty() && !registry.keyExists(root, p)) return std::nullopt;
  std::u16string out = u"Windows Registry Editor Version 5.00\r\n\r\n";
  exportKey(registry, root, p, out);
  return out;
}

std::optional<std::string> exportRegKey(const Registry& registry, RootKey root, std::string_view path) {
  std::optional<std::u16string> text = exportRegText(registry, root, path);
  if (!text) return std::nullopt;
  return std::string("\xFF\xFE", 2) + utf16::toLeBytes(*text);
}

}  // namespace platform
