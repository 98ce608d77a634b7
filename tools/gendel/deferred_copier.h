// The deferred-copy program's work: files that were in use while a product was installed wait
// as "C:\temp\~name" and are recorded in pairs under HKEY_LOCAL_MACHINE\Software\vq\CopyFiles
// (s<n> the waiting copy, d<n> its target, the default value the count). At the next start each
// copy is moved over its target in one step (a rename, so the target is always either the old
// file or the new one); a pair whose target is still in use stays for the start after, and the
// program registers itself to run once more then. Done pairs leave no trace in the registry.
//
// The records are outside input: a waiting copy must be a "~" file directly in the root's temp
// folder, and a target must be a file path on one of the root's drives that is not a drive root,
// the Windows or system folder, a shell folder or anything inside the temp folder's waiting copies.
// A pair that breaks these rules is dropped from the records without touching a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class System;
}

namespace gendel {

inline constexpr std::string_view kCopyFilesKey = "Software\\vq\\CopyFiles";
inline constexpr std::string_view kVendorKey = "Software\\vq";
inline constexpr std::string_view kRunServicesOnceKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce";
inline constexpr std::string_view kStartOnceValue = "vt300";
// Pairs looked at in one start; numbers above this are left alone.
inline constexpr int kMaxPairNumber = 100000;

struct PairOutcome {
  enum class Status {
    Moved,          // the copy is in place; the pair is gone
    InUse,          // the target is still in use; the pair stays for the next start
    SourceMissing,  // no waiting copy: nothing to move; the pair is gone
    Incomplete,     // s<n> without d<n> or the other way round; the pair is gone
    Refused,        // a path outside what a pair may name; the pair is gone, no file touched
    Failed,         // the move failed (the target folder is missing, no room ...); the pair is gone
  };
  int number = 0;
  std::string source;  // as recorded
  std::string target;
  Status status = Status::Failed;
  std::string reason;  // plain English, for Refused and Failed
};

struct CopyReport {
  std::vector<PairOutcome> pairs;  // in the order of their numbers
  int remaining = 0;               // pairs kept for the next start
  bool registrySaved = false;      // false: the records could not be written back
};

// Carries out every recorded pair of `system` and writes back what stays. `selfCommand` is the
// command line registered as the start-once value while pairs remain ("\"C:\windows\gendel32.exe\"").
CopyReport CarryOutDeferredCopies(platform::System& system, std::string_view selfCommand);

std::string_view StatusText(PairOutcome::Status status);

}  // namespace gendel
