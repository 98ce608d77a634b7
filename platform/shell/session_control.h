// Requests to end the user's session, as a Windows program makes them to restart the system or
// to log the user off. Nothing here shuts anything down: every request is recorded, in memory
// and, when a log file is given, as a line appended to it ("restart" or "logoff"), so tests and
// the person running the program see what was asked.
#pragma once

#include <filesystem>
#include <vector>

namespace platform {

class SessionControl {
 public:
  enum class Request { Restart, LogOff };

  explicit SessionControl(std::filesystem::path logFile = {}) : logFile_(std::move(logFile)) {}

  // Records the request; false when the control refuses requests (as a system does for a
  // program without the shutdown privilege) or the log file cannot be written.
  bool request(Request r);
  void setRefusing(bool refusing) { refusing_ = refusing; }

  // The requests granted, in order.
  const std::vector<Request>& requests() const { return requests_; }

 private:
  std::filesystem::path logFile_;
  bool refusing_ = false;
  std::vector<Request> requests_;
};

}  // namespace platform
