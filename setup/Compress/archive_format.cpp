/*
 * Converts the two fixed-size archive headers between raw little-endian bytes and their structs,
 * at the offsets the header file lays out. The parse functions read 21 or 25 bytes through a bare
 * pointer with no checks, so the caller must supply that many. The append functions write the same
 * offsets back, so appending and then parsing restores every field except an entry's name, which
 * parsing leaves to the caller.
 */
#include "setup/Compress/archive_format.h"

namespace setup {
namespace {

// Bytes are combined as unsigned so shifting the top byte cannot overflow a signed int; FF FF FF
// FF then reads as -1.
std::int32_t le32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 |
                                   static_cast<std::uint32_t>(p[3]) << 24);
}
std::int16_t le16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(p[0] | p[1] << 8);
}

void put16(std::vector<std::uint8_t>& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  out.push_back(static_cast<std::uint8_t>(u));
  out.push_back(static_cast<std::uint8_t>(u >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}
// Pads with zero bytes or cuts to size: "LZ" with size 3 gives 'L', 'Z', 0.
void putFixed(std::vector<std::uint8_t>& out, const std::string& text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

}  // namespace

TArchiveHeader ParseArchiveHeader(const std::uint8_t* b) {
  TArchiveHeader h;
  h.Magic.assign(reinterpret_cast<const char*>(b), 5);
  h.CompressID.assign(reinterpret_cast<const char*>(b + 5), 3);
  h.TotalSize = le32(b + 8);
  h.ArchiveType = b[12];
  h.Reserved = le32(b + 13);
  h.LockMarker = le32(b + 17);
  return h;
}

TEntryHeader ParseEntryHeader(const std::uint8_t* b) {
  TEntryHeader e;
  e.NameLength = le16(b);
  e.DateTime = le32(b + 2);
  e.Attributes = le16(b + 6);
  e.ExpandedSize = le32(b + 8);
  e.CompressedSize = le32(b + 12);
  e.MethodIndex = b[16];
  e.Checksum = le32(b + 17);
  e.Lock = le32(b + 21);
  return e;
}

void AppendArchiveHeader(std::vector<std::uint8_t>& out, const TArchiveHeader& h) {
  putFixed(out, h.Magic, 5);
  putFixed(out, h.CompressID, 3);
  put32(out, h.TotalSize);
  out.push_back(h.ArchiveType);
  put32(out, h.Reserved);
  put32(out, h.LockMarker);
}

// NameLength is written as stored, not taken from Name, so the caller must keep the two in step.
void AppendEntryHeader(std::vector<std::uint8_t>& out, const TEntryHeader& e) {
  put16(out, e.NameLength);
  put32(out, e.DateTime);
  put16(out, e.Attributes);
  put32(out, e.ExpandedSize);
  put32(out, e.CompressedSize);
  out.push_back(e.MethodIndex);
  put32(out, e.Checksum);
  put32(out, e.Lock);
  out.insert(out.end(), e.Name.begin(), e.Name.end());
}

}  // namespace setup
