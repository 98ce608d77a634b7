// A stand-in for a wineserver serving a prefix, as the kit looks for one: the prefix's
// "wineserver" file names a folder under the TMPDIR given here, whose server folder
// ("server-<dev>-<ino>" of the prefix) holds the "lock" file; start() locks it from another
// process as a running server does, stop() lets it go. Programs under test need TMPDIR set to
// tmpDir() to find it.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "tools/testing/files.h"
#include "tools/testing/lock_holder.h"

namespace kittest {

class WineServerStandIn {
 public:
  // `prefix` must exist; `tmpDir` is made when missing.
  WineServerStandIn(const std::filesystem::path& prefix, std::filesystem::path tmpDir)
      : tmpDir_(std::move(tmpDir)) {
    struct stat st {};
    if (::stat(prefix.c_str(), &st) != 0) throw std::runtime_error("no prefix " + prefix.string());
    char leaf[64];
    std::snprintf(leaf, sizeof leaf, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    writeFile(prefix / "wineserver", "wine-stand-in");
    serverDir_ = tmpDir_ / "wine-stand-in" / leaf;
    std::filesystem::create_directories(serverDir_);
    writeFile(serverDir_ / "lock", "");
  }

  const std::filesystem::path& tmpDir() const { return tmpDir_; }
  const std::filesystem::path& serverDir() const { return serverDir_; }

  // Whether the lock is held now.
  bool start() {
    holder_.emplace(serverDir_ / "lock", LockHolder::Kind::Record);
    return holder_->locked();
  }
  void stop() { holder_.reset(); }

 private:
  std::filesystem::path tmpDir_, serverDir_;
  std::optional<LockHolder> holder_;
};

}  // namespace kittest
