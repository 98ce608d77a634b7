// Temporary folders and host files for the packer's tests, over the shared test support.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tools/mkdist/bytes.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

namespace mkdist::test {

// A temporary folder (read-only files inside do not stop its removal), with its path as a member.
struct TempDir {
  kittest::TempDir dir{"mkdist"};
  const std::filesystem::path& path = dir.path();
};

inline void WriteBytes(const std::filesystem::path& p, ByteView data) {
  kittest::writeFile(p, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
  kittest::writeFile(p, text);
}

inline Bytes ReadBytes(const std::filesystem::path& p) {
  const std::string bytes = kittest::readFile(p);
  return Bytes(bytes.begin(), bytes.end());
}

}  // namespace mkdist::test
