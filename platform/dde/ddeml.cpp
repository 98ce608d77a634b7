/*
 * Holds per-instance tables of string handles, conversations and data handles, each new handle
 * taking the next number from one counter shared by all kinds and instances. Because of that,
 * conversation and data lookups search every instance instead of being told the owner. Requests
 * wait by sleeping the bus clock in steps; on a virtual clock that runs scheduled events, so
 * during the wait the answer may arrive or the conversation may be torn down, and the code looks
 * its state up again afterwards.
 */
#include "platform/dde/ddeml.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dde/bus.h"

namespace platform::dde {
namespace {

// Written to the caller's status word when a transaction is acknowledged.
constexpr std::uint32_t kStatusAck = 0x8000;  // DDE_FACK
// The library looks for an answer this often while it waits.
constexpr Millis kPollStep = 10;

}  // namespace

// Holding the service keeps it alive even if it is unregistered from the bus while the session is
// open.
struct Ddeml::Conversation {
  std::shared_ptr<Service> service;  // kept alive for the conversation, as a server window would be
  std::unique_ptr<Session> session;
};

struct Ddeml::Instance {
  // Reference-counted: the same text created twice shares one entry with refs 2.
  struct String {
    std::string text;
    int refs = 0;
  };
  std::map<Hsz, String> strings;
  std::map<HConv, Conversation> conversations;
  std::map<HData, std::string> data;
  std::uint32_t lastError = dmlerr::NoError;
};

Ddeml::Ddeml(Bus& bus) : bus_(bus) {}
Ddeml::~Ddeml() = default;

// Unknown ids give null; callers then fail without setting lastError, since there is no instance
// to hold it.
Ddeml::Instance* Ddeml::find(InstanceId id) {
  auto it = instances_.find(id);
  return it == instances_.end() ? nullptr : it->second.get();
}

const Ddeml::Instance* Ddeml::find(InstanceId id) const {
  auto it = instances_.find(id);
  return it == instances_.end() ? nullptr : it->second.get();
}

// `owner` is written only when the conversation is found.
Ddeml::Conversation* Ddeml::findConversation(HConv conv, Instance** owner) {
  for (auto& [id, inst] : instances_) {
    auto it = inst->conversations.find(conv);
    if (it != inst->conversations.end()) {
      *owner = inst.get();
      return &it->second;
    }
  }
  return nullptr;
}

std::uint32_t Ddeml::initialize(InstanceId& id, std::uint32_t commands) {
  if (id != 0) return dmlerr::InvalidParameter;
  if (!(commands & kAppCmdClientOnly)) return dmlerr::DllUsage;
  // Caps live instances at kMaxInstances; uninitialize frees a slot.
  if (instances_.size() >= static_cast<std::size_t>(kMaxInstances)) return dmlerr::DllUsage;
  id = nextHandle_++;
  instances_.emplace(id, std::make_unique<Instance>());
  return dmlerr::NoError;
}

bool Ddeml::uninitialize(InstanceId id) {
  return instances_.erase(id) != 0;
}

Hsz Ddeml::createStringHandle(InstanceId id, std::string_view text, int codePage) {
  Instance* inst = find(id);
  if (!inst) return 0;
  if (codePage != kCpWinAnsi || text.empty() || text.size() > kMaxStringHandleText ||
      text.find('\0') != std::string_view::npos) {
    inst->lastError = dmlerr::InvalidParameter;
    return 0;
  }
  // Linear, case-insensitive search: "Demo" then "DEMO" return the same handle and keep the first
  // spelling.
  for (auto& [hsz, s] : inst->strings)
    if (equalsIgnoreCase(s.text, text)) {
      ++s.refs;
      return hsz;
    }
  Hsz hsz = nextHandle_++;
  inst->strings.emplace(hsz, Instance::String{std::string(text), 1});
  return hsz;
}

bool Ddeml::freeStringHandle(InstanceId id, Hsz hsz) {
  Instance* inst = find(id);
  if (!inst) return false;
  auto it = inst->strings.find(hsz);
  if (it == inst->strings.end()) {
    inst->lastError = dmlerr::InvalidParameter;
    return false;
  }
  // The entry goes only when the count reaches zero, e.g. two creates need two frees.
  if (--it->second.refs == 0) inst->strings.erase(it);
  return true;
}

std::string Ddeml::queryString(InstanceId id, Hsz hsz) const {
  const Instance* inst = find(id);
  if (!inst) return {};
  auto it = inst->strings.find(hsz);
  return it == inst->strings.end() ? std::string() : it->second.text;
}

HConv Ddeml::connect(InstanceId id, Hsz service, Hsz topic) {
  Instance* inst = find(id);
  if (!inst) return 0;
  // Both handles must belong to this instance; handles of another instance are rejected.
  if ((service && !inst->strings.count(service)) || (topic && !inst->strings.count(topic))) {
    inst->lastError = dmlerr::InvalidParameter;
    return 0;
  }
  // operator[] cannot insert here, because the count check above proved the key exists.
  std::string topicName = topic ? inst->strings[topic].text : std::string();
  std::shared_ptr<Service> target;
  if (service)
    target = bus_.findService(inst->strings[service].text);
  else if (topic)
    target = bus_.findServiceWithTopic(topicName);
  std::unique_ptr<Session> session;
  if (target) {
    std::vector<std::string> topics = target->topics();
    if (!topic && !topics.empty()) topicName = topics.front();
    // The service is given its own spelling of the topic.
    auto known = std::find_if(topics.begin(), topics.end(),
                              [&](const std::string& t) { return equalsIgnoreCase(t, topicName); });
    // A service may refuse the topic by returning no session, which ends in NoConvEstablished.
    if (known != topics.end()) session = target->open(*known);
  }
  if (!session) {
    inst->lastError = dmlerr::NoConvEstablished;
    return 0;
  }
  HConv conv = nextHandle_++;
  inst->conversations.emplace(conv, Conversation{std::move(target), std::move(session)});
  return conv;
}

// Erasing destroys the session and drops the conversation's hold on the service.
bool Ddeml::disconnect(HConv conv) {
  for (auto& [id, inst] : instances_)
    if (inst->conversations.erase(conv)) return true;
  return false;
}

HData Ddeml::clientTransaction(const void* data, std::uint32_t size, HConv conv, Hsz item,
                               std::uint32_t format, std::uint32_t type, std::uint32_t timeoutMs,
                               std::uint32_t* result) {
  if (result) *result = 0;
  Instance* inst = nullptr;
  Conversation* c = findConversation(conv, &inst);
  if (!c) return 0;

  if (type == kXtypExecute) {
    if (!data || size > kMaxTransactionData) {
      inst->lastError = dmlerr::InvalidParameter;
      return 0;
    }
    std::string_view bytes(static_cast<const char*>(data), size);
    // Only text before the first NUL is the command; ClientConversation's trailing NUL is cut off
    // here.
    std::string_view commands = bytes.substr(0, bytes.find('\0'));
    // The command runs before the async check, so an asynchronous execute still runs it; only its
    // outcome is dropped.
    bool processed = c->session->execute(commands);
    if (timeoutMs == kTimeoutAsync)
      return nextHandle_++;  // a transaction number; the outcome is not waited for
    if (!processed) {
      inst->lastError = dmlerr::NotProcessed;
      return 0;
    }
    if (result) *result = kStatusAck;
    return 1;
  }

  // A request needs an item handle of this instance and a real time-out; asynchronous requests are
  // refused.
  if (type != kXtypRequest || !inst->strings.count(item) || timeoutMs == kTimeoutAsync) {
    inst->lastError = dmlerr::InvalidParameter;
    return 0;
  }
  Reply reply;
  c->session->request(inst->strings[item].text, format, reply);
  Clock& clock = bus_.clock();
  // With a 25 ms time-out and no answer the loop sleeps 10, 10 and 5 ms, then gives up.
  const Millis deadline = clock.now() + static_cast<Millis>(timeoutMs);
  while (!reply.answered()) {
    Millis left = deadline - clock.now();
    if (left <= 0) break;
    clock.sleepFor(std::min(left, kPollStep));
  }
  if (!reply.answered()) {
    reply.abandon();
    // The conversation may have gone while the clock ran events; look the instance up again.
    if (findConversation(conv, &inst)) inst->lastError = dmlerr::DataAckTimeout;
    return 0;
  }
  // The conversation vanished while the answer came in; 0 is returned without recording an error.
  if (!findConversation(conv, &inst)) return 0;
  std::optional<std::string> answer = reply.data();
  // The bound excludes kMaxTransactionData itself, so the text NUL added below keeps the stored
  // data within it.
  if (!answer || answer->size() >= kMaxTransactionData) {
    inst->lastError = dmlerr::NotProcessed;
    return 0;
  }
  // The NUL is part of the stored data, so a text answer "abc" reports size 4 from accessData.
  if (format == kCfText) answer->push_back('\0');
  // The data stays with the instance until freeDataHandle or uninitialize.
  HData h = nextHandle_++;
  inst->data.emplace(h, std::move(*answer));
  if (result) *result = kStatusAck;
  return h;
}

const char* Ddeml::accessData(HData data, std::uint32_t* size) {
  for (auto& [id, inst] : instances_) {
    auto it = inst->data.find(data);
    if (it == inst->data.end()) continue;
    if (size) *size = static_cast<std::uint32_t>(it->second.size());
    // Points into the stored string, valid until the handle is freed.
    return it->second.data();
  }
  if (size) *size = 0;
  return nullptr;
}

// Only checks that the handle still exists; nothing is locked.
bool Ddeml::unaccessData(HData data) {
  for (auto& [id, inst] : instances_)
    if (inst->data.count(data)) return true;
  return false;
}

bool Ddeml::freeDataHandle(HData data) {
  for (auto& [id, inst] : instances_)
    if (inst->data.erase(data)) return true;
  return false;
}

std::uint32_t Ddeml::lastError(InstanceId id) {
  Instance* inst = find(id);
  if (!inst) return dmlerr::DllNotInitialized;
  // Returns the stored code and resets it to NoError, so a second call reports NoError.
  return std::exchange(inst->lastError, dmlerr::NoError);
}

Ddeml::Counts Ddeml::counts(InstanceId id) const {
  const Instance* inst = find(id);
  // An unknown instance reports all counts as zero.
  if (!inst) return {};
  return {inst->strings.size(), inst->conversations.size(), inst->data.size()};
}

std::size_t Ddeml::instanceCount() const {
  return instances_.size();
}

}  // namespace platform::dde
