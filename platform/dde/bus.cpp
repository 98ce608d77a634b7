/*
 * Keeps the bus's services in a map ordered and compared without regard to case, and builds the
 * client library once, handing it the bus itself. Registration refuses empty names, null services
 * and names already taken, so "Demo" blocks a later "DEMO"; lookups return the shared service or
 * null.
 */
#include "platform/dde/bus.h"

namespace platform::dde {

Bus::Bus(Clock& clock) : clock_(clock), library_(std::make_unique<Ddeml>(*this)) {}

Bus::~Bus() = default;

bool Bus::registerService(std::string_view name, std::shared_ptr<Service> service) {
  if (name.empty() || !service) return false;
  return services_.emplace(std::string(name), std::move(service)).second;
}

bool Bus::unregisterService(std::string_view name) {
  auto it = services_.find(std::string(name));
  if (it == services_.end()) return false;
  services_.erase(it);
  return true;
}

std::shared_ptr<Service> Bus::findService(std::string_view name) const {
  auto it = services_.find(std::string(name));
  return it == services_.end() ? nullptr : it->second;
}

std::shared_ptr<Service> Bus::findServiceWithTopic(std::string_view topic) const {
  // Walks services in name order and asks each for its topics afresh, so the first name whose
  // topic list holds a case-insensitive match wins.
  for (const auto& [name, service] : services_)
    for (const std::string& t : service->topics())
      if (equalsIgnoreCase(t, topic)) return service;
  return nullptr;
}

}  // namespace platform::dde
