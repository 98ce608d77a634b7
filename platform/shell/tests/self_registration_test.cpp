// Self-registration: real host libraries built beside this test, a Windows image that cannot load
// here, and paths that are not libraries or lie outside the root.
#include "platform/shell/self_registration.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/system/system.h"
#include "tools/testing/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SelfRegistration, LoadsHostLibrariesAndCallsTheEntryPoints) {
  kittest::TempDir dir;
  auto system = System::create(dir.path() / "root");
  const fs::path mark = dir.path() / "mark.txt";
  ::setenv("KIT_REGISTER_MARK", mark.c_str(), 1);

  const fs::path lib = *system->fs().toHost("C:\\lib");
  fs::create_directories(lib);
  fs::copy_file(KIT_REGISTER_OK, lib / "ok.dll");
  fs::copy_file(KIT_REGISTER_FAILS, lib / "fails.dll");
  fs::copy_file(KIT_REGISTER_MISSING, lib / "missing.dll");
  fs::copy_file(fs::path(KIT_SOURCE_DIR) / "platform/fs/tests/data/ver32.dll", lib / "ver32.dll");
  std::ofstream(lib / "text.dll") << "not a library";
  // A real library outside the root, reached only through a path that tries to climb out, through
  // a link inside the root that points out of it, and on a drive that leads to a host folder.
  fs::copy_file(KIT_REGISTER_OK, dir.path() / "outside.dll");
  fs::create_symlink(dir.path() / "outside.dll", lib / "link.dll");
  fs::create_directories(dir.path() / "medium");
  fs::copy_file(KIT_REGISTER_OK, dir.path() / "medium" / "ok.dll");
  const std::string medium = system->fs().mapMedium(dir.path() / "medium");
  ASSERT_TRUE(system->fs().isFile(medium + "ok.dll")) << medium;

  struct Case {
    std::string path;
    RegisterServerResult expected;
    const char* markAfter;  // the mark file's content after the call
  };
  const Case cases[] = {
      {"C:\\lib\\ok.dll", RegisterServerResult::Registered, "registered 0\n"},
      {"c:\\LIB\\OK.DLL", RegisterServerResult::Registered, "registered 0\nregistered 0\n"},
      {"C:\\lib\\fails.dll", RegisterServerResult::Failed, "registered 0\nregistered 0\nregistered 5\n"},
      {"C:\\lib\\missing.dll", RegisterServerResult::NoEntryPoint,
       "registered 0\nregistered 0\nregistered 5\n"},
      {"C:\\lib\\ver32.dll", RegisterServerResult::NotLoaded, "registered 0\nregistered 0\nregistered 5\n"},
      {"C:\\lib\\text.dll", RegisterServerResult::NotLoaded, "registered 0\nregistered 0\nregistered 5\n"},
      {"C:\\lib\\none.dll", RegisterServerResult::NotLoaded, "registered 0\nregistered 0\nregistered 5\n"},
      {"C:\\lib", RegisterServerResult::NotLoaded, "registered 0\nregistered 0\nregistered 5\n"},
      {"C:\\..\\..\\..\\outside.dll", RegisterServerResult::NotLoaded,
       "registered 0\nregistered 0\nregistered 5\n"},
      {"C:\\lib\\link.dll", RegisterServerResult::NotLoaded, "registered 0\nregistered 0\nregistered 5\n"},
      {medium + "ok.dll", RegisterServerResult::NotLoaded, "registered 0\nregistered 0\nregistered 5\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegisterServer(system->fs(), c.path), c.expected) << c.path;
    EXPECT_EQ(ReadAll(mark), c.markAfter) << c.path;
  }
  // Unregistering goes the same way to the other entry point, under the same confinement.
  fs::remove(mark);
  const Case unregister[] = {
      {"C:\\lib\\ok.dll", RegisterServerResult::Registered, "unregistered 0\n"},
      {"C:\\lib\\fails.dll", RegisterServerResult::Failed, "unregistered 0\nunregistered 5\n"},
      {"C:\\lib\\missing.dll", RegisterServerResult::NoEntryPoint, "unregistered 0\nunregistered 5\n"},
      {"C:\\lib\\ver32.dll", RegisterServerResult::NotLoaded, "unregistered 0\nunregistered 5\n"},
      {"C:\\lib\\link.dll", RegisterServerResult::NotLoaded, "unregistered 0\nunregistered 5\n"},
      {medium + "ok.dll", RegisterServerResult::NotLoaded, "unregistered 0\nunregistered 5\n"},
  };
  for (const Case& c : unregister) {
    EXPECT_EQ(UnregisterServer(system->fs(), c.path), c.expected) << c.path;
    EXPECT_EQ(ReadAll(mark), c.markAfter) << c.path;
  }
  ::unsetenv("KIT_REGISTER_MARK");
}

}  // namespace
}  // namespace platform
