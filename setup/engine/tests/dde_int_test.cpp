/*
 * Tests the program-group request over a simulated DDE bus driven by a virtual clock. The cases
 * cover how SplitGroupReply parses the service's text, how RequestProgramGroups behaves against a
 * fake PROGMAN service that answers, stalls or refuses, and how TDDE manages handle lifetimes. The
 * fixture's TearDown requires the bus library to have no instances left, so every request must
 * release what it opened. Elapsed virtual time measures the wait: 0 with no bus or service, the
 * answer's delay when it comes in time, and 7500 ms when it does not.
 */
#include "setup/engine/dde_int.h"

#include <gtest/gtest.h>

#include "platform/dde/bus.h"
#include "platform/dde/tests/fake_service.h"

namespace setup {
namespace {

using platform::VirtualClock;
using platform::dde::Bus;
using platform::dde::testing::FakeService;
using Names = std::vector<std::string>;

// A name ends at each CR, the character after the CR is dropped, and nothing after an embedded NUL
// is read.
TEST(SplitGroupReplyTest, TakesNamesUpToEachCarriageReturn) {
  struct Case {
    std::string reply;
    Names names;
  };
  const Case cases[] = {
      {"Accessories\r\nGames\r\n", {"Accessories", "Games"}},
      {"Accessories\r\nGames", {"Accessories", "Games"}},  // the last name lacks CR LF
      {"", {}},
      {"Startup", {"Startup"}},
      {"Startup\r", {"Startup"}},          // a CR at the very end: nothing is read beyond it
      {"One\rXTwo\r\n", {"One", "Two"}},   // the character after a CR is skipped, whatever it is
      {"A\r\n\r\nB\r\n", {"A", "", "B"}},  // an empty line is an empty name
      {"My Tools\r\n", {"My Tools"}},
      {std::string("A\r\nB\0C\r\n", 9), {"A", "B"}},  // the text ends at its NUL
      {std::string("\0A\r\n", 4), {}},
      {"Caf\xE9\r\n", {"Caf\xE9"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitGroupReply(c.reply), c.names) << ::testing::PrintToString(c.reply);
}

class RequestProgramGroupsTest : public ::testing::Test {
 protected:
  // Registers a fake service under the name PROGMAN with the single topic PROGMAN, sharing the
  // fixture's clock.
  std::shared_ptr<FakeService> addProgman() {
    auto s = std::make_shared<FakeService>(clock, std::vector<std::string>{"PROGMAN"});
    bus.registerService("PROGMAN", s);
    return s;
  }
  void TearDown() override {
    // Runs after every test in the fixture, including the ones where no service was registered.
    EXPECT_EQ(bus.library().instanceCount(), 0u) << "every request leaves the library as it found it";
  }
  VirtualClock clock;
  Bus bus{clock};
};

// With no bus, or with no registered service, the request returns at once and the clock stays at
// 0.
TEST_F(RequestProgramGroupsTest, NoBusNoServiceGiveNoNamesAtOnce) {
  EXPECT_EQ(RequestProgramGroups(nullptr), Names{});
  EXPECT_EQ(RequestProgramGroups(&bus), Names{});
  EXPECT_EQ(clock.now(), 0);
}

TEST_F(RequestProgramGroupsTest, AsksProgmanForGroupsAndSplitsTheAnswer) {
  auto progman = addProgman();
  progman->answerText = "Accessories\r\nMain\r\nStartup\r\n";
  // A 1200 ms delay is within the timeout, so the names arrive and the clock moves by exactly that
  // amount.
  progman->delay = 1200;
  EXPECT_EQ(RequestProgramGroups(&bus), (Names{"Accessories", "Main", "Startup"}));
  EXPECT_EQ(progman->openedTopics, Names{"PROGMAN"});
  EXPECT_EQ(progman->requestedItems, Names{"GROUPS"});
  EXPECT_EQ(clock.now(), 1200);
}

TEST_F(RequestProgramGroupsTest, ServiceThatDoesNotAnswerCostsExactlyTheTimeout) {
  auto progman = addProgman();
  struct Case {
    FakeService::Mode mode;
    platform::Millis delay;
    Names names;
    platform::Millis elapsed;
  };
  // 7500 ms is the longest a request waits. A service that never answers, or answers at 9000,
  // costs 7500; one answering at 7400 gets through; a refusal costs nothing.
  const Case cases[] = {
      {FakeService::Mode::Never, 0, {}, 7500},
      {FakeService::Mode::Answer, 9000, {}, 7500},
      {FakeService::Mode::Answer, 7400, {"data"}, 7400},
      {FakeService::Mode::Refuse, 0, {}, 0},
  };
  for (const Case& c : cases) {
    progman->mode = c.mode;
    progman->delay = c.delay;
    platform::Millis start = clock.now();
    EXPECT_EQ(RequestProgramGroups(&bus), c.names);
    EXPECT_EQ(clock.now() - start, c.elapsed);
    // Advancing beyond every delay here lets a late answer from one case arrive before the next
    // case starts.
    clock.advance(10000);  // let a late answer fall
  }
}

// FreeHandle and Disconnect take their handles by reference and zero them. Afterwards the instance
// holds no strings, conversations or data.
TEST_F(RequestProgramGroupsTest, TddeReleasesAndZeroesItsHandles) {
  addProgman();
  TDDE dde(&bus);
  ASSERT_NE(dde.instanceId(), 0u);
  platform::dde::Hsz service = dde.MakeHandle("PROGMAN");
  platform::dde::Hsz item = dde.MakeHandle("GROUPS");
  ASSERT_NE(service, 0u);
  EXPECT_EQ(bus.library().queryString(dde.instanceId(), item), "GROUPS");
  platform::dde::HConv conv = dde.Connect(service, service);
  ASSERT_NE(conv, 0u);
  const char* data = nullptr;
  std::uint32_t size = 0;
  platform::dde::HData handle = dde.Request(conv, item, platform::dde::kCfText, data, size);
  ASSERT_NE(handle, 0u);
  // With no answerText set, the fake answers "data" and the size counts its NUL: 5 bytes.
  EXPECT_EQ(std::string(data, size), std::string("data\0", 5));
  dde.ReleaseData(handle);
  dde.Disconnect(conv);
  dde.FreeHandle(service);
  dde.FreeHandle(item);
  EXPECT_EQ(conv, 0u);
  EXPECT_EQ(service, 0u);
  EXPECT_EQ(item, 0u);
  platform::dde::Ddeml::Counts left = bus.library().counts(dde.instanceId());
  EXPECT_EQ(left.strings + left.conversations + left.data, 0u);
}

// With a null bus the instance id is 0 and every call returns 0. FreeHandle still zeroes its
// argument, and Request sets data to null and size to 0.
TEST(TddeWithoutLibraryTest, EveryOperationFailsQuietly) {
  TDDE dde(nullptr);
  EXPECT_EQ(dde.instanceId(), 0u);
  EXPECT_EQ(dde.MakeHandle("PROGMAN"), 0u);
  platform::dde::Hsz h = 7;
  dde.FreeHandle(h);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(dde.Connect(1, 2), 0u);
  const char* data = "x";
  std::uint32_t size = 5;
  EXPECT_EQ(dde.Request(1, 2, 1, data, size), 0u);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
}

}  // namespace
}  // namespace setup
