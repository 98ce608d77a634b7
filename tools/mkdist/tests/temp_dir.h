// Temporary folders and host files for the packer's tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "setup/Compress/tests/peer_support.h"
#include "tools/mkdist/bytes.h"

namespace mkdist::test {

// The decoder tests' temporary folder (read-only files inside do not stop its removal), with
// its path as a member.
struct TempDir {
  ::setup::test::TempDir dir;
  const std::filesystem::path& path = dir.path();
};

inline void WriteBytes(const std::filesystem::path& p, ByteView data) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
  WriteBytes(p, ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

inline Bytes ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace mkdist::test
