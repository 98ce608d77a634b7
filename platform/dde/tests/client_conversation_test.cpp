/*
 * Tests a client conversation against a fake service on a bus driven by a virtual clock. The tests
 * cover setting the link, opening it, sending macro lines as one execute transaction, and starting
 * the service program when no server answers. TearDown checks that the library holds no instance
 * afterwards, so every conversation must release what it opened.
 */
#include "platform/dde/client_conversation.h"

#include <gtest/gtest.h>

#include "platform/dde/bus.h"
#include "platform/dde/tests/fake_service.h"

namespace platform::dde {
namespace {

using testing::FakeService;

class ClientConversationTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(bus.library().instanceCount(), 0u); }
  VirtualClock clock;
  Bus bus{clock};
  std::shared_ptr<FakeService> progman =
      std::make_shared<FakeService>(clock, std::vector<std::string>{"PROGMAN"});
};

TEST_F(ClientConversationTest, SendsLinesAsOneTransactionOnTheFirstTopic) {
  bus.registerService("PROGMAN", progman);
  ClientConversation conv(&bus);
  conv.setLink("progman", "");
  EXPECT_FALSE(conv.executeMacroLines({"[A()]"}, false)) << "nothing is sent before the link is open";
  ASSERT_TRUE(conv.openLink());
  EXPECT_EQ(progman->openedTopics, std::vector<std::string>{"PROGMAN"});
  EXPECT_TRUE(conv.executeMacroLines({"[CreateGroup(\"A\")]", "[AddItem(\"x\",y)]"}, false));
  ASSERT_EQ(progman->executed.size(), 1u);
  // Both lines arrive in one execute string, each ended by CR LF, so the service records a single
  // transaction per call.
  EXPECT_EQ(progman->executed[0], "[CreateGroup(\"A\")]\r\n[AddItem(\"x\",y)]\r\n");

  progman->executeResult = false;
  // With wait false the call reports success even though the service returns false; only the
  // waiting call on the next line carries the refusal back.
  EXPECT_TRUE(conv.executeMacroLines({"[Bad()]"}, false)) << "without waiting the outcome is not known";
  EXPECT_FALSE(conv.executeMacroLines({"[Bad()]"}, true));
  conv.closeLink();
  EXPECT_FALSE(conv.isOpen());
  EXPECT_FALSE(conv.executeMacroLines({"[A()]"}, true));
}

TEST_F(ClientConversationTest, StartsTheServiceProgramWhenNoServerAnswers) {
  struct Case {
    bool hasApplication;
    bool launcherStarts;
    bool launcherRegisters;
    bool opens;
    int launches;
  };
  const Case cases[] = {
      {false, false, false, false, 0},
      {true, true, true, true, 1},
      {true, false, false, false, 1},  // the program cannot be started
      {true, true, false, false, 1},   // it starts but offers no service
  };
  for (const Case& c : cases) {
    // Each case starts with the service gone, since an earlier case's launcher may have registered
    // it.
    bus.unregisterService("PROGMAN");
    int launches = 0;
    std::string launched;
    ClientConversation conv(&bus);
    conv.setLink("PROGMAN", "");
    if (c.hasApplication)
      conv.setServiceApplication("progman.exe", [&](std::string_view line) {
        ++launches;
        launched = line;
        // Registering here lets the retry after the launch find a server; the fourth case reports
        // a start but registers nothing, so the link still fails.
        if (c.launcherRegisters) bus.registerService("PROGMAN", progman);
        return c.launcherStarts;
      });
    EXPECT_EQ(conv.openLink(), c.opens);
    EXPECT_EQ(launches, c.launches);
    if (c.launches) {
      EXPECT_EQ(launched, "progman.exe");
    }
  }
}

TEST_F(ClientConversationTest, WithoutBusNothingOpens) {
  ClientConversation conv(nullptr);
  conv.setLink("PROGMAN", "");
  EXPECT_FALSE(conv.openLink());
}

}  // namespace
}  // namespace platform::dde
