#include "snmp/dialogs/mac_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/text/printable.h"
#include "snmp/access/encodings.h"

namespace manager {

std::optional<Mac> ParseMac(std::string_view text) {
  std::string digits;
  if (text.size() == 17) {
    const char sep = text[2];
    if (sep != '-' && sep != ':') return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i % 3 == 2) {
        if (text[i] != sep) return std::nullopt;
      } else {
        digits += text[i];
      }
    }
  } else if (text.size() == 12) {
    digits = std::string(text);
  } else {
    return std::nullopt;
  }
  if (!manager::IsHexText(digits)) return std::nullopt;
  const auto bytes = manager::BytesFromHexText(digits);
  Mac mac{};
  std::copy(bytes.begin(), bytes.end(), mac.begin());
  return mac;
}

std::string FormatMac(const Mac& mac) {
  std::string s;
  char buf[4];
  for (std::size_t i = 0; i < mac.size(); ++i) {
    std::snprintf(buf, sizeof buf, i + 1 < mac.size() ? "%02X-" : "%02X", static_cast<unsigned>(mac[i]));
    s += buf;
  }
  return s;
}

namespace {

MacListResult Failure(MacListError kind, std::string error) {
  MacListResult r;
  r.kind = kind;
  r.error = std::move(error);
  return r;
}

std::string TooLargeMessage() {
  return "the list is larger than " + std::to_string(kMaxMacListBytes >> 20) + " MiB";
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Splits a list handed in piece by piece into tokens and checks them as they end. Holds no more
// than the bytes of one token a message may quote, whatever the size of the list.
class MacListScanner {
 public:
  explicit MacListScanner(std::size_t keep) : keep_(keep) {}

  // Takes the next bytes of the list; false once the list is known to be bad (read no further).
  bool feed(const char* data, std::size_t size) {
    if (failed_) return false;
    total_ += size;
    if (total_ > kMaxMacListBytes) return fail(MacListError::TooLarge, TooLargeMessage());
    for (std::size_t k = 0; k < size; ++k) {
      const char c = data[k];
      if (IsSpace(c)) {
        if (!endToken()) return false;
        continue;
      }
      if (token_.size() < kShown) token_ += c;
      // A token longer than a message quotes is bad whatever follows: no need to read it whole.
      if (++length_ > kShown) return endToken();
    }
    return true;
  }

  MacListResult finish() {
    if (!failed_) endToken();
    return std::move(result_);
  }

 private:
  static constexpr std::size_t kShown = 20;

  bool fail(MacListError kind, std::string error) {
    failed_ = true;
    result_.addresses.clear();
    result_.kind = kind;
    result_.error = std::move(error);
    return false;
  }

  // Checks the token just ended; false when it is bad.
  bool endToken() {
    if (length_ == 0) return true;
    ++count_;
    const std::string quoted = "token " + std::to_string(count_) + " (\"" +
                               platform::EscapeControlCharacters(token_) +
                               (length_ > kShown ? "...\")" : "\")");
    if (length_ != 12) return fail(MacListError::Length, quoted + " is not 12 characters long");
    const auto mac = ParseMac(token_);
    if (!mac) return fail(MacListError::NotHex, quoted + " is not 12 hexadecimal digits");
    if (result_.addresses.size() < keep_) result_.addresses.push_back(*mac);
    token_.clear();
    length_ = 0;
    return true;
  }

  std::size_t keep_;
  MacListResult result_;
  std::string token_;         // the first kShown bytes of the token being read
  std::size_t length_ = 0;    // its whole length so far
  std::size_t count_ = 0;     // tokens seen
  std::uintmax_t total_ = 0;  // bytes seen
  bool failed_ = false;
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

MacListResult ReadMacList(std::istream& in, std::size_t keep) {
  MacListScanner scanner(keep);
  char buffer[4096];
  while (in) {
    in.read(buffer, sizeof buffer);
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0 || !scanner.feed(buffer, got)) break;
  }
  return scanner.finish();
}

MacListResult ReadMacListFile(const std::filesystem::path& path, std::size_t keep) {
  const std::string shownPath = platform::EscapeControlCharacters(path.string());
  // Non-blocking, so that opening a pipe does not wait for a writer; what was opened is what is
  // checked and read, even when the name is swapped meanwhile.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0)
    return Failure(MacListError::Unreadable, "cannot open " + shownPath + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0)
    return Failure(MacListError::Unreadable, "cannot read " + shownPath + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode))
    return Failure(MacListError::NotAFile,
                   shownPath + (S_ISDIR(st.st_mode) ? " is a folder" : " is not a regular file"));
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxMacListBytes)
    return Failure(MacListError::TooLarge, TooLargeMessage());
  // The size may change while reading: the scanner bounds what is taken.
  MacListScanner scanner(keep);
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      return Failure(MacListError::Unreadable, "cannot read " + shownPath + ": " + std::strerror(errno));
    if (got == 0 || !scanner.feed(buffer, static_cast<std::size_t>(got))) break;
  }
  return scanner.finish();
}

void MergeMacList(std::vector<Mac>& table, const std::vector<Mac>& incoming, std::size_t capacity) {
  const std::size_t room = table.size() < capacity ? capacity - table.size() : 0;
  const std::size_t n = std::min(room, incoming.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (std::find(table.begin(), table.end(), incoming[i]) == table.end()) table.push_back(incoming[i]);
  }
  std::sort(table.begin(), table.end(),
            [](const Mac& a, const Mac& b) { return FormatMac(a) < FormatMac(b); });
}

}  // namespace manager
