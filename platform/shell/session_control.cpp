/*
 * Records session requests: a refusing control grants nothing, and a request counts as granted
 * only once its log line has been flushed.
 */
#include "platform/shell/session_control.h"

#include <fstream>

namespace platform {

bool SessionControl::request(Request r) {
  if (refusing_) return false;
  if (!logFile_.empty()) {
    std::ofstream out(logFile_, std::ios::app);
    out << (r == Request::Restart ? "restart" : "logoff") << '\n';
    // The request is not stored when the line cannot be written, so requests() holds only what
    // also reached the log.
    if (!out.flush()) return false;
  }
  requests_.push_back(r);
  return true;
}

}  // namespace platform
