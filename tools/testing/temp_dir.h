// A fresh folder of its own for one test, removed with everything in it at the end (unless kept
// for a person to look into).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace kittest {

class TempDir {
 public:
  // The folder is "<tag>-XXXXXX" under `base`; the tag only tells a reader whose folder it is.
  explicit TempDir(std::string_view tag = "kit",
                   const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / (std::string(tag) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
      throw std::runtime_error("cannot create a temporary folder under " + base.string());
    path_ = pattern;
  }
  ~TempDir() { remove(); }
  TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)), kept_(other.kept_) {
    other.path_.clear();
  }
  TempDir& operator=(TempDir&& other) noexcept {
    if (this != &other) {
      remove();
      path_ = std::move(other.path_);
      kept_ = other.kept_;
      other.path_.clear();
    }
    return *this;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Leaves the folder in place at the end.
  void keep() { kept_ = true; }

 private:
  void remove() {
    if (path_.empty() || kept_) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    // Read-only files and folders a test made must not stop the clean-up; links are not followed.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
    path_.clear();
  }

  std::filesystem::path path_;
  bool kept_ = false;
};

}  // namespace kittest
