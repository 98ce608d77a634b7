/*
 * Turns a ShellLink into the bytes of a .lnk file and writes them out. serialize checks the texts
 * first. It then picks the link flags from which texts are set and from whether the target is a
 * drive or UNC path. Through a little-endian Writer it appends the fixed header, the link-info
 * block built by linkInfo for absolute targets, the string data and a zero terminal block. When a
 * FileSystem is given and the target exists, its attributes, size and date go into the header;
 * save serializes with the file system and replaces the link file.
 */
#include "platform/shell/shell_link.h"

#include "platform/fs/file_system.h"
#include "platform/text/utf16.h"

namespace platform {
namespace {

// Link flags.
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasName = 0x04;
constexpr std::uint32_t kHasRelativePath = 0x08;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kHasArguments = 0x20;
constexpr std::uint32_t kHasIconLocation = 0x40;
constexpr std::uint32_t kIsUnicode = 0x80;

// Seven 32-bit header words, 7 * 4 = 28 bytes; every offset inside the link-info block counts from
// the block's start, so it includes these.
constexpr std::uint32_t kLinkInfoHeaderSize = 0x1C;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kCommonNetworkRelativeLinkAndPathSuffix = 0x2;
constexpr std::uint32_t kDriveFixed = 3;
constexpr std::uint32_t kShowNormal = 1;
constexpr std::int64_t kFileTimeEpochOffset = 11644473600;  // seconds from 1601 to 1970

// Appends little-endian integers and texts to one growing byte string; linkInfo fills the body
// first so each offset can be taken from the body's size before the header is written.
class Writer {
 public:
  void u16(std::uint16_t v) {
    out_.push_back(static_cast<char>(v & 0xFF));
    out_.push_back(static_cast<char>(v >> 8));
  }
  // Low half first, so u32(0x4C) yields the bytes 4C 00 00 00; u64 splits the same way into two
  // words.
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v & 0xFFFF));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  void u64(std::uint64_t v) {
    u32(static_cast<std::uint32_t>(v));
    u32(static_cast<std::uint32_t>(v >> 32));
  }
  void bytes(std::string_view b) { out_.append(b); }
  // A NUL inside s would end the string early for a reader; serialize refuses every text holding a
  // NUL before it gets here.
  void cstring(std::string_view s) {
    out_.append(s);
    out_.push_back('\0');
  }
  // A StringData entry: a count of UTF-16 units and the units, without a terminator.
  void stringData(std::string_view ansi) {
    std::u16string wide = utf16::fromAnsi(ansi);
    u16(static_cast<std::uint16_t>(wide.size()));
    for (char16_t c : wide) u16(static_cast<std::uint16_t>(c));
  }
  std::string& str() { return out_; }

 private:
  std::string out_;
};

bool isDrivePath(std::string_view p) {
  // p[0] | 0x20 folds an ASCII capital to lower case, so "c:\x" and "C:\x" both count; "C:" or
  // "C:x" without the backslash do not, and such a target is stored as a relative path.
  return p.size() >= 3 && ((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z') && p[1] == ':' && p[2] == '\\';
}

bool isUncPath(std::string_view p) {
  // Only the two leading backslashes are checked; server and share are split apart later by
  // linkInfo.
  return p.size() > 2 && p[0] == '\\' && p[1] == '\\';
}

// The link-info block of an absolute target: a volume and a local base path for a drive, a
// network share and the path below it for a UNC path.
std::string linkInfo(std::string_view target, const FileSystem* fs) {
  Writer body;
  // An offset left at zero marks a part the chosen kind of block does not have.
  std::uint32_t flags = 0, volumeIdOffset = 0, localBaseOffset = 0, networkOffset = 0, suffixOffset = 0;
  if (isDrivePath(target)) {
    flags = kVolumeIdAndLocalBasePath;
    std::string label = fs ? fs->volumeLabel(target[0]) : std::string();
    volumeIdOffset = kLinkInfoHeaderSize;
    // Example: for "C:\a.exe" on a volume with an empty label the volume ID is 16 + 0 + 1 = 17
    // bytes, the local base path starts at 28 + 17 = 45, the suffix at 45 + 9 = 54, and the whole
    // block is 55 bytes.
    body.u32(static_cast<std::uint32_t>(16 + label.size() + 1));
    body.u32(kDriveFixed);
    body.u32(0);   // serial number
    body.u32(16);  // label offset
    body.cstring(label);
    localBaseOffset = kLinkInfoHeaderSize + static_cast<std::uint32_t>(body.str().size());
    body.cstring(target);
    suffixOffset = kLinkInfoHeaderSize + static_cast<std::uint32_t>(body.str().size());
    // The suffix is empty because the full path already sits in the local base path.
    body.cstring("");
  } else {
    flags = kCommonNetworkRelativeLinkAndPathSuffix;
    // Example: in \\SERVER\share\dir\p.exe the backslash after SERVER is at 8 and the next at 14,
    // so the net name is \\SERVER\share and the suffix dir\p.exe; without a share backslash the
    // whole target becomes the net name and the suffix is empty.
    std::size_t server = target.find('\\', 2);
    std::size_t share = server == std::string_view::npos ? server : target.find('\\', server + 1);
    std::string_view netName = target.substr(0, share);
    std::string_view suffix = share == std::string_view::npos ? std::string_view() : target.substr(share + 1);
    networkOffset = kLinkInfoHeaderSize;
    // The block is 0x14 bytes of fields followed at once by the NUL-terminated net name, which is
    // why the name's offset is 0x14.
    body.u32(static_cast<std::uint32_t>(0x14 + netName.size() + 1));
    body.u32(0);     // no device name, no provider type
    body.u32(0x14);  // net name offset
    body.u32(0);
    body.u32(0);
    body.cstring(netName);
    suffixOffset = kLinkInfoHeaderSize + static_cast<std::uint32_t>(body.str().size());
    body.cstring(suffix);
  }
  Writer info;
  // The block size is the header plus the body, as the body's offsets already assumed.
  info.u32(kLinkInfoHeaderSize + static_cast<std::uint32_t>(body.str().size()));
  info.u32(kLinkInfoHeaderSize);
  info.u32(flags);
  info.u32(volumeIdOffset);
  info.u32(localBaseOffset);
  info.u32(networkOffset);
  info.u32(suffixOffset);
  info.bytes(body.str());
  return info.str();
}

}  // namespace

std::optional<std::string> ShellLink::serialize(const FileSystem* fs) const {
  // Checked before anything is written, so save leaves no file behind for an oversized text or one
  // holding a NUL.
  if (path_.size() > kMaxPath || workingDirectory_.size() > kMaxPath || iconFile_.size() > kMaxPath ||
      arguments_.size() > kMaxText || description_.size() > kMaxText)
    return std::nullopt;
  for (const std::string* s : {&path_, &workingDirectory_, &iconFile_, &arguments_, &description_})
    if (s->find('\0') != std::string::npos) return std::nullopt;

  // Only drive and UNC targets get a link-info block; any other target, even a drive-relative C:x,
  // is stored as a relative-path text.
  const bool absolute = isDrivePath(path_) || isUncPath(path_);
  std::uint32_t flags = kIsUnicode;
  if (absolute) flags |= kHasLinkInfo;
  if (!description_.empty()) flags |= kHasName;
  // An empty path sets neither kHasLinkInfo nor kHasRelativePath, so such a link names no target.
  if (!absolute && !path_.empty()) flags |= kHasRelativePath;
  if (!workingDirectory_.empty()) flags |= kHasWorkingDir;
  if (!arguments_.empty()) flags |= kHasArguments;
  if (!iconFile_.empty()) flags |= kHasIconLocation;

  std::uint32_t attributes = 0, size = 0;
  std::uint64_t fileTime = 0;
  if (fs && absolute && fs->exists(path_)) {
    attributes = fs->attributes(path_).value_or(0);
    // The size field has 32 bits: a larger file is recorded as 0xFFFFFFFF and an unknown size as
    // 0.
    size = static_cast<std::uint32_t>(std::min<std::int64_t>(fs->fileSize(path_).value_or(0), 0xFFFFFFFF));
    // The DOS time becomes Unix seconds, is moved to the 1601 epoch and is scaled to
    // 100-nanosecond units: Unix second 0 becomes 11644473600 * 10000000. When either conversion
    // yields nothing, all three times stay zero.
    if (std::optional<std::uint32_t> dos = fs->dosDateTime(path_))
      if (std::optional<std::int64_t> unix = DosDateTime::toUnix(*dos))
        fileTime = static_cast<std::uint64_t>(*unix + kFileTimeEpochOffset) * 10000000u;
  }

  Writer w;
  // 0x4C equals the byte count of the fixed header written from here through the two trailing zero
  // words: 4 + 16 + 4 + 4 + 24 + 4 + 4 + 4 + 2 + 2 + 4 + 4 = 76.
  w.u32(0x4C);
  w.bytes(std::string_view("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16));
  w.u32(flags);
  w.u32(attributes);
  w.u64(fileTime);  // creation
  w.u64(fileTime);  // access
  w.u64(fileTime);  // write
  w.u32(size);
  // A negative index wraps: -1 is stored as 0xFFFFFFFF, which readers show as -1 again.
  w.u32(static_cast<std::uint32_t>(iconIndex_));
  w.u32(kShowNormal);
  w.u16(0);  // hot key
  w.u16(0);
  w.u32(0);
  w.u32(0);
  if (absolute) w.bytes(linkInfo(path_, fs));
  // Each text appears exactly when its flag is set, in this fixed order after the link-info block,
  // each with its own length count.
  if (flags & kHasName) w.stringData(description_);
  if (flags & kHasRelativePath) w.stringData(path_);
  if (flags & kHasWorkingDir) w.stringData(workingDirectory_);
  if (flags & kHasArguments) w.stringData(arguments_);
  if (flags & kHasIconLocation) w.stringData(iconFile_);
  w.u32(0);  // terminal block
  return std::move(w.str());
}

bool ShellLink::save(FileSystem& fs, std::string_view linkPath) const {
  // Serializing with the file system lets an existing target's attributes, size and date go into
  // the header.
  std::optional<std::string> bytes = serialize(&fs);
  if (!bytes) return false;
  File file = fs.create(linkPath, Share::None);
  if (!file) return false;
  // A short write counts as a failure, but the file is still closed before the result is returned.
  bool written = file.write(bytes->data(), bytes->size()) == bytes->size();
  return file.close() && written;
}

}  // namespace platform
