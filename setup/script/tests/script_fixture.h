// A fresh system root in a temporary folder, with its file system, its registry and a setup
// context over them, plus helpers to put files into the root by their Windows paths.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fs/file_system.h"
#include "platform/fs/system_root.h"
#include "platform/registry/registry.h"
#include "setup/script/setup_context.h"
#include "setup/script/tests/script_text.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

namespace setup::testing {

class ScriptFixture : public ::testing::Test {
 protected:
  static constexpr const char* kProgram = "C:\\CD\\SETUP\\SETUP.EXE";

  void SetUp() override { makeRoot(platform::RootTemplate::modernNt()); }
  void TearDown() override {
    context.reset();
    registry.reset();
    fs.reset();
    root.reset();
  }

  void makeRoot(const platform::RootTemplate& tpl) {
    context.reset();
    registry.reset();
    fs.reset();
    root.reset();
    root = std::make_unique<platform::SystemRoot>(platform::SystemRoot::create(temp / "root", tpl));
    fs = std::make_unique<platform::FileSystem>(*root);
    registry = std::make_unique<platform::Registry>(root->hostDir());
    freshContext();
  }

  SetupContext& freshContext() {
    context = std::make_unique<SetupContext>(*fs, *registry);
    return *context;
  }

  // Writes bytes to a Windows path of the root, creating its folders.
  void writeFile(std::string_view winPath, std::string_view bytes) {
    auto host = fs->toHost(winPath);
    ASSERT_TRUE(host) << winPath;
    ASSERT_NO_THROW(kittest::writeFile(*host, bytes)) << winPath;
  }

  void writeScript(std::string_view bytes, std::string_view folder = "C:\\CD\\SETUP\\") {
    writeFile(std::string(folder) + "setup.inf", bytes);
  }

  kittest::TempDir tempDir{"setup-script"};
  std::filesystem::path temp = tempDir.path();
  std::unique_ptr<platform::SystemRoot> root;
  std::unique_ptr<platform::FileSystem> fs;
  std::unique_ptr<platform::Registry> registry;
  std::unique_ptr<SetupContext> context;
};

}  // namespace setup::testing
