/*
 * Turns each FileDecision kind into the fixed phrase an observer can show for it.
 */
#include "setup/engine/copy_observer.h"

namespace setup {

std::string_view DecisionText(FileDecision::Kind kind) {
  switch (kind) {
    case FileDecision::Kind::Copied:
      return "copied";
    case FileDecision::Kind::KeptByVersion:
      return "kept by version";
    case FileDecision::Kind::KeptReadOnly:
      return "kept (read-only)";
    case FileDecision::Kind::KeptExisting:
      return "kept (never replaced)";
    case FileDecision::Kind::Deferred:
      return "deferred";
    case FileDecision::Kind::NotWritten:
      return "not written";
  }
  // Reached only for a value outside the six named kinds, such as one cast from an integer.
  return "?";
}

}  // namespace setup
