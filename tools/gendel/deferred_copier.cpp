/*
 * Carries out the deferred file copies recorded in the registry: values s<n> and d<n> are gathered
 * by number, each pair is checked and moved, and the records are rewritten. CarryOutDeferredCopies
 * reads the values and hands each complete pair to carryOut. carryOut runs the path rules in
 * waitingCopy and CheckModifiablePath, then the file checks, then replaceAtomically. Afterwards
 * every record read is deleted, and only pairs whose target was in use are written back,
 * renumbered, with the program registered to start once more. Saving the registry comes last, and
 * a save failure is reported in the result instead of thrown.
 */
#include "tools/gendel/deferred_copier.h"

#include <unistd.h>

#include <charconv>
#include <map>
#include <system_error>

#include "platform/system/guarded_paths.h"
#include "platform/system/system.h"
#include "platform/text/ansi.h"

namespace gendel {
namespace {

namespace fs = std::filesystem;
using platform::RootKey;
using Status = PairOutcome::Status;

// "s12" -> 12 for the letter given; 0 for any other name.
int pairNumber(std::string_view name, char letter) {
  // The number may not start with 0, so "s01" and "s1" cannot both name pair 1, and the letter
  // matches in either case. Example: "S12" gives 12, while "s012" and "s" give 0.
  if (name.size() < 2 || platform::lowerAnsi(name[0]) != letter || name[1] == '0') return 0;
  int n = 0;
  auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
  // end must reach the end of the name, so "s12x" gives 0. A minus sign parses, but n < 1 rejects
  // "s-1".
  if (ec != std::errc() || end != name.data() + name.size() || n < 1 || n > kMaxPairNumber) return 0;
  return n;
}

// A waiting copy is a "~" file directly in the temp folder.
std::optional<fs::path> waitingCopy(platform::System& system, std::string_view source, std::string& why) {
  std::optional<std::string> norm = system.fs().normalize(source);
  // If the temp folder itself cannot be normalized, its raw text is compared.
  std::string temp = system.fs().normalize(system.root().tempDir()).value_or(system.root().tempDir());
  // With temp C:\temp, the source must be C:\temp\~ followed by at least one more character and no
  // further backslash. C:\temp\~a.dll passes, while C:\temp\~ and C:\temp\~x\a.dll fail. The
  // prefix compare ignores case.
  if (!norm || norm->size() <= temp.size() + 2 ||
      !platform::equalsIgnoreCase(norm->substr(0, temp.size()), temp) || (*norm)[temp.size()] != '\\' ||
      (*norm)[temp.size() + 1] != '~' || norm->find('\\', temp.size() + 1) != std::string::npos) {
    why = "the waiting copy is not a \"~\" file in " + temp;
    return std::nullopt;
  }
  // The shape check alone is not enough: the path must also pass the modifiable-path rules that
  // targets pass, which fill why when they refuse.
  std::optional<platform::GuardedPath> checked = platform::CheckModifiablePath(system, *norm, &why);
  if (!checked) return std::nullopt;
  return checked->host;
}

// Moves `from` over `to` in one step. Across host file systems the copy goes beside the target
// first and is renamed over it from there.
bool replaceAtomically(const fs::path& from, const fs::path& to, std::string& why) {
  std::error_code ec;
  // A rename within one file system replaces the target in a single step.
  fs::rename(from, to, ec);
  if (!ec) return true;
  if (ec != std::errc::cross_device_link) {
    why = ec.message();
    return false;
  }
  // The temporary copy carries the process id and sits in the target's folder, so the final rename
  // stays on one file system and the target is never half written.
  fs::path beside =
      to.parent_path() / (".~gendel-" + std::to_string(::getpid()) + "-" + to.filename().string());
  fs::copy_file(from, beside, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(beside, to, ec);
  if (ec) {
    why = ec.message();
    // On failure the partial copy is removed and the waiting copy is left where it was.
    fs::remove(beside, ec);
    return false;
  }
  fs::remove(from, ec);
  return true;
}

void carryOut(platform::System& system, PairOutcome& pair) {
  std::string why;
  std::optional<fs::path> from = waitingCopy(system, pair.source, why);
  std::optional<platform::GuardedPath> to;
  // The target is checked only when the source passed, so why holds the first refusal.
  if (from) to = platform::CheckModifiablePath(system, pair.target, &why);
  if (!from || !to) {
    pair.status = Status::Refused;
    pair.reason = why;
    return;
  }
  std::error_code ec;
  // symlink_status does not follow links, so a link named as the waiting copy counts as missing,
  // as does a path that does not exist.
  if (!fs::is_regular_file(fs::symlink_status(*from, ec))) {
    pair.status = Status::SourceMissing;
    return;
  }
  // A target that does not exist yet is allowed; only a folder is refused.
  auto targetStatus = fs::symlink_status(to->host, ec);
  if (fs::is_directory(targetStatus)) {
    pair.status = Status::Refused;
    pair.reason = "the target is a folder";
    return;
  }
  // This is checked before anything moves, so an in-use pair keeps its waiting copy for the next
  // start.
  if (system.fs().isInUse(to->winPath)) {
    pair.status = Status::InUse;
    return;
  }
  if (!fs::is_directory(to->host.parent_path(), ec)) {
    pair.status = Status::Failed;
    pair.reason = "the target's folder does not exist";
    return;
  }
  pair.status = replaceAtomically(*from, to->host, pair.reason) ? Status::Moved : Status::Failed;
}

}  // namespace

std::string_view StatusText(PairOutcome::Status status) {
  switch (status) {
    case Status::Moved:
      return "moved";
    case Status::InUse:
      return "in use, kept for the next start";
    case Status::SourceMissing:
      return "no waiting copy, dropped";
    case Status::Incomplete:
      return "incomplete pair, dropped";
    case Status::Refused:
      return "refused";
    case Status::Failed:
      return "failed";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

CopyReport CarryOutDeferredCopies(platform::System& system, std::string_view selfCommand) {
  platform::Registry& reg = system.registry();
  CopyReport report;

  std::map<int, PairOutcome> pairs;
  std::vector<std::string> recordNames;
  for (const std::string& name : reg.valueNames(RootKey::LocalMachine, kCopyFilesKey)) {
    int s = pairNumber(name, 's');
    int d = pairNumber(name, 'd');
    // Foreign values stay, including s or d names with numbers above kMaxPairNumber. The unnamed
    // default value, the count, is collected only so that it gets deleted.
    if (!s && !d && !name.empty()) continue;  // a value this program did not write stays
    recordNames.push_back(name);
    if (!s && !d) continue;
    // Pairs are keyed by number in an ordered map, so they are handled and reported in ascending
    // order. A value with no text reads as empty and makes its pair incomplete.
    PairOutcome& pair = pairs[s ? s : d];
    pair.number = s ? s : d;
    std::string text = reg.readString(RootKey::LocalMachine, kCopyFilesKey, name).value_or("");
    (s ? pair.source : pair.target) = text;
  }

  std::vector<PairOutcome> kept;
  for (auto& [number, pair] : pairs) {
    if (pair.source.empty() || pair.target.empty())
      pair.status = Status::Incomplete;
    else
      carryOut(system, pair);
    // Only in-use pairs survive; every other outcome drops the pair.
    if (pair.status == Status::InUse) kept.push_back(pair);
    report.pairs.push_back(pair);
  }

  // Write back what stays, numbered from 1 again, or remove the records altogether.
  for (const std::string& name : recordNames) reg.deleteValue(RootKey::LocalMachine, kCopyFilesKey, name);
  // Every record read has just been deleted. With nothing kept, CopyFiles goes only if nothing
  // foreign remains in it, and the vendor key is checked afterwards so that the first removal can
  // leave it empty.
  if (kept.empty()) {
    if (reg.valueNames(RootKey::LocalMachine, kCopyFilesKey).empty() &&
        reg.subkeyNames(RootKey::LocalMachine, kCopyFilesKey).empty())
      reg.deleteKey(RootKey::LocalMachine, kCopyFilesKey);
    if (reg.valueNames(RootKey::LocalMachine, kVendorKey).empty() &&
        reg.subkeyNames(RootKey::LocalMachine, kVendorKey).empty())
      reg.deleteKey(RootKey::LocalMachine, kVendorKey);
  } else {
    // Example: kept pairs 3 and 7 are written back as s1/d1 and s2/d2, with the default value "2".
    int n = 0;
    for (const PairOutcome& pair : kept) {
      ++n;
      reg.writeString(RootKey::LocalMachine, kCopyFilesKey, "s" + std::to_string(n), pair.source);
      reg.writeString(RootKey::LocalMachine, kCopyFilesKey, "d" + std::to_string(n), pair.target);
    }
    reg.writeString(RootKey::LocalMachine, kCopyFilesKey, "", std::to_string(n));
    // Registers this program to run once at the next start, so the kept pairs are tried again.
    reg.writeString(RootKey::LocalMachine, kRunServicesOnceKey, kStartOnceValue, selfCommand);
  }
  report.remaining = static_cast<int>(kept.size());
  // A save that throws std::system_error leaves the file work already done and is reported through
  // registrySaved.
  try {
    reg.save();
    report.registrySaved = true;
  } catch (const std::system_error&) {
    report.registrySaved = false;
  }
  return report;
}

}  // namespace gendel
