/*
 * Lists an archive's entries for display and formats their DOS date-time and attribute bits.
 * ListArchive checks the header size, magic and multi-file type, throwing PackError when any
 * fails, then steps from entry to entry by header size, name length and stored size, recording
 * each entry's header and data offsets. A negative or cut-off name ends the walk without that
 * entry; cut-off data keeps the entry but marks the listing truncated.
 */
#include "tools/mkdist/archive_listing.h"

#include <cstdio>
#include <cstring>

namespace mkdist {

Listing ListArchive(ByteView bytes) {
  if (bytes.size() < kArchiveHeaderSize)
    throw PackError("the file is too short for an archive header (" + std::to_string(bytes.size()) +
                    " bytes)");
  const setup::TArchiveHeader header = setup::ParseArchiveHeader(bytes.data());
  if (std::memcmp(bytes.data(), setup::kArchiveMagic, sizeof setup::kArchiveMagic) != 0)
    throw PackError("the file does not start with an archive header");
  if (header.ArchiveType != setup::kArchiveTypeMulti)
    throw PackError("the archive type is " + std::to_string(header.ArchiveType) + ", not 1 (multi-file)");
  Listing l;
  l.methodId = header.CompressID;
  l.totalSize = header.TotalSize;
  l.lockMarker = static_cast<std::uint32_t>(header.LockMarker);
  std::size_t pos = kArchiveHeaderSize;
  while (pos + kEntryHeaderSize <= bytes.size()) {
    const std::uint8_t* h = bytes.data() + pos;
    const setup::TEntryHeader parsed = setup::ParseEntryHeader(h);
    ListedEntry e;
    e.dosDateTime = static_cast<std::uint32_t>(parsed.DateTime);
    e.attributes = static_cast<std::uint16_t>(parsed.Attributes);
    e.expandedSize = parsed.ExpandedSize;
    e.storedSize = parsed.CompressedSize;
    e.method = parsed.MethodIndex;
    e.checksum = static_cast<std::uint32_t>(parsed.Checksum);
    e.lock = parsed.Lock;
    e.headerOffset = pos;
    const std::int16_t nameLength = parsed.NameLength;
    // This entry is not added and truncated stays false.
    if (nameLength < 0 || pos + kEntryHeaderSize + static_cast<std::size_t>(nameLength) > bytes.size()) break;
    e.name.assign(reinterpret_cast<const char*>(h) + kEntryHeaderSize, static_cast<std::size_t>(nameLength));
    e.dataOffset = pos + kEntryHeaderSize + static_cast<std::size_t>(nameLength);
    // A negative stored size counts as zero, so the walk still moves forward past the name.
    std::size_t stored = e.storedSize > 0 ? static_cast<std::size_t>(e.storedSize) : 0;
    l.entries.push_back(e);
    // The entry is pushed first, so one whose data is cut off still appears in the listing.
    if (stored > bytes.size() - e.dataOffset) {
      l.truncated = true;
      break;
    }
    pos = e.dataOffset + stored;
  }
  return l;
}

std::string FormatDosDateTime(std::uint32_t dos) {
  // Date fields are 7, 4 and 5 bits, time fields 5, 6 and 5 (seconds halved); e.g. date 0x5021
  // gives 40 → 2020, month 1, day 1.
  unsigned date = dos >> 16, time = dos & 0xFFFF;
  unsigned year = 1980 + (date >> 9), month = (date >> 5) & 15, day = date & 31;
  unsigned hour = time >> 11, minute = (time >> 5) & 63, second = (time & 31) * 2;
  char buf[48];
  // The year needs no check: seven bits always give 1980 to 2107.
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
    std::snprintf(buf, sizeof buf, "invalid (0x%08X)", dos);
  } else {
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", year, month, day, hour, minute, second);
  }
  return buf;
}

std::string FormatAttributes(std::uint16_t a) {
  // Read-only, hidden, system and archive bits show as R, H, S, A in fixed places; a clear bit
  // leaves "-".
  std::string s = "----";
  if (a & 0x01) s[0] = 'R';
  if (a & 0x02) s[1] = 'H';
  if (a & 0x04) s[2] = 'S';
  if (a & 0x20) s[3] = 'A';
  return s;
}

}  // namespace mkdist
