#include "platform/fs/media_drives.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxRecord = 8192;

// The start time of a process in clock ticks since boot (field 22 of /proc/PID/stat), which
// tells a process from a later one that got the same id; 0 when it cannot be read.
unsigned long long startTimeOf(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The command name in parentheses may hold blanks and parentheses; the fields after the last
  // ')' are numbered from 3 (the state).
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) {
      try {
        return std::stoull(field);
      } catch (...) {
        return 0;
      }
    }
  }
  return 0;
}

struct Record {
  long pid = 0;
  unsigned long long startTime = 0;
  std::string token;
};

std::optional<Record> readRecord(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line.size() > kMaxRecord) return std::nullopt;
  std::istringstream fields(line);
  Record r;
  if (!(fields >> r.pid >> r.startTime >> r.token) || r.pid <= 0) return std::nullopt;
  return r;
}

// The run of a record is over when its process has gone or the id now belongs to a process that
// started at another time. A record that cannot be read is taken as alive: it is being written.
bool runIsOver(const Record& r) {
  if (::kill(static_cast<pid_t>(r.pid), 0) != 0 && errno == ESRCH) return true;
  unsigned long long now = startTimeOf(r.pid);
  return now != 0 && r.startTime != 0 && now != r.startTime;
}

std::string randomToken() {
  std::random_device rd;
  std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

MediaDrives::MediaDrives(fs::path rootDir)
    : dosDevices_(rootDir / "dosdevices"), records_(rootDir / ".kit" / "media"), pid_(::getpid()) {
  runId_ = std::to_string(pid_) + " " + std::to_string(startTimeOf(pid_)) + " " + randomToken();
}

MediaDrives::~MediaDrives() {
  // A child forked from this run that ends normally must not take the run's media with it.
  if (::getpid() != pid_) return;
  for (const auto& [letter, dir] : mine_) {
    std::error_code ec;
    if (fs::read_symlink(linkOf(letter), ec) == dir) fs::remove(linkOf(letter), ec);
    fs::remove(recordOf(letter), ec);
  }
  if (!madeRecordFolder_) return;
  // The record folders go with the last record, so that a Wine prefix is left as it was found
  // (a root of the kit keeps .kit for its settings). Removing a folder that is not empty fails,
  // which leaves another run's records alone.
  std::error_code ec;
  fs::remove(records_, ec);
  fs::remove(records_.parent_path(), ec);
}

fs::path MediaDrives::linkOf(char letter) const {
  return dosDevices_ / std::string{letter, ':'};
}
fs::path MediaDrives::recordOf(char letter) const {
  return records_ / std::string{letter};
}

MediaDrives::Owner MediaDrives::owner(char letter) const {
  if (mine_.contains(letter)) return Owner::ThisRun;
  std::error_code ec;
  return fs::exists(fs::symlink_status(recordOf(letter), ec)) ? Owner::OtherRun : Owner::Nobody;
}

std::optional<fs::path> MediaDrives::target(char letter) const {
  auto it = mine_.find(letter);
  if (it == mine_.end()) return std::nullopt;
  std::error_code ec;
  // Somebody may have pointed the link elsewhere since: then it is no longer this run's medium.
  if (fs::read_symlink(linkOf(letter), ec) != it->second || ec) return std::nullopt;
  if (!fs::is_directory(it->second, ec)) return std::nullopt;
  return it->second;
}

void MediaDrives::clearStaleRecords() const {
  std::error_code ec;
  for (fs::directory_iterator it(records_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != 1 || name[0] < 'd' || name[0] > 'y') continue;
    auto r = readRecord(it->path());
    if (!r || !runIsOver(*r)) continue;
    std::error_code ec2;
    if (fs::is_symlink(fs::symlink_status(linkOf(name[0]), ec2))) fs::remove(linkOf(name[0]), ec2);
    fs::remove(it->path(), ec2);
  }
}

// Takes the letter for this run: the record first (made whole beside it, then linked into place,
// which fails when another run holds the letter), then the drive link.
bool MediaDrives::claim(char letter, const fs::path& dir) {
  std::error_code ec;
  const fs::path record = recordOf(letter);
  if (!mine_.contains(letter)) {
    // Another run ending may just have removed the emptied record folder.
    fs::create_directories(records_, ec);
    fs::path tmp = records_ / (std::string{letter} + "." + runId_.substr(runId_.rfind(' ') + 1) + ".new");
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << runId_ << '\n' << dir.string() << '\n';
      if (!out.flush()) {
        fs::remove(tmp, ec);
        return false;
      }
    }
    const bool linked = ::link(tmp.c_str(), record.c_str()) == 0;
    fs::remove(tmp, ec);
    if (!linked) return false;
  }
  const fs::path link = linkOf(letter);
  auto st = fs::symlink_status(link, ec);
  if (fs::exists(st)) {
    // A link whose folder has gone (this run's earlier medium, or a leftover) frees its letter.
    if (!fs::is_symlink(st) || fs::exists(link, ec)) {
      if (!mine_.contains(letter)) fs::remove(record, ec);
      return false;
    }
    fs::remove(link, ec);
  }
  fs::create_directory_symlink(dir, link, ec);
  if (ec) {
    if (!mine_.contains(letter)) fs::remove(record, ec);
    mine_.erase(letter);
    return false;
  }
  if (mine_.contains(letter)) {
    // Same letter, new medium: the record names the folder again.
    std::ofstream out(record, std::ios::binary | std::ios::trunc);
    out << runId_ << '\n' << dir.string() << '\n';
  }
  mine_[letter] = dir;
  return true;
}

std::optional<char> MediaDrives::map(const fs::path& canonicalDir) {
  std::error_code ec;
  madeRecordFolder_ = true;
  fs::create_directories(records_, ec);
  if (ec) return std::nullopt;
  clearStaleRecords();
  for (char c = 'd'; c <= 'y'; ++c) {
    if (owner(c) == Owner::OtherRun) continue;
    if (mine_.contains(c) && target(c)) continue;  // this run's medium, still there
    if (claim(c, canonicalDir)) return c;
  }
  return std::nullopt;
}

}  // namespace platform
