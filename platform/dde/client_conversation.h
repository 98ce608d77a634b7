// A client conversation component: a service and a topic set beforehand, a link opened by hand,
// command lines executed as one macro transaction, the link closed. When no server answers and a
// service program is named, the component has it started and tries once more.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dde/ddeml.h"

namespace platform::dde {

class Bus;

class ClientConversation {
 public:
  // Starts a program from a command line; true when it started.
  using Launcher = std::function<bool(std::string_view commandLine)>;

  // Without a bus every link fails.
  explicit ClientConversation(Bus* bus);
  ~ClientConversation();
  ClientConversation(const ClientConversation&) = delete;
  ClientConversation& operator=(const ClientConversation&) = delete;

  // The service and topic of the next link; an empty topic takes the service's first.
  void setLink(std::string_view service, std::string_view topic);
  // The program to start when the service does not answer, and who starts it.
  void setServiceApplication(std::string_view commandLine, Launcher launcher);

  bool openLink();
  void closeLink();
  bool isOpen() const { return conversation_ != 0; }

  // Sends the lines, each followed by CR LF, as one execute transaction. With `wait` the result is
  // whether the service processed them; without, whether they were handed over.
  bool executeMacroLines(const std::vector<std::string>& lines, bool wait);

 private:
  bool connect();

  Ddeml* library_ = nullptr;
  InstanceId instance_ = 0;
  HConv conversation_ = 0;
  std::string service_, topic_, serviceApplication_;
  Launcher launcher_;
};

}  // namespace platform::dde
