// The lock holder the run tests used before the shared one, for tests still written against it;
// new tests use kittest::LockHolder and assert locked().
#pragma once

#include <filesystem>
#include <stdexcept>

#include "tools/testing/lock_holder.h"

namespace setup::testing {

class OtherProcessLock : public kittest::LockHolder {
 public:
  explicit OtherProcessLock(const std::filesystem::path& file) : LockHolder(file) {
    if (!locked()) throw std::runtime_error("the other process could not lock " + file.string());
  }
};

}  // namespace setup::testing
