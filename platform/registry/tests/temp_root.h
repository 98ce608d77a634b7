// The temporary root the registry tests used before the shared helpers, for tests still written
// against it; new tests use kittest::TempDir with kittest::readFile and kittest::writeFile.
#pragma once

#include <filesystem>
#include <string>

#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

namespace platform::testing {

class TempRoot : public kittest::TempDir {
 public:
  std::string read(const char* name) const { return kittest::readFile(*this / name); }
  void write(const char* name, const std::string& text) const { kittest::writeFile(*this / name, text); }
  bool exists(const char* name) const { return std::filesystem::exists(*this / name); }
};

}  // namespace platform::testing
