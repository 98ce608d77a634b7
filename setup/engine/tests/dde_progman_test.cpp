// The group list request against the shell's program-group service over a fresh system root.
#include <gtest/gtest.h>

#include "platform/dde/client_conversation.h"
#include "platform/shell/shell_services.h"
#include "platform/system/system.h"
#include "setup/engine/dde_int.h"
#include "tools/testing/temp_dir.h"

namespace setup {
namespace {

TEST(DdeProgmanTest, GroupListFollowsTheProgramsFolder) {
  kittest::TempDir dir;
  auto system = platform::System::create(dir.path() / "root");
  platform::VirtualClock clock;
  platform::ShellServices shell(system->fs(), system->registry(), clock);
  const std::string programs = system->root().shellFolder("Programs");
  ASSERT_FALSE(programs.empty());

  std::vector<std::string> before = RequestProgramGroups(&shell.bus());
  EXPECT_EQ(std::count(before.begin(), before.end(), "Demo Tools"), 0);

  // A group made by the service's own command shows up in the next request, in name order.
  platform::dde::ClientConversation conv(&shell.bus());
  conv.setLink("progman", "");
  ASSERT_TRUE(conv.openLink());
  ASSERT_TRUE(
      conv.executeMacroLines({"[CreateGroup(\"Demo Tools\")]", "[CreateGroup(\"accessories\")]"}, true));
  conv.closeLink();
  std::vector<std::string> after = RequestProgramGroups(&shell.bus());
  EXPECT_EQ(after.size(), before.size() + 2);
  auto demo = std::find(after.begin(), after.end(), "Demo Tools");
  auto acc = std::find(after.begin(), after.end(), "accessories");
  ASSERT_NE(demo, after.end());
  ASSERT_NE(acc, after.end());
  EXPECT_LT(acc, demo);
  EXPECT_EQ(clock.now(), 0) << "the service answers at once";

  // The service gone: no names, and no wait, since nobody takes the conversation.
  shell.bus().unregisterService("PROGMAN");
  EXPECT_TRUE(RequestProgramGroups(&shell.bus()).empty());
  EXPECT_EQ(clock.now(), 0);
}

}  // namespace
}  // namespace setup
