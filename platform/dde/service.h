// The server side of the in-process DDE bus: a service names the topics it talks about and opens a
// session for each conversation a client starts. A session answers requests (now, or later from a
// clock event, through the Reply it was handed) and executes command strings.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dde {

// The answer to one request. The session may answer at once or keep the Reply and answer later
// (for example from an event on the bus's clock); the first answer counts, later ones and answers
// after the client gave up are dropped. A Reply that is never answered times the client out.
class Reply {
 public:
  Reply();
  // The data of the item (for text: without the terminating NUL, which the library adds).
  void answer(std::string data) const;
  // The item is unknown or cannot be given in that format.
  void refuse() const;

  // Client side.
  bool answered() const;
  // The data when answered with data; nothing when refused or not answered.
  std::optional<std::string> data() const;
  void abandon() const;

 private:
  struct State {
    mutable std::mutex mutex;
    bool done = false;
    bool abandoned = false;
    std::optional<std::string> data;
  };
  std::shared_ptr<State> state_;
};

// One conversation on one topic.
class Session {
 public:
  virtual ~Session() = default;
  // A request transaction for `item` in clipboard format `format`.
  virtual void request(std::string_view item, std::uint32_t format, const Reply& reply) = 0;
  // An execute transaction: the command string (text up to its NUL). True when processed.
  virtual bool execute(std::string_view commands) = 0;
};

class Service {
 public:
  virtual ~Service() = default;
  // The topics the service talks about; a client that names no topic gets the first.
  virtual std::vector<std::string> topics() const = 0;
  // A session for a new conversation on one of the topics (compared without regard to case);
  // nullptr refuses the conversation.
  virtual std::unique_ptr<Session> open(std::string_view topic) = 0;
};

}  // namespace platform::dde
