// What the copy stage decided for each file of the selected components, for whoever watches the
// run from outside (the unattended step log, tests).
#pragma once

#include <string>
#include <string_view>

namespace setup {

struct FileDecision {
  enum class Kind {
    Copied,         // written to its target
    KeptByVersion,  // the installed file is newer (by version, or by date when neither has one)
    KeptReadOnly,   // the installed file is read-only and fileset / attr is off
    KeptExisting,   // the installed file stays whatever its version (o<k>)
    Deferred,       // the target is in use: written beside it for the next start
    NotWritten,     // the copy or expansion failed; the target is as far as it got
  };
  Kind kind = Kind::Copied;
  int option = 0;         // component 1 ... 9
  std::string name;       // the file's name in the script
  std::string target;     // its full target path
  std::string waitingAs;  // Deferred: "C:\temp\~name"
};

// Called by the copy stage once per file, after it has acted on its decision.
class CopyObserver {
 public:
  virtual ~CopyObserver() = default;
  virtual void fileDecided(const FileDecision& decision) = 0;
};

// "copied", "kept by version", "kept (read-only)", "kept (never replaced)", "deferred",
// "not written".
std::string_view DecisionText(FileDecision::Kind kind);

}  // namespace setup
