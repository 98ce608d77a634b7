// The in-process DDE bus: services register by name (names compare without regard to case), and
// the client library (Ddeml, owned by the bus) connects to them. Every wait of the library runs
// on the bus's clock, so tests on virtual time see time-outs in milliseconds.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock/clock.h"
#include "platform/dde/ddeml.h"
#include "platform/dde/service.h"
#include "platform/text/ansi.h"

namespace platform::dde {

class Bus {
 public:
  explicit Bus(Clock& clock);
  ~Bus();
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  Clock& clock() const { return clock_; }

  // False when the name is empty or taken.
  bool registerService(std::string_view name, std::shared_ptr<Service> service);
  bool unregisterService(std::string_view name);
  std::shared_ptr<Service> findService(std::string_view name) const;
  // The first registered service (in name order) that talks about `topic`; for a connection that
  // names no service.
  std::shared_ptr<Service> findServiceWithTopic(std::string_view topic) const;

  // The client library of this bus.
  Ddeml& library() { return *library_; }

 private:
  Clock& clock_;
  std::map<std::string, std::shared_ptr<Service>, IgnoreCaseLess> services_;
  std::unique_ptr<Ddeml> library_;
};

}  // namespace platform::dde
