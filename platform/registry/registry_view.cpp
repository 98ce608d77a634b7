/*
 * Maps a 32-bit program's HKLM-relative path to where it lands in a 64-bit machine's hive.
 * redirectMachinePath takes the first rule that fits: paths outside Software, or already naming
 * Wow6432Node, stay as they are; under Software\Classes only listed or Wow6432Node-held class keys
 * move; prefixes from sharedKeys() get their 64-bit name; everything else gains Wow6432Node after
 * Software. Components compare case-folded, and split() turns the shared-key strings into
 * components for that comparison.
 */
#include "platform/registry/registry_view.h"

#include "platform/text/utf16.h"

namespace platform::regview {

namespace {

constexpr std::u16string_view kWow = u"Wow6432Node";

// A path relative to HKLM\Software, split at backslashes.
Path split(std::u16string_view path) {
  Path out;
  std::size_t pos = 0;
  // Looping while pos <= size emits a component after every backslash, so "A\B" gives {A, B},
  // while an empty string gives one empty component.
  while (pos <= path.size()) {
    std::size_t end = path.find(u'\\', pos);
    if (end == std::u16string_view::npos) end = path.size();
    out.emplace_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

// `path` from index `from` on begins with `prefix`.
bool startsWith(const Path& path, std::size_t from, const Path& prefix) {
  // Whole components are compared, so "Policies" matches "Policies\X" but not "PoliciesX". A path
  // shorter than the prefix cannot match.
  if (path.size() - from < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (!utf16::equalFolded(path[from + i], prefix[i])) return false;
  }
  return true;
}

// The Classes keys Windows keeps apart for 32-bit programs.
constexpr std::u16string_view kRedirectedClasses[] = {u"CLSID", u"DirectShow", u"Interface", u"Media Type",
                                                      u"MediaFoundation"};

}  // namespace

const std::vector<SharedKey>& sharedKeys() {
  static const std::vector<SharedKey> keys = [] {
    // Shared under the same name in both views.
    constexpr std::u16string_view same[] = {
        u"Microsoft\\Clients",
        u"Microsoft\\Cryptography\\Calais\\Current",
        u"Microsoft\\Cryptography\\Calais\\Readers",
        u"Microsoft\\Cryptography\\Services",
        u"Microsoft\\CTF\\SystemShared",
        u"Microsoft\\CTF\\TIP",
        u"Microsoft\\DFS",
        u"Microsoft\\Driver Signing",
        u"Microsoft\\EnterpriseCertificates",
        u"Microsoft\\EventSystem",
        u"Microsoft\\MSMQ",
        u"Microsoft\\Non-Driver Signing",
        u"Microsoft\\Notepad\\DefaultFonts",
        u"Microsoft\\OLE",
        u"Microsoft\\RAS",
        u"Microsoft\\RPC",
        u"Microsoft\\SystemCertificates",
        u"Microsoft\\TermServLicensing",
        u"Microsoft\\Transaction Server",
        u"Microsoft\\Windows\\CurrentVersion\\App Paths",
        u"Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cursors\\Schemes",
        u"Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers",
        u"Microsoft\\Windows\\CurrentVersion\\Explorer\\DriveIcons",
        u"Microsoft\\Windows\\CurrentVersion\\Explorer\\KindMap",
        u"Microsoft\\Windows\\CurrentVersion\\Group Policy",
        u"Microsoft\\Windows\\CurrentVersion\\Policies",
        u"Microsoft\\Windows\\CurrentVersion\\PreviewHandlers",
        u"Microsoft\\Windows\\CurrentVersion\\Setup",
        u"Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations",
        u"Microsoft\\Windows NT\\CurrentVersion\\Console",
        u"Microsoft\\Windows NT\\CurrentVersion\\FontDpi",
        u"Microsoft\\Windows NT\\CurrentVersion\\FontLink",
        u"Microsoft\\Windows NT\\CurrentVersion\\FontMapper",
        u"Microsoft\\Windows NT\\CurrentVersion\\Fonts",
        u"Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
        u"Microsoft\\Windows NT\\CurrentVersion\\Gre_Initialize",
        u"Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options",
        u"Microsoft\\Windows NT\\CurrentVersion\\LanguagePack",
        u"Microsoft\\Windows NT\\CurrentVersion\\NetworkCards",
        u"Microsoft\\Windows NT\\CurrentVersion\\Perflib",
        u"Microsoft\\Windows NT\\CurrentVersion\\Ports",
        u"Microsoft\\Windows NT\\CurrentVersion\\Print",
        u"Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
        u"Microsoft\\Windows NT\\CurrentVersion\\Time Zones",
        u"Policies",
        u"Registered Applications",
        u"Wine\\Ports",
    };
    std::vector<SharedKey> out;
    // Each key listed here maps to itself, so matching it only keeps the path out of Wow6432Node.
    for (auto p : same) out.push_back({p, p});
    // Shared under another name: the old place of the time zones, and the MSInfo key as Windows
    // documents its 32-bit name.
    out.push_back({u"Microsoft\\Windows\\CurrentVersion\\Time Zones",
                   u"Microsoft\\Windows NT\\CurrentVersion\\Time Zones"});
    out.push_back(
        {u"Microsoft\\Software\\Microsoft\\Shared Tools\\MSInfo", u"Microsoft\\Shared Tools\\MSInfo"});
    return out;
  }();
  return keys;
}

Path redirectMachinePath(const Path& path, const KeyTest& ownKey) {
  // The checks ignore case, and the returned path keeps the caller's spelling of every component.
  if (path.empty() || !utf16::equalFolded(path[0], u"Software")) return path;
  if (path.size() >= 2 && utf16::equalFolded(path[1], kWow)) return path;

  // Software\Classes itself and anything already under Classes\Wow6432Node stay; otherwise only
  // the third component decides.
  if (path.size() >= 2 && utf16::equalFolded(path[1], u"Classes")) {
    if (path.size() < 3 || utf16::equalFolded(path[2], kWow)) return path;
    bool redirected = false;
    for (auto k : kRedirectedClasses) redirected = redirected || utf16::equalFolded(path[2], k);
    // The KeyTest may be empty, and then only the five fixed names move. Otherwise
    // Software\Classes\Foo\Bar goes to Software\Classes\Wow6432Node\Foo\Bar when Wow6432Node\Foo
    // is a key of its own.
    if (!redirected && ownKey) redirected = ownKey({path[0], path[1], std::u16string(kWow), path[2]});
    if (!redirected) return path;
    Path out{path[0], path[1], std::u16string(kWow)};
    out.insert(out.end(), path.begin() + 2, path.end());
    return out;
  }

  // The first entry whose 32-bit components begin the rest of the path wins, and the tail is kept:
  // Software\Microsoft\Windows\CurrentVersion\Time Zones\X becomes Software\Microsoft\Windows
  // NT\CurrentVersion\Time Zones\X.
  for (const SharedKey& k : sharedKeys()) {
    const Path from = split(k.path32);
    if (!startsWith(path, 1, from)) continue;
    Path out{path[0]};
    for (auto& c : split(k.path64)) out.push_back(std::move(c));
    out.insert(out.end(), path.begin() + 1 + static_cast<std::ptrdiff_t>(from.size()), path.end());
    return out;
  }

  // Software\Vendor\App becomes Software\Wow6432Node\Vendor\App. Software alone becomes
  // Software\Wow6432Node, because no shared prefix fits an empty tail.
  Path out{path[0], std::u16string(kWow)};
  out.insert(out.end(), path.begin() + 1, path.end());
  return out;
}

}  // namespace platform::regview
