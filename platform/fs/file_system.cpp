// Path mapping between Windows paths and the host folders of the root's drives.
#include "platform/fs/file_system.h"

#include "platform/fs/file_system_internal.h"
#include "platform/fs/media_drives.h"
#include "platform/fs/share_table.h"
#include "platform/fs/system32_redirect.h"
#include "platform/fs/windows_path.h"
#include "platform/text/ansi.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

// The system folder is redirected only for a 32-bit view over a 64-bit root. The media drives are
// given the root's host folder.
FileSystem::FileSystem(SystemRoot& root, FileSystemView view)
    : root_(root),
      redirectSystemFolder_(view == FileSystemView::Bits32 && root.is64Bit()),
      shares_(std::make_shared<ShareTable>()),
      media_(std::make_unique<MediaDrives>(root.hostDir())) {}
FileSystem::~FileSystem() = default;

// Accepts either letter case and gives nothing outside A-Z. A medium mapped by this object wins,
// and a letter held by another run is hidden. Otherwise the link ROOT/dosdevices/x: is followed,
// and a missing or broken target, or one that is not a folder, gives nothing. For example, 'd' is
// upper-cased to 'D' for the range check and lower-cased to 'd' for the lookups.
std::optional<fs::path> FileSystem::driveTarget(char letter) const {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const char lower = static_cast<char>(letter - 'A' + 'a');
  switch (media_->owner(lower)) {
    case MediaDrives::Owner::ThisRun:
      return media_->target(lower);
    case MediaDrives::Owner::OtherRun:
      return std::nullopt;
    case MediaDrives::Owner::Nobody:
      break;
  }
  std::string name{lower, ':'};
  std::error_code ec;
  fs::path link = root_.dosDevicesDir() / name;
  // canonical follows every symlink, so callers get the real folder rather than the link.
  fs::path target = fs::canonical(link, ec);
  if (ec || !fs::is_directory(target, ec)) return std::nullopt;
  return target;
}

namespace {

// A folder entry spelled as the Windows name: the exact name if it exists, else the first one
// (in byte order) that matches without regard to case.
std::optional<std::string> findEntry(const fs::path& dir, std::string_view ansiName) {
  std::error_code ec;
  std::string exact = ansiToUtf8(ansiName);
  // symlink_status makes a dangling link with the exact name still count as the match.
  if (fs::exists(fs::symlink_status(dir / exact, ec))) return exact;
  std::optional<std::string> best;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string host = it->path().filename().string();
    // A host name holding a backslash cannot be spelled as a single Windows component.
    if (host.find('\\') != std::string::npos) continue;
    if (!equalsIgnoreCase(utf8ToAnsi(host), ansiName)) continue;
    // Keeping the smallest name in byte order makes the pick independent of listing order. For
    // example, "README" beats "readme" because 'R' < 'r'.
    if (!best || host < *best) best = host;
  }
  return best;
}

}  // namespace

// Server and share are each matched without regard to case under dosdevices/unc. The share's link
// must then lead to an existing folder.
std::optional<fs::path> FileSystem::uncTarget(std::string_view server, std::string_view share) const {
  fs::path unc = root_.dosDevicesDir() / "unc";
  auto srv = findEntry(unc, server);
  if (!srv) return std::nullopt;
  auto shr = findEntry(unc / *srv, share);
  if (!shr) return std::nullopt;
  std::error_code ec;
  fs::path target = fs::canonical(unc / *srv / *shr, ec);
  if (ec || !fs::is_directory(target, ec)) return std::nullopt;
  return target;
}

// Parses the path, makes it absolute against the current folder, and applies system folder
// redirection. It then finds the drive or share folder and walks the components, matching each
// against what exists. The result carries the host path and the Windows spelling.
std::optional<FileSystem::Resolved> FileSystem::resolve(std::string_view winPath) const {
  auto parsed = winpath::parse(winPath);
  if (!parsed) return std::nullopt;
  auto cur = winpath::parse(currentDir_);
  winpath::Absolute current;
  if (cur) {
    // When the current folder does not parse, `current` stays default-constructed.
    if (auto a = winpath::absolute(*cur, winpath::Absolute{false, 'C', {}, {}, {}})) current = *a;
  }
  auto abs = winpath::absolute(*parsed, current);
  if (!abs) return std::nullopt;

  // A 32-bit program's system folder; the Windows path keeps the name it was given.
  std::optional<std::size_t> redirected;
  std::string givenName;
  // Redirection applies only to drive paths on the Windows folder's drive. Setting bit 0x20
  // compares letters without regard to case ('C'|0x20 == 'c').
  if (redirectSystemFolder_ && !abs->unc) {
    auto win = winpath::parse(root_.windowsDir());
    if (win && win->anchor == winpath::Anchor::Drive && (win->drive | 0x20) == (abs->drive | 0x20)) {
      std::vector<std::string> path = abs->components;
      // The redirection works on a copy and returns the index of the replaced component. givenName
      // keeps the original so the Windows path can be restored after the walk.
      if (auto at = redirectSystemFolder(path, win->components)) {
        givenName = abs->components[*at];
        redirected = at;
        abs->components = std::move(path);
      }
    }
  }

  Resolved r;
  std::optional<fs::path> base;
  if (abs->unc) {
    base = uncTarget(abs->server, abs->share);
    if (base) {
      // Spell server and share as the folders are named.
      fs::path unc = root_.dosDevicesDir() / "unc";
      // uncTarget made these same two lookups and succeeded, so both hold values here.
      auto srv = findEntry(unc, abs->server);
      auto shr = findEntry(unc / *srv, abs->share);
      abs->server = utf8ToAnsi(*srv);
      abs->share = utf8ToAnsi(*shr);
    }
  } else {
    base = driveTarget(abs->drive);
    // Setting bit 0x20 lower-cases the letter for the MediaDrives lookup. Only a medium of this
    // object gets the link check below.
    r.onMedium = media_->owner(static_cast<char>(abs->drive | 0x20)) == MediaDrives::Owner::ThisRun;
  }
  if (!base) return std::nullopt;
  r.driveRoot = *base;
  r.host = *base;
  // Once a component is missing or is not a folder, the rest are appended as given, converted to
  // UTF-8. For example, in "C:\Windows\New\a.txt" with no "New", "Windows" takes its on-disk
  // spelling, while "New" and "a.txt" stay as they are.
  bool scanning = true;
  for (std::string& c : abs->components) {
    if (scanning) {
      if (auto found = findEntry(r.host, c)) {
        c = utf8ToAnsi(*found);
        r.host /= *found;
        std::error_code ec;
        // Only a folder can hold the next component.
        if (!fs::is_directory(r.host, ec)) scanning = false;
        continue;
      }
      scanning = false;
    }
    r.host /= ansiToUtf8(c);
  }
  // The host path uses the redirected folder, but the Windows path keeps the name the caller gave.
  if (redirected) abs->components[*redirected] = givenName;
  r.win = abs->str();
  if (r.onMedium && !linksStayInside(r.driveRoot, r.host)) return std::nullopt;
  return r;
}

// Walks the host path below driveRoot one name at a time. At each symlink it moves to the link's
// canonical target, and fails if that target cannot be resolved (dangling or looping) or lies
// outside driveRoot. driveRoot itself counts as inside, because its relative path is ".".
bool linksStayInside(const fs::path& driveRoot, const fs::path& host) {
  auto under = [&](const fs::path& p) {
    auto rel = p.lexically_relative(driveRoot);
    return !rel.empty() && *rel.begin() != "..";
  };
  fs::path real = driveRoot;
  for (const auto& name : host.lexically_relative(driveRoot)) {
    if (name == ".") continue;
    fs::path next = real / name;
    std::error_code ec;
    auto st = fs::symlink_status(next, ec);
    if (!fs::exists(st)) return true;  // nothing further exists, so no link either
    if (!fs::is_symlink(st)) {
      real = std::move(next);
      continue;
    }
    fs::path target = fs::canonical(next, ec);
    if (ec || !under(target)) return false;
    real = std::move(target);
  }
  return true;
}

std::optional<fs::path> FileSystem::toHost(std::string_view winPath) const {
  auto r = resolve(winPath);
  if (!r) return std::nullopt;
  return r->host;
}

std::optional<std::string> FileSystem::normalize(std::string_view winPath) const {
  auto r = resolve(winPath);
  if (!r) return std::nullopt;
  return r->win;
}

// The loop runs in A..Z order, so the letters come out upper-case and sorted.
std::vector<char> FileSystem::drives() const {
  std::vector<char> out;
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (driveTarget(c)) out.push_back(c);
  }
  return out;
}

bool FileSystem::hasDrive(char letter) const {
  return driveTarget(letter).has_value();
}

std::string FileSystem::volumeLabel(char letter) const {
  auto target = driveTarget(letter);
  if (!target) return {};
  // A missing file leaves the line empty, giving an empty label.
  std::ifstream in(*target / ".windows-label", std::ios::binary);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  // A label is at most 32 characters; it is kept as text of the host (UTF-8).
  return utf8ToAnsi(line.substr(0, 128)).substr(0, 32);
}

namespace {

// Number of leading components of `path` matched by `prefix`, or -1 when prefix is not one.
int prefixDepth(const fs::path& prefix, const fs::path& path) {
  // For example, prefix "/r/c" against "/r/c/x" gives 3 ("/", "r", "c"), and against "/r/d" gives
  // -1.
  auto p = path.begin();
  int depth = 0;
  for (auto q = prefix.begin(); q != prefix.end(); ++q) {
    if (q->empty()) continue;  // the empty name a trailing separator leaves
    if (p == path.end() || *p != *q) return -1;
    ++p;
    ++depth;
  }
  return depth;
}

}  // namespace

// Each drive adds two candidates, its real target and its dosdevices link, and each share adds two
// as well. The deepest prefix wins; on a tie the earlier candidate stays, because the test is a
// strict >. The lexical path is tried first, then the weakly canonical one, so paths reached
// through other links still map.
std::optional<std::string> FileSystem::toWindows(const fs::path& hostPath) const {
  std::error_code ec;
  fs::path lexical = fs::absolute(hostPath, ec).lexically_normal();
  if (ec) return std::nullopt;

  struct Candidate {
    std::string root;  // "C:" or "\\SERVER\SHARE"
    fs::path target;
  };
  std::vector<Candidate> candidates;
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (auto t = driveTarget(c)) {
      candidates.push_back({std::string{c, ':'}, *t});
      // The link itself holds the same files (ROOT/dosdevices/c:/windows).
      candidates.push_back(
          {std::string{c, ':'}, root_.dosDevicesDir() / std::string{static_cast<char>(c - 'A' + 'a'), ':'}});
    }
  }
  fs::path unc = root_.dosDevicesDir() / "unc";
  for (fs::directory_iterator s(unc, ec), end; !ec && s != end; s.increment(ec)) {
    std::error_code ec2;
    for (fs::directory_iterator h(s->path(), ec2), end2; !ec2 && h != end2; h.increment(ec2)) {
      std::error_code ec3;
      fs::path t = fs::canonical(h->path(), ec3);
      if (ec3 || !fs::is_directory(t, ec3)) continue;
      std::string root = "\\\\" + utf8ToAnsi(s->path().filename().string()) + "\\" +
                         utf8ToAnsi(h->path().filename().string());
      candidates.push_back({root, t});
      candidates.push_back({root, h->path()});
    }
  }

  auto pick = [&](const fs::path& p) -> std::optional<std::string> {
    const Candidate* best = nullptr;
    int bestDepth = -1;
    for (const auto& c : candidates) {
      int d = prefixDepth(c.target, p);
      if (d > bestDepth) {
        bestDepth = d;
        best = &c;
      }
    }
    if (!best) return std::nullopt;
    std::string out = best->root;
    auto it = p.begin();
    // Skips the components matched by the winning target.
    for (int i = 0; i < bestDepth; ++i) ++it;
    bool any = false;
    for (; it != p.end(); ++it) {
      if (it->empty()) continue;
      out += "\\" + utf8ToAnsi(it->string());
      any = true;
    }
    // A drive root comes back as "C:\", while a bare share stays "\\SERVER\SHARE".
    if (!any && best->root.size() == 2) out += "\\";
    return out;
  };
  if (auto w = pick(lexical)) return w;
  fs::path real = fs::weakly_canonical(lexical, ec);
  if (ec) return std::nullopt;
  return pick(real);
}

// A folder that a drive already holds is returned under that drive. Otherwise MediaDrives assigns
// a lower-case letter, which is returned upper-cased as "D:\".
std::string FileSystem::mapMedium(const fs::path& hostDir) {
  std::error_code ec;
  fs::path dir = fs::canonical(hostDir, ec);
  if (ec || !fs::is_directory(dir, ec)) return {};
  if (auto w = toWindows(dir)) return *w;
  auto letter = media_->map(dir);
  if (!letter) return {};
  return std::string{static_cast<char>(*letter - 'a' + 'A'), ':', '\\'};
}

// A relative argument is resolved against the old current folder. Only an existing folder is
// accepted, and it is stored in its normalized Windows spelling.
bool FileSystem::setCurrentDirectory(std::string_view winPath) {
  auto r = resolve(winPath);
  if (!r) return false;
  std::error_code ec;
  if (!fs::is_directory(r->host, ec)) return false;
  currentDir_ = r->win;
  return true;
}

}  // namespace platform
