/*
 * Extracts the file and product version numbers of a PE image from its VS_FIXEDFILEINFO resource.
 * Every read goes through a ByteReader callback, so one parser serves a memory buffer and a host
 * file read with pread. Image reads the headers and section table and turns RVAs into file
 * offsets, entry() walks one level of the resource tree, readFixedFileInfo follows type, name and
 * language down to the data, and fromVersionBlock checks and decodes the block. A read out of
 * range or a field that does not fit gives nothing.
 */
#include "platform/fs/pe_version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe64 = 0x20B;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint32_t kMaxSections = 96;  // the loader's own limit
// Caps how many entries of one resource directory are scanned.
constexpr std::uint32_t kMaxDirEntries = 4096;

std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Section {
  std::uint32_t virtualAddress;
  std::uint32_t virtualSize;
  std::uint32_t rawSize;
  std::uint32_t rawPointer;
};

// read_ is a reference: the ByteReader must outlive the Image.
class Image {
 public:
  Image(const ByteReader& read, std::uint64_t size) : read_(read), size_(size) {}

  bool bytes(std::uint64_t off, void* buf, std::size_t n) const {
    // Written as a subtraction so off + n cannot overflow; e.g. size 100, off 96, n 8 fails
    // because 8 > 4.
    if (off > size_ || n > size_ - off) return false;
    return read_(off, buf, n);
  }
  std::optional<std::uint16_t> u16(std::uint64_t off) const {
    std::uint8_t b[2];
    if (!bytes(off, b, 2)) return std::nullopt;
    return le16(b);
  }
  std::optional<std::uint32_t> u32(std::uint64_t off) const {
    std::uint8_t b[4];
    if (!bytes(off, b, 4)) return std::nullopt;
    return le32(b);
  }

  // Loads the headers and the section table; false when this is not a PE image.
  bool load() {
    if (u16(0) != 0x5A4D) return false;  // "MZ"
    auto lfanew = u32(0x3C);
    if (!lfanew) return false;
    std::uint64_t pe = *lfanew;
    if (u32(pe) != 0x00004550u) return false;  // "PE\0\0"
    auto sections = u16(pe + 6);
    auto optSize = u16(pe + 20);
    if (!sections || !optSize) return false;
    // pe + 6 and pe + 20 are the section count and optional header size in the 20-byte file header
    // after the 4-byte signature, which is why the optional header starts at pe + 24.
    std::uint64_t opt = pe + 24;
    auto magic = u16(opt);
    if (!magic) return false;
    std::uint64_t countOff, dirOff;
    // The PE32+ header is 16 bytes longer before NumberOfRvaAndSizes, so the count moves from 92
    // to 108 and the directories from 96 to 112.
    if (*magic == kMagicPe32) {
      countOff = opt + 92;
      dirOff = opt + 96;
    } else if (*magic == kMagicPe64) {
      countOff = opt + 108;
      dirOff = opt + 112;
    } else {
      return false;
    }
    auto dirCount = u32(countOff);
    // The resource table is data directory 2, so at least three directories are needed.
    if (!dirCount || *dirCount <= 2) return false;  // no resource directory entry
    // The data directories must lie inside the optional header.
    if (dirOff + 3 * 8 > opt + *optSize) return false;
    auto resRva = u32(dirOff + 2 * 8);
    auto resSize = u32(dirOff + 2 * 8 + 4);
    if (!resRva || !resSize || *resRva == 0 || *resSize == 0) return false;
    resourceRva_ = *resRva;
    if (*sections > kMaxSections) return false;
    std::uint64_t table = opt + *optSize;
    for (std::uint32_t i = 0; i < *sections; ++i) {
      std::array<std::uint8_t, kSectionHeaderSize> h{};
      if (!bytes(table + i * kSectionHeaderSize, h.data(), h.size())) return false;
      // A section header holds VirtualSize at 8, VirtualAddress at 12, SizeOfRawData at 16 and
      // PointerToRawData at 20.
      sections_.push_back({le32(&h[12]), le32(&h[8]), le32(&h[16]), le32(&h[20])});
    }
    return true;
  }

  // File offset of an RVA range that lies inside one section's raw data.
  std::optional<std::uint64_t> offsetOf(std::uint64_t rva, std::uint64_t length) const {
    for (const Section& s : sections_) {
      // Only the part present both in the file and in memory is usable; a VirtualSize of 0 falls
      // back to the raw size.
      std::uint64_t extent = s.virtualSize ? std::min(s.virtualSize, s.rawSize) : s.rawSize;
      if (rva < s.virtualAddress) continue;
      std::uint64_t delta = rva - s.virtualAddress;
      if (delta >= extent || length > extent - delta) continue;
      // E.g. a section at RVA 0x3000 with raw data at offset 0x600 maps RVA 0x3100 to 0x700, when
      // 0x100 plus the length fits in the extent; the first section that fits is used.
      return static_cast<std::uint64_t>(s.rawPointer) + delta;
    }
    return std::nullopt;
  }

  // The first entry of a resource directory whose id matches (any id when id is empty); the
  // returned value is the entry's OffsetToData field.
  std::optional<std::uint32_t> entry(std::uint32_t dirOffset, std::optional<std::uint32_t> id) const {
    auto base = offsetOf(std::uint64_t{resourceRva_} + dirOffset, 16);
    if (!base) return std::nullopt;
    auto named = u16(*base + 12);
    auto ids = u16(*base + 14);
    if (!named || !ids) return std::nullopt;
    std::uint32_t total = static_cast<std::uint32_t>(*named) + *ids;
    if (total > kMaxDirEntries) return std::nullopt;
    // Entries sit right after the 16-byte directory header, 8 bytes each, named ones first.
    auto entries = offsetOf(std::uint64_t{resourceRva_} + dirOffset, 16 + std::uint64_t{total} * 8);
    if (!entries) return std::nullopt;
    for (std::uint32_t i = 0; i < total; ++i) {
      std::uint64_t e = *entries + 16 + std::uint64_t{i} * 8;
      auto name = u32(e);
      auto data = u32(e + 4);
      if (!name || !data) return std::nullopt;
      // A set high bit marks a named entry; an id lookup skips those, while an empty id takes the
      // first entry of either kind.
      bool isNamed = (*name & 0x80000000u) != 0;
      if (id && (isNamed || *name != *id)) continue;
      return *data;
    }
    return std::nullopt;
  }

  std::uint32_t resourceRva() const { return resourceRva_; }

 private:
  const ByteReader& read_;
  std::uint64_t size_;
  std::uint32_t resourceRva_ = 0;
  std::vector<Section> sections_;
};

std::optional<FixedFileInfo> fromVersionBlock(const Image& img, std::uint32_t rva, std::uint32_t size) {
  // VS_VERSIONINFO: wLength, wValueLength, wType, "VS_VERSION_INFO" in UTF-16 with its NUL, padding
  // to a 32-bit boundary, then the VS_FIXEDFILEINFO value.
  static constexpr char16_t kKey[] = u"VS_VERSION_INFO";
  constexpr std::size_t kKeyBytes = sizeof(kKey);                          // 32, NUL included
  constexpr std::size_t kValueAt = (6 + kKeyBytes + 3) & ~std::size_t{3};  // 40
  constexpr std::size_t kFixedSize = 52;
  // The data size must hold the 40-byte header and the 52-byte fixed value, 92 bytes, and the
  // block's own wLength and wValueLength are checked against the same sizes.
  if (size < kValueAt + kFixedSize) return std::nullopt;
  auto off = img.offsetOf(rva, kValueAt + kFixedSize);
  if (!off) return std::nullopt;
  std::array<std::uint8_t, kValueAt + kFixedSize> b{};
  if (!img.bytes(*off, b.data(), b.size())) return std::nullopt;
  std::uint16_t length = le16(&b[0]);
  std::uint16_t valueLength = le16(&b[2]);
  if (length < kValueAt + kFixedSize || valueLength < kFixedSize) return std::nullopt;
  // Compares all 16 UTF-16 units, the NUL included.
  for (std::size_t i = 0; i < kKeyBytes / 2; ++i) {
    if (le16(&b[6 + 2 * i]) != static_cast<std::uint16_t>(kKey[i])) return std::nullopt;
  }
  const std::uint8_t* f = &b[kValueAt];
  if (le32(f) != kFixedSignature) return std::nullopt;
  FixedFileInfo info;
  // dwFileVersionMS follows dwSignature and dwStrucVersion; e.g. MS 0x00050001 and LS 0x00020003
  // read as version 5.1.2.3.
  info.fileVersionMS = le32(f + 8);
  info.fileVersionLS = le32(f + 12);
  info.productVersionMS = le32(f + 16);
  info.productVersionLS = le32(f + 20);
  return info;
}

}  // namespace

std::optional<FixedFileInfo> readFixedFileInfo(const ByteReader& read, std::uint64_t inputSize) {
  Image img(read, inputSize);
  if (!img.load()) return std::nullopt;
  // Type RT_VERSION -> the first name (normally 1) -> the first language -> the data entry.
  auto type = img.entry(0, kRtVersion);
  // The type entry must lead to a subdirectory (high bit set); its low 31 bits are an offset from
  // the start of the resource section.
  if (!type || !(*type & 0x80000000u)) return std::nullopt;
  auto name = img.entry(*type & 0x7FFFFFFFu, std::nullopt);
  if (!name || !(*name & 0x80000000u)) return std::nullopt;
  auto lang = img.entry(*name & 0x7FFFFFFFu, std::nullopt);
  // The language entry must be a leaf, pointing to the data entry rather than to another
  // directory.
  if (!lang || (*lang & 0x80000000u)) return std::nullopt;
  // IMAGE_RESOURCE_DATA_ENTRY: OffsetToData (an RVA), Size, CodePage, Reserved.
  auto dataEntry = img.offsetOf(std::uint64_t{img.resourceRva()} + *lang, 16);
  if (!dataEntry) return std::nullopt;
  // OffsetToData is an RVA of the image, not an offset in the resource section, so
  // fromVersionBlock maps it again.
  auto dataRva = img.u32(*dataEntry);
  auto dataSize = img.u32(*dataEntry + 4);
  if (!dataRva || !dataSize) return std::nullopt;
  return fromVersionBlock(img, *dataRva, *dataSize);
}

std::optional<FixedFileInfo> readFixedFileInfo(std::span<const std::uint8_t> image) {
  // The span is captured as a view; the buffer it shows must stay alive for the call.
  ByteReader reader = [image](std::uint64_t off, void* buf, std::size_t n) {
    if (off > image.size() || n > image.size() - off) return false;
    std::memcpy(buf, image.data() + off, n);
    return true;
  };
  return readFixedFileInfo(reader, image.size());
}

std::optional<FixedFileInfo> readFixedFileInfo(const std::filesystem::path& hostFile) {
  int fd = ::open(hostFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<FixedFileInfo> result;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    ByteReader reader = [fd](std::uint64_t off, void* buf, std::size_t n) {
      auto* p = static_cast<char*>(buf);
      std::size_t done = 0;
      while (done < n) {
        // pread uses no shared file position; short reads continue, and an end of file or an error
        // fails the read.
        ssize_t r = ::pread(fd, p + done, n - done, static_cast<off_t>(off + done));
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
      }
      return true;
    };
    result = readFixedFileInfo(reader, static_cast<std::uint64_t>(st.st_size));
  }
  ::close(fd);
  return result;
}

FileVersion fileVersionOf(const std::optional<FixedFileInfo>& info) {
  if (!info) return {};
  // The casts keep the bit patterns, so a high part of 0x80000000 becomes a negative int32_t.
  return {static_cast<std::int32_t>(info->fileVersionMS), static_cast<std::int32_t>(info->fileVersionLS)};
}

}  // namespace platform
