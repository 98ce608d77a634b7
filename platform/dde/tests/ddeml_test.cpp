/*
 * Exercises the DDE library that the bus exposes: client-only initialisation, counted and
 * case-blind string handles, connecting by service and topic, and request and execute transactions
 * that wait on a clock. It also checks how handles fail once their instance is gone. Most tests
 * run on a virtual clock starting at 1000 ms, so elapsed waits compare exactly. One test uses the
 * real clock with an answer from another thread, and one checks the bus's name registry.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/dde/bus.h"
#include "platform/dde/tests/fake_service.h"

namespace platform::dde {
namespace {

using testing::FakeService;

class DdemlTest : public ::testing::Test {
 protected:
  // lib is bound to bus.library(), which relies on members being built in declaration order:
  // clock, then bus, then lib.
  DdemlTest() : bus(clock), lib(bus.library()) {}

  InstanceId init() {
    InstanceId id = 0;
    EXPECT_EQ(lib.initialize(id, kAppCmdClientOnly), dmlerr::NoError);
    EXPECT_NE(id, 0u);
    return id;
  }

  std::shared_ptr<FakeService> addService(const char* name, std::vector<std::string> topics = {"TOPIC"}) {
    auto s = std::make_shared<FakeService>(clock, std::move(topics));
    EXPECT_TRUE(bus.registerService(name, s));
    return s;
  }

  // A null service or topic becomes handle 0, which connect takes as unspecified; the case table
  // below shows what each leaves open.
  HConv connect(InstanceId id, const char* service, const char* topic) {
    Hsz hs = service ? lib.createStringHandle(id, service, kCpWinAnsi) : 0;
    Hsz ht = topic ? lib.createStringHandle(id, topic, kCpWinAnsi) : 0;
    return lib.connect(id, hs, ht);
  }

  VirtualClock clock{1000};
  Bus bus;
  Ddeml& lib;
};

TEST_F(DdemlTest, InitialisesOnlyClientInstances) {
  InstanceId id = 0;
  // Flags without kAppCmdClientOnly are refused with DllUsage, and the id stays 0.
  EXPECT_EQ(lib.initialize(id, 0), dmlerr::DllUsage);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(lib.initialize(id, kAppCmdClientOnly), dmlerr::NoError);
  InstanceId again = id;
  // A nonzero id on input is refused, so one variable cannot initialise twice.
  EXPECT_EQ(lib.initialize(again, kAppCmdClientOnly), dmlerr::InvalidParameter) << "id must start at 0";
  EXPECT_TRUE(lib.uninitialize(id));
  EXPECT_FALSE(lib.uninitialize(id));
  EXPECT_EQ(lib.instanceCount(), 0u);
}

TEST_F(DdemlTest, StringHandlesAreAnsiCountedAndCaseBlind) {
  InstanceId id = init();
  Hsz a = lib.createStringHandle(id, "Progman", kCpWinAnsi);
  Hsz b = lib.createStringHandle(id, "PROGMAN", kCpWinAnsi);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(lib.queryString(id, a), "Progman");
  // A byte above 0x7F is accepted in the ANSI code page.
  EXPECT_EQ(lib.createStringHandle(id, "caf\xE9", kCpWinAnsi) != 0, true);

  struct Refused {
    std::string text;
    int codePage;
  };
  // Refused cases are an empty string, 256 characters (255 is accepted below), the Unicode code
  // page, and an embedded NUL.
  for (const Refused& r : {Refused{"", kCpWinAnsi}, Refused{std::string(256, 'x'), kCpWinAnsi},
                           Refused{"PROGMAN", kCpWinUnicode}, Refused{std::string("a\0b", 3), kCpWinAnsi}}) {
    EXPECT_EQ(lib.createStringHandle(id, r.text, r.codePage), 0u) << r.text.size() << " " << r.codePage;
    EXPECT_EQ(lib.lastError(id), dmlerr::InvalidParameter);
  }
  EXPECT_EQ(lib.createStringHandle(id, std::string(255, 'x'), kCpWinAnsi) != 0, true);

  // Two references: the handle lives until both are freed.
  EXPECT_TRUE(lib.freeStringHandle(id, a));
  EXPECT_EQ(lib.queryString(id, a), "Progman");
  EXPECT_TRUE(lib.freeStringHandle(id, b));
  // Once the last reference is freed, queryString gives an empty string and a further free fails.
  EXPECT_EQ(lib.queryString(id, a), "");
  EXPECT_FALSE(lib.freeStringHandle(id, a));
}

TEST_F(DdemlTest, ConnectFindsServicesAndTopics) {
  auto progman = addService("PROGMAN", {"PROGMAN", "Shell"});
  InstanceId id = init();
  struct Case {
    const char* service;
    const char* topic;
    bool connects;
    const char* openedTopic;
  };
  const Case cases[] = {
      {"PROGMAN", "PROGMAN", true, "PROGMAN"},
      {"progman", "shell", true, "Shell"},    // both compare without regard to case
      {"PROGMAN", nullptr, true, "PROGMAN"},  // no topic: the service's first
      {nullptr, "Shell", true, "Shell"},      // no service: whoever talks about the topic
      {"PROGMAN", "Folders", false, nullptr},
      {"NOSUCH", "PROGMAN", false, nullptr},
      {nullptr, "Folders", false, nullptr},
  };
  for (const Case& c : cases) {
    progman->openedTopics.clear();
    HConv conv = connect(id, c.service, c.topic);
    SCOPED_TRACE(std::string(c.service ? c.service : "-") + "/" + (c.topic ? c.topic : "-"));
    EXPECT_EQ(conv != 0, c.connects);
    if (c.connects) {
      ASSERT_EQ(progman->openedTopics.size(), 1u);
      EXPECT_EQ(progman->openedTopics[0], c.openedTopic);
      EXPECT_TRUE(lib.disconnect(conv));
      // A conversation handle is good for one disconnect; the second reports false.
      EXPECT_FALSE(lib.disconnect(conv));
    } else {
      // Every failed connect, whether the service or the topic is unknown, reports
      // NoConvEstablished.
      EXPECT_EQ(lib.lastError(id), dmlerr::NoConvEstablished);
    }
  }
}

TEST_F(DdemlTest, NoServiceAtAllConnectsNowhereAndTakesNoTime) {
  InstanceId id = init();
  Millis before = clock.now();
  EXPECT_EQ(connect(id, "PROGMAN", "PROGMAN"), 0u);
  EXPECT_EQ(lib.lastError(id), dmlerr::NoConvEstablished);
  // A transaction on an unknown conversation handle returns 0 at once instead of waiting out its
  // 7500 ms time-out.
  EXPECT_EQ(lib.clientTransaction(nullptr, 0, 12345, 1, kCfText, kXtypRequest, 7500), 0u);
  EXPECT_EQ(clock.now(), before);
}

// The request waits on the clock: an answer that comes within the time-out is taken when it comes,
// one that comes later (or never) gives nothing after exactly the time-out.
TEST_F(DdemlTest, RequestWaitsOnTheClockUpToItsTimeout) {
  auto service = addService("SRV");
  struct Case {
    FakeService::Mode mode;
    Millis delay;
    bool gotData;
    Millis elapsed;
    std::uint32_t error;
  };
  // Delay 7500 still counts, while 7501 misses by one ms and the wait ends at exactly 7500. A
  // refusal returns at once with NotProcessed.
  const Case cases[] = {
      {FakeService::Mode::Answer, 0, true, 0, dmlerr::NoError},
      {FakeService::Mode::Answer, 3000, true, 3000, dmlerr::NoError},
      {FakeService::Mode::Answer, 7500, true, 7500, dmlerr::NoError},
      {FakeService::Mode::Answer, 7501, false, 7500, dmlerr::DataAckTimeout},
      {FakeService::Mode::Answer, 60000, false, 7500, dmlerr::DataAckTimeout},
      {FakeService::Mode::Never, 0, false, 7500, dmlerr::DataAckTimeout},
      {FakeService::Mode::Refuse, 0, false, 0, dmlerr::NotProcessed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.mode) << " after " << c.delay);
    service->mode = c.mode;
    service->delay = c.delay;
    // Each case gets a fresh instance and conversation, uninitialised at its end, so counts and
    // errors do not carry over.
    InstanceId id = init();
    HConv conv = connect(id, "SRV", "TOPIC");
    ASSERT_NE(conv, 0u);
    Hsz item = lib.createStringHandle(id, "ITEM", kCpWinAnsi);
    Millis start = clock.now();
    std::uint32_t status = 0;
    HData data = lib.clientTransaction(nullptr, 0, conv, item, kCfText, kXtypRequest, 7500, &status);
    EXPECT_EQ(clock.now() - start, c.elapsed);
    EXPECT_EQ(data != 0, c.gotData);
    EXPECT_EQ(lib.lastError(id), c.error);
    if (c.gotData) {
      std::uint32_t size = 0;
      const char* bytes = lib.accessData(data, &size);
      ASSERT_NE(bytes, nullptr);
      // The service answered "data" (4 bytes); the handle holds 5 because the library adds the
      // terminating NUL for text.
      EXPECT_EQ(std::string(bytes, size), std::string("data\0", 5)) << "text comes with its NUL";
      // The status out-parameter comes back as 0x8000 when data arrives, as the execute test also
      // expects.
      EXPECT_EQ(status, 0x8000u);
    }
    // A late answer finds the client gone and changes nothing.
    clock.advance(60000);
    EXPECT_EQ(lib.counts(id).data, c.gotData ? 1u : 0u);
    EXPECT_TRUE(lib.uninitialize(id));
  }
}

TEST_F(DdemlTest, ConversationEndedWhileWaitingFailsCleanly) {
  auto service = addService("SRV");
  service->mode = FakeService::Mode::Never;
  InstanceId id = init();
  HConv conv = connect(id, "SRV", "TOPIC");
  Hsz item = lib.createStringHandle(id, "ITEM", kCpWinAnsi);
  // The disconnect fires 2000 ms into the 7500 ms wait. The transaction must return 0, and no
  // conversation may be left counted.
  clock.scheduleAfter(2000, [&] { lib.disconnect(conv); });
  EXPECT_EQ(lib.clientTransaction(nullptr, 0, conv, item, kCfText, kXtypRequest, 7500), 0u);
  EXPECT_EQ(lib.counts(id).conversations, 0u);
}

TEST_F(DdemlTest, ExecuteSendsTheTextUpToItsNul) {
  auto service = addService("SRV");
  InstanceId id = init();
  HConv conv = connect(id, "SRV", "TOPIC");
  // sizeof covers both strings and the final NUL, but only the text up to the first NUL reaches
  // the service.
  const char commands[] = "[CreateGroup(\"A\")]\0[ignored]";
  std::uint32_t status = 0;
  EXPECT_EQ(lib.clientTransaction(commands, sizeof commands, conv, 0, kCfText, kXtypExecute, 1000, &status),
            1u);
  EXPECT_EQ(status, 0x8000u);
  ASSERT_EQ(service->executed.size(), 1u);
  EXPECT_EQ(service->executed[0], "[CreateGroup(\"A\")]");

  service->executeResult = false;
  // A synchronous execute returns 1 when the service returns true, and 0 with NotProcessed when it
  // returns false.
  EXPECT_EQ(lib.clientTransaction(commands, sizeof commands, conv, 0, kCfText, kXtypExecute, 1000), 0u);
  EXPECT_EQ(lib.lastError(id), dmlerr::NotProcessed);
  // Asynchronous: a transaction number, whatever the outcome.
  EXPECT_NE(lib.clientTransaction(commands, sizeof commands, conv, 0, kCfText, kXtypExecute, kTimeoutAsync),
            0u);
  // All three executes reached the service; the asynchronous one ran too, even though its result
  // was not waited for.
  EXPECT_EQ(service->executed.size(), 3u);
}

TEST_F(DdemlTest, HandlesOfOneInstanceDieWithItAndStaleHandlesFail) {
  auto service = addService("SRV");
  InstanceId id = init();
  HConv conv = connect(id, "SRV", "TOPIC");
  Hsz item = lib.createStringHandle(id, "ITEM", kCpWinAnsi);
  HData data = lib.clientTransaction(nullptr, 0, conv, item, kCfText, kXtypRequest, 7500);
  ASSERT_NE(data, 0u);
  Ddeml::Counts before = lib.counts(id);
  EXPECT_EQ(before.conversations, 1u);
  EXPECT_EQ(before.data, 1u);
  // Three strings: the service and topic names made by the connect helper, plus the item.
  EXPECT_EQ(before.strings, 3u);
  EXPECT_TRUE(lib.uninitialize(id));
  std::uint32_t size = 99;
  // A data handle of an uninitialised instance gives null, and its size is set to 0 (it was 99
  // before).
  EXPECT_EQ(lib.accessData(data, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(lib.freeDataHandle(data));
  EXPECT_FALSE(lib.disconnect(conv));
  EXPECT_EQ(lib.clientTransaction(nullptr, 0, conv, item, kCfText, kXtypRequest, 7500), 0u);
  // lastError still answers for the dead id and reports DllNotInitialized.
  EXPECT_EQ(lib.lastError(id), dmlerr::DllNotInitialized);
}

TEST_F(DdemlTest, AnotherInstancesItemHandleIsRefused) {
  addService("SRV");
  InstanceId a = init();
  InstanceId b = init();
  HConv conv = connect(a, "SRV", "TOPIC");
  Hsz foreign = lib.createStringHandle(b, "OTHER", kCpWinAnsi);
  Millis start = clock.now();
  // The item handle belongs to instance b, so a's transaction is refused with InvalidParameter
  // before any wait; the clock does not move.
  EXPECT_EQ(lib.clientTransaction(nullptr, 0, conv, foreign, kCfText, kXtypRequest, 7500), 0u);
  EXPECT_EQ(lib.lastError(a), dmlerr::InvalidParameter);
  EXPECT_EQ(clock.now(), start);
}

// On real time the client blocks its thread while it waits; an answer from another thread (a
// server that works on its own) ends the wait.
TEST(DdemlRealClockTest, AnswerFromAnotherThreadEndsTheWait) {
  class ThreadedService final : public Service {
   public:
    ~ThreadedService() override {
      if (worker.joinable()) worker.join();
    }
    std::vector<std::string> topics() const override { return {"T"}; }
    std::unique_ptr<Session> open(std::string_view) override {
      struct S final : Session {
        explicit S(ThreadedService& o) : owner(o) {}
        void request(std::string_view, std::uint32_t, const Reply& reply) override {
          // The Reply is captured by copy, and the copy shares its state, so answering from the
          // worker ends the client's wait. The thread is kept in the owner and joined in
          // ThreadedService's destructor.
          owner.worker = std::thread([reply] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            reply.answer("late");
          });
        }
        bool execute(std::string_view) override { return false; }
        ThreadedService& owner;
      };
      return std::make_unique<S>(*this);
    }
    std::thread worker;
  };
  RealClock clock;
  Bus bus(clock);
  auto service = std::make_shared<ThreadedService>();
  bus.registerService("S", service);
  Ddeml& lib = bus.library();
  InstanceId id = 0;
  lib.initialize(id, kAppCmdClientOnly);
  HConv conv = lib.connect(id, lib.createStringHandle(id, "S", kCpWinAnsi), 0);
  Millis start = clock.now();
  HData data = lib.clientTransaction(nullptr, 0, conv, lib.createStringHandle(id, "I", kCpWinAnsi), kCfText,
                                     kXtypRequest, 7500);
  ASSERT_NE(data, 0u);
  // At least the worker's 50 ms sleep must have passed on the real clock before the data came.
  EXPECT_GE(clock.now() - start, 50);
  std::uint32_t size = 0;
  // Building a std::string from the pointer stops at the added NUL, so the text compares as
  // "late".
  EXPECT_EQ(std::string(lib.accessData(data, &size)), "late");
  lib.uninitialize(id);
}

TEST(DdeBusTest, ServicesRegisterOnceByName) {
  VirtualClock clock;
  Bus bus(clock);
  auto s = std::make_shared<FakeService>(clock);
  EXPECT_TRUE(bus.registerService("PROGMAN", s));
  // Names compare without regard to case, so "progman" collides with "PROGMAN". An empty name is
  // refused, and lookups are case-blind too.
  EXPECT_FALSE(bus.registerService("progman", s));
  EXPECT_FALSE(bus.registerService("", s));
  EXPECT_EQ(bus.findService("ProgMan"), s);
  EXPECT_TRUE(bus.unregisterService("PROGMAN"));
  EXPECT_EQ(bus.findService("PROGMAN"), nullptr);
}

}  // namespace
}  // namespace platform::dde
