// A fresh root with a script loaded, logging on for component 1, and an uninstall log open in
// C:\Demo\setup: the recording steps run against it one by one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "setup/engine/stage_ui.h"
#include "setup/engine/tests/run_fixture.h"
#include "setup/engine/uninstall_log.h"

namespace setup::testing {

struct RecordsFixture : RunFixture {
  std::vector<std::string> labels;
  std::vector<int> bars;
  StageUi stageUi{app,
                  [this](const std::string& t) { labels.push_back(t); },
                  [this](int p) { bars.push_back(p); },
                  {},
                  {}};
  std::unique_ptr<UninstallLog> log;

  // Loads the script and opens the log (when `logging`); component 1 is selected.
  void begin(const std::vector<std::string>& script, bool logging = true) {
    startUp(ScriptText(script));
    SetupState& s = context.state;
    s.installDir = "C:\\Demo";
    s.uninstallDir = "C:\\Demo\\setup";
    s.uninstallEnabled = logging;
    s.selected[0] = true;
    ASSERT_TRUE(system->fs().forceDirectories(s.uninstallDir));
    log = std::make_unique<UninstallLog>(context);
    log->open();
  }
  // Closes the log and gives its text ("" when none was written).
  std::string finish() {
    log->close();
    return system->fs().isFile(log->path()) ? readWin(log->path()) : std::string();
  }
  // The lines of one section of an INI text, header and closing empty line included.
  static std::string Section(const std::string& text, const std::string& name) {
    const std::size_t start = text.find("[" + name + "]\r\n");
    if (start == std::string::npos) return {};
    const std::size_t end = text.find("\r\n\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end + 4 - start);
  }
};

// The same fixture made inside a test, for a fresh root per case of a table.
struct FreshRecords final : RecordsFixture {
  void TestBody() override {}
};

}  // namespace setup::testing
