// A service for tests of the DDE library: answers requests after a chosen delay on the virtual
// clock (or never, or refuses), and records the command strings it executes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/dde/service.h"

namespace platform::dde::testing {

class FakeService final : public Service {
 public:
  enum class Mode { Answer, Never, Refuse };

  explicit FakeService(VirtualClock& clock, std::vector<std::string> topicNames = {"TOPIC"})
      : clock_(clock), topics_(std::move(topicNames)) {}

  Mode mode = Mode::Answer;
  Millis delay = 0;  // answer this long after the request
  std::string answerText = "data";
  bool executeResult = true;
  std::vector<std::string> executed;
  std::vector<std::string> requestedItems;
  std::vector<std::string> openedTopics;

  std::vector<std::string> topics() const override { return topics_; }

  std::unique_ptr<Session> open(std::string_view topic) override {
    openedTopics.emplace_back(topic);
    return std::make_unique<FakeSession>(*this);
  }

 private:
  class FakeSession final : public Session {
   public:
    explicit FakeSession(FakeService& s) : s_(s) {}
    void request(std::string_view item, std::uint32_t, const Reply& reply) override {
      s_.requestedItems.emplace_back(item);
      switch (s_.mode) {
        case Mode::Refuse:
          reply.refuse();
          break;
        case Mode::Never:
          break;
        case Mode::Answer:
          if (s_.delay == 0)
            reply.answer(s_.answerText);
          else
            s_.clock_.scheduleAfter(s_.delay, [reply, text = s_.answerText] { reply.answer(text); });
          break;
      }
    }
    bool execute(std::string_view commands) override {
      s_.executed.emplace_back(commands);
      return s_.executeResult;
    }

   private:
    FakeService& s_;
  };

  VirtualClock& clock_;
  std::vector<std::string> topics_;
};

}  // namespace platform::dde::testing
