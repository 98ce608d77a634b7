/*
 * Gives registry access by root key and backslash path over the hives in a Wine prefix folder.
 * system.reg, user.reg and userdef.reg are the machine, current-user and .Default slots, and a
 * fourth DynData slot has no file and is never saved. place maps a root and path to a slot and a
 * path inside its hive, following HKCR and HKCC to subkeys of the machine hive. Each change goes
 * into the in-memory hive at once and is also queued as a Change on its slot. save holds an flock
 * on the folder and writes each changed slot. When the file changed on disk since it was read, it
 * is loaded again and the queued changes are replayed onto it first, so other processes' saves are
 * kept.
 */
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "platform/clock/clock.h"
#include "platform/fs/host_file.h"
#include "platform/registry/hive.h"
#include "platform/registry/registry_view.h"
#include "platform/registry/wine_server.h"
#include "platform/text/ansi.h"
#include "platform/text/utf16.h"

namespace platform {

using reghive::Hive;
using reghive::Key;
using reghive::WPath;

// --- root codes and names ------------------------------------------------------------------------

std::optional<RootKey> rootFromCode(int code) {
  // Codes 2, 3, 4, 5, 7 and 8 map to roots, and every other code gives nothing; rootCode is the
  // inverse.
  switch (code) {
    case 2:
      return RootKey::ClassesRoot;
    case 3:
      return RootKey::CurrentUser;
    case 4:
      return RootKey::LocalMachine;
    case 5:
      return RootKey::Users;
    case 7:
      return RootKey::CurrentConfig;
    case 8:
      return RootKey::DynData;
    default:
      return std::nullopt;
  }
}

int rootCode(RootKey root) {
  switch (root) {
    case RootKey::ClassesRoot:
      return 2;
    case RootKey::CurrentUser:
      return 3;
    case RootKey::LocalMachine:
      return 4;
    case RootKey::Users:
      return 5;
    case RootKey::CurrentConfig:
      return 7;
    case RootKey::DynData:
      return 8;
  }
  return 0;
}

std::string_view rootName(RootKey root) {
  switch (root) {
    case RootKey::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case RootKey::CurrentUser:
      return "HKEY_CURRENT_USER";
    case RootKey::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case RootKey::Users:
      return "HKEY_USERS";
    case RootKey::CurrentConfig:
      return "HKEY_CURRENT_CONFIG";
    case RootKey::DynData:
      return "HKEY_DYN_DATA";
  }
  return "";
}

std::optional<RootKey> rootFromName(std::string_view name) {
  // Each root is matched by its short or long name, ignoring case, so "hklm" and
  // "HKEY_LOCAL_MACHINE" both give LocalMachine.
  static const std::pair<std::string_view, RootKey> shortNames[] = {
      {"HKCR", RootKey::ClassesRoot}, {"HKCU", RootKey::CurrentUser},   {"HKLM", RootKey::LocalMachine},
      {"HKU", RootKey::Users},        {"HKCC", RootKey::CurrentConfig}, {"HKDD", RootKey::DynData}};
  for (const auto& [s, r] : shortNames) {
    if (equalsIgnoreCase(name, s) || equalsIgnoreCase(name, rootName(r))) return r;
  }
  return std::nullopt;
}

// --- values --------------------------------------------------------------------------------------

RegistryValue RegistryValue::fromString(std::string_view ansi, std::uint32_t type) {
  // UTF-16LE plus a two-byte NUL: "ab" becomes 61 00 62 00 00 00, six bytes.
  return {type, utf16::toLeBytes(utf16::fromAnsi(ansi)) + std::string(2, '\0')};
}

// Each string carries its own NUL and one more NUL ends the list: {"a","b"} becomes 61 00 00 00 62
// 00 00 00 00 00, ten bytes. An empty string in the input reads back as the end of the list.
RegistryValue RegistryValue::fromMultiString(const std::vector<std::string>& ansi) {
  std::string data;
  for (const auto& s : ansi) data += utf16::toLeBytes(utf16::fromAnsi(s)) + std::string(2, '\0');
  data += std::string(2, '\0');
  return {regtype::MultiSz, data};
}

// Little-endian: 0x12345678 is stored as 78 56 34 12.
RegistryValue RegistryValue::fromDword(std::uint32_t v) {
  return {regtype::Dword, std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                                      static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)}};
}

RegistryValue RegistryValue::fromBinary(std::string_view bytes, std::uint32_t type) {
  return {type, std::string(bytes)};
}

// Serves both REG_SZ and REG_EXPAND_SZ, returning the text unexpanded.
std::optional<std::string> RegistryValue::asString() const {
  if (type != regtype::Sz && type != regtype::ExpandSz) return std::nullopt;
  std::u16string w = utf16::fromLeBytes(data);
  // Text ends at the first NUL, as programs reading it see it.
  if (auto nul = w.find(u'\0'); nul != std::u16string::npos) w.resize(nul);
  return utf16::toAnsi(w);
}

std::optional<std::uint32_t> RegistryValue::asDword() const {
  if (type != regtype::Dword || data.size() != 4) return std::nullopt;
  // Only exactly four bytes are read, so a DWORD of any other length reads as nothing.
  return static_cast<std::uint32_t>(static_cast<unsigned char>(data[0]) |
                                    (static_cast<unsigned char>(data[1]) << 8) |
                                    (static_cast<unsigned char>(data[2]) << 16)) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(data[3])) << 24);
}

std::optional<std::vector<std::string>> RegistryValue::asMultiString() const {
  if (type != regtype::MultiSz) return std::nullopt;
  std::vector<std::string> out;
  std::u16string w = utf16::fromLeBytes(data);
  std::size_t pos = 0;
  while (pos < w.size()) {
    std::size_t end = w.find(u'\0', pos);
    // Data without the final NUL still yields its last string, which runs to the end of the data.
    if (end == pos) break;  // the empty string that ends the list
    if (end == std::u16string::npos) end = w.size();
    out.push_back(utf16::toAnsi(std::u16string_view(w).substr(pos, end - pos)));
    pos = end + 1;
  }
  return out;
}

// --- the registry --------------------------------------------------------------------------------

namespace {

constexpr std::u16string_view kDefaultUserSid = u"S-1-5-21-0-0-0-1000";

std::system_error ioError(int err, const std::filesystem::path& file, const char* what) {
  return std::system_error(err, std::generic_category(), std::string(what) + " " + file.string());
}

// Which file a hive was read from or written to: a save by anybody replaces the file (new
// inode) or at least changes its size or time, so an equal identity means nobody wrote since.
struct FileId {
  // Two files that both fail to stat compare equal, with exists false and all fields zero.
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  std::int64_t mtimeNs = 0;
  bool operator==(const FileId&) const = default;
};

FileId idOf(const struct stat& st) {
  return {true, st.st_dev, st.st_ino, st.st_size,
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

FileId currentId(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return idOf(st);
}

// Wine's hives of a prefix with much installed stay far below this.
constexpr std::size_t kMaxHiveBytes = 256u << 20;

std::optional<std::string> readWhole(const std::filesystem::path& file, FileId& id) {
  // The id is reset first, so a file that cannot be read leaves exists false.
  id = {};
  auto read = readHostFile(file, kMaxHiveBytes);
  if (!read) return std::nullopt;
  id = idOf(read->info);
  return std::move(read->bytes);
}

// Empty components are dropped, so "\A\\B\" gives {"A","B"}, and "" or "\" gives the root. Each
// component is converted from ANSI.
WPath splitApiPath(std::string_view path) {
  WPath out;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    if (end > pos) out.push_back(utf16::fromAnsi(path.substr(pos, end - pos)));
    pos = end + 1;
  }
  return out;
}

// A change, kept until it reached the file so that it can be applied again to a hive that
// another process saved in the meantime.
struct Change {
  enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
  WPath path;
  std::u16string name;
  RegistryValue value;
  // The time the change was made, used again as the key's modification time when it is replayed.
  std::uint64_t when;
};

// Results are ignored on replay: deleting a key or value that another process already removed does
// nothing, and a set recreates missing keys.
void apply(Hive& hive, const Change& c) {
  switch (c.kind) {
    case Change::CreateKey:
      hive.create(c.path, c.when);
      break;
    case Change::DeleteKey:
      hive.remove(c.path, c.when);
      break;
    case Change::SetValue:
      if (Key* k = hive.create(c.path, c.when)) Hive::setValue(*k, c.name, c.value, c.when);
      break;
    case Change::DeleteValue:
      if (Key* k = hive.find(c.path)) Hive::deleteValue(*k, c.name, c.when);
      break;
  }
}

// Saves of one root take turns under an flock on the root folder itself, so no lock file is
// left in a Wine prefix. Every hive of the root shares the one lock.
class RootLock {
 public:
  explicit RootLock(const std::filesystem::path& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throw ioError(errno, folder, "cannot open the root folder");
    // flock is retried when a signal interrupts it; any other failure closes the descriptor before
    // throwing.
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        int err = errno;
        ::close(fd_);
        throw ioError(err, folder, "cannot lock the root folder");
      }
    }
  }
  ~RootLock() { ::close(fd_); }  // closing releases the lock
  RootLock(const RootLock&) = delete;
  RootLock& operator=(const RootLock&) = delete;

 private:
  int fd_ = -1;
};

struct Slot {
  std::filesystem::path file;  // empty: volatile, never saved
  std::u16string base;
  Hive hive;
  FileId seen;  // the file `hive` was last read from or written to
  // Changes made since `seen`, replayed by load and saveSlot and cleared only once they were
  // written.
  std::vector<Change> pending;
};

}  // namespace

struct Registry::Impl {
  std::filesystem::path folder;
  RegistryOptions options;
  Slot machine, user, userDefault, dyn;
  std::u16string userSid{kDefaultUserSid};
  // Taken from system.reg when that file exists, otherwise from options.newHiveArch.
  HiveArch arch = HiveArch::Win64;  // of system.reg, and of every hive made here

  // A 32-bit program's view of a 64-bit machine moves parts of HKLM\Software.
  bool redirected() const { return options.view == RegistryView::Bits32 && arch == HiveArch::Win64; }

  // The injected clock, when given, replaces the system time, in FILETIME ticks.
  std::uint64_t now() const {
    std::int64_t secs =
        options.clock ? options.clock->wallSeconds() : static_cast<std::int64_t>(std::time(nullptr));
    return reghive::fileTimeFromUnix(secs);
  }

  // A volatile slot or a file that cannot be read gives an empty hive with the default preamble
  // for the slot's base and the registry's arch, and leaves id.exists false.
  Hive loadHive(const Slot& s, FileId& id) const {
    id = {};
    if (s.file.empty()) return Hive(Hive::defaultPreamble(s.base, arch));
    auto text = readWhole(s.file, id);
    if (!text) return Hive(Hive::defaultPreamble(s.base, arch));
    return Hive::parse(*text);
  }

  // Because queued changes are replayed onto the freshly read hive, a reload keeps unsaved
  // changes; discardChanges clears them before calling this.
  void load(Slot& s) {
    FileId id;
    Hive fresh = loadHive(s, id);
    for (const auto& c : s.pending) apply(fresh, c);
    s.hive = std::move(fresh);
    s.seen = id;
  }

  // Where a root and path live: the hive and the path inside it. Nothing for places no hive
  // holds (HKEY_USERS itself, and users other than .Default and the current one).
  struct Place {
    Slot* slot;
    WPath path;
  };
  // HKU\.Default\X maps to userDefault at X, and HKU\<current SID>\X maps to user at X, both names
  // compared with case folded. HKCR\X maps to Software\Classes\X in the machine hive, and HKCC to
  // System\CurrentControlSet\Hardware Profiles\Current.
  std::optional<Place> place(RootKey root, std::string_view path) {
    WPath p = splitApiPath(path);
    auto prefixed = [&](Slot& s, std::initializer_list<std::u16string_view> prefix) {
      WPath full(prefix.begin(), prefix.end());
      full.insert(full.end(), p.begin(), p.end());
      return Place{&s, std::move(full)};
    };
    auto inMachine = [&](Place pl) {
      if (redirected()) {
        // The callback tells the redirector whether a path is a real key of the machine hive,
        // looked up without following a link at its last component and not itself a link.
        pl.path = regview::redirectMachinePath(pl.path, [&](const WPath& own) {
          const Key* k = machine.hive.find(own, false);
          return k && !k->isLink();
        });
      }
      return pl;
    };
    switch (root) {
      case RootKey::LocalMachine:
        return inMachine(Place{&machine, p});
      case RootKey::ClassesRoot:
        return inMachine(prefixed(machine, {u"Software", u"Classes"}));
      case RootKey::CurrentConfig:
        return prefixed(machine, {u"System", u"CurrentControlSet", u"Hardware Profiles", u"Current"});
      case RootKey::CurrentUser:
        return Place{&user, p};
      case RootKey::DynData:
        return Place{&dyn, p};
      case RootKey::Users: {
        if (p.empty()) return std::nullopt;
        Slot* s = utf16::equalFolded(p[0], u".Default") ? &userDefault
                  : utf16::equalFolded(p[0], userSid)   ? &user
                                                        : nullptr;
        if (!s) return std::nullopt;
        p.erase(p.begin());
        return Place{s, p};
      }
    }
    return std::nullopt;
  }

  const Key* findKey(RootKey root, std::string_view path) {
    auto pl = place(root, path);
    return pl ? pl->slot->hive.find(pl->path) : nullptr;
  }

  // A slot without a file queues nothing, so changes to DynData never make the registry modified.
  void record(Slot& s, Change c) {
    if (!s.file.empty()) s.pending.push_back(std::move(c));
  }

  // Both an unchanged file and a changed one are written, so the file on disk ends up holding this
  // object's changes.
  void saveSlot(Slot& s) {
    if (s.file.empty() || s.pending.empty()) return;
    // Start from what is on disk now, other processes' saves included. When nobody wrote since
    // this object read the file, that is its own hive with the changes already applied.
    std::optional<Hive> fresh;
    if (currentId(s.file) != s.seen) {
      FileId ignored;
      fresh = loadHive(s, ignored);
      for (const auto& c : s.pending) apply(*fresh, c);
    }
    Hive& result = fresh ? *fresh : s.hive;
    ReplaceOptions replace;
    replace.tempSuffix = ".tmp";  // one writer at a time holds the lock, so one name serves
    replace.beforeRename = options.beforeRename;
    // Rename keeps the inode, size and time of the file written.
    const FileId writtenId = idOf(replaceHostFile(s.file, result.serialize(), replace));
    if (fresh) s.hive = std::move(*fresh);
    s.seen = writtenId;
    s.pending.clear();
  }
};

// system.reg is loaded first so that its arch is known before the other hives get their default
// preambles. user.reg is first loaded with the default SID in its base. The SID it names as
// User\<sid> then becomes the current user, so a missing user.reg keeps the default SID.
Registry::Registry(std::filesystem::path rootFolder, RegistryOptions options)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.folder = std::move(rootFolder);
  m.options = std::move(options);
  m.machine.file = m.folder / "system.reg";
  m.machine.base = u"\\Machine";
  m.user.file = m.folder / "user.reg";
  m.userDefault.file = m.folder / "userdef.reg";
  m.userDefault.base = u"\\User\\.Default";
  m.dyn.base = u"\\DynData";
  m.arch = m.options.newHiveArch;
  m.load(m.machine);
  if (m.machine.seen.exists) m.arch = m.machine.hive.arch();
  m.load(m.userDefault);
  // The current user's SID is the one user.reg says it is relative to.
  m.user.base = u"\\User\\" + std::u16string(kDefaultUserSid);
  m.load(m.user);
  WPath b = m.user.hive.base();
  if (b.size() == 2 && utf16::equalFolded(b[0], u"User")) m.userSid = b[1];
  m.user.base = u"\\User\\" + m.userSid;
  m.load(m.dyn);
}

Registry::~Registry() {
  // Errors are swallowed here, so callers that must know a save failed call save themselves.
  if (!modified()) return;
  try {
    save();
  } catch (...) {
    // Nobody is left to tell; the hives on disk are whole either way.
  }
}

const std::filesystem::path& Registry::rootFolder() const {
  return impl_->folder;
}

HiveArch Registry::arch() const {
  return impl_->arch;
}

bool Registry::keyExists(RootKey root, std::string_view path) const {
  // HKEY_USERS itself always exists, although no hive holds it.
  if (root == RootKey::Users && splitApiPath(path).empty()) return true;
  return impl_->findKey(root, path) != nullptr;
}

bool Registry::createKey(RootKey root, std::string_view path) {
  auto pl = impl_->place(root, path);
  if (!pl) return false;
  std::uint64_t when = impl_->now();
  if (!pl->slot->hive.create(pl->path, when)) return false;
  impl_->record(*pl->slot, {Change::CreateKey, pl->path, {}, {}, when});
  return true;
}

bool Registry::deleteKey(RootKey root, std::string_view path) {
  auto pl = impl_->place(root, path);
  if (!pl) return false;
  // The roots themselves are not keys of their own to delete (HKCR and HKCC included).
  if (splitApiPath(path).empty()) return false;
  std::uint64_t when = impl_->now();
  if (!pl->slot->hive.remove(pl->path, when)) return false;
  impl_->record(*pl->slot, {Change::DeleteKey, pl->path, {}, {}, when});
  return true;
}

std::vector<std::string> Registry::subkeyNames(RootKey root, std::string_view path) const {
  std::vector<std::string> out;
  // HKEY_USERS lists exactly the two users a hive holds: .Default and the current SID.
  if (root == RootKey::Users && splitApiPath(path).empty()) {
    out.push_back(".Default");
    out.push_back(utf16::toAnsi(impl_->userSid));
    return out;
  }
  if (const Key* k = impl_->findKey(root, path)) {
    for (const auto& c : k->children) out.push_back(utf16::toAnsi(c->name));
  }
  return out;
}

std::vector<std::string> Registry::valueNames(RootKey root, std::string_view path) const {
  std::vector<std::string> out;
  if (const Key* k = impl_->findKey(root, path)) {
    for (const auto& e : k->entries) {
      if (e.isValue) out.push_back(utf16::toAnsi(e.value.name));
    }
  }
  return out;
}

std::optional<RegistryValue> Registry::readValue(RootKey root, std::string_view path,
                                                 std::string_view name) const {
  const Key* k = impl_->findKey(root, path);
  if (!k) return std::nullopt;
  const reghive::Value* v = k->findValue(utf16::fromAnsi(name));
  if (!v) return std::nullopt;
  return v->data;
}

std::optional<std::string> Registry::readString(RootKey root, std::string_view path,
                                                std::string_view name) const {
  auto v = readValue(root, path, name);
  return v ? v->asString() : std::nullopt;
}

std::optional<std::uint32_t> Registry::readDword(RootKey root, std::string_view path,
                                                 std::string_view name) const {
  auto v = readValue(root, path, name);
  return v ? v->asDword() : std::nullopt;
}

bool Registry::writeValue(RootKey root, std::string_view path, std::string_view name,
                          const RegistryValue& value) {
  auto pl = impl_->place(root, path);
  if (!pl) return false;
  std::uint64_t when = impl_->now();
  // Missing keys along the path are created, so writing a value never fails for a missing key; it
  // fails only for an unmapped place or a link loop.
  Key* k = pl->slot->hive.create(pl->path, when);
  if (!k) return false;
  std::u16string wname = utf16::fromAnsi(name);
  Hive::setValue(*k, wname, value, when);
  impl_->record(*pl->slot, {Change::SetValue, pl->path, wname, value, when});
  return true;
}

bool Registry::writeString(RootKey root, std::string_view path, std::string_view name,
                           std::string_view ansi) {
  return writeValue(root, path, name, RegistryValue::fromString(ansi));
}

bool Registry::writeDword(RootKey root, std::string_view path, std::string_view name, std::uint32_t value) {
  return writeValue(root, path, name, RegistryValue::fromDword(value));
}

bool Registry::deleteValue(RootKey root, std::string_view path, std::string_view name) {
  auto pl = impl_->place(root, path);
  if (!pl) return false;
  Key* k = pl->slot->hive.find(pl->path);
  std::u16string wname = utf16::fromAnsi(name);
  std::uint64_t when = impl_->now();
  if (!k || !Hive::deleteValue(*k, wname, when)) return false;
  impl_->record(*pl->slot, {Change::DeleteValue, pl->path, wname, {}, when});
  return true;
}

bool Registry::modified() const {
  // DynData is not counted; it never queues changes.
  return !impl_->machine.pending.empty() || !impl_->user.pending.empty() ||
         !impl_->userDefault.pending.empty();
}

void Registry::save() {
  if (!modified()) return;
  // The lock is taken and requireNoWineServer is called before any slot is written.
  RootLock lock(impl_->folder);
  requireNoWineServer(impl_->folder, impl_->options.wineServerPatience);
  impl_->saveSlot(impl_->machine);
  impl_->saveSlot(impl_->user);
  impl_->saveSlot(impl_->userDefault);
}

void Registry::discardChanges() {
  // Unsaved changes are dropped and each saved hive is read again from disk; DynData keeps its
  // contents.
  for (Slot* s : {&impl_->machine, &impl_->user, &impl_->userDefault}) {
    s->pending.clear();
    impl_->load(*s);
  }
}

void Registry::reload() {
  // Unlike discardChanges, queued changes survive because load replays them onto the newly read
  // hives.
  impl_->load(impl_->machine);
  impl_->load(impl_->user);
  impl_->load(impl_->userDefault);
}

}  // namespace platform
