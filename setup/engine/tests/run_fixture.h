// A wizard over a fresh root whose Next on the summary page starts the real installation run,
// and a product folder packed into C:\CD with the packer's library.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shell/program_starter.h"
#include "setup/engine/completion.h"
#include "setup/engine/installation_run.h"
#include "setup/wizard/tests/wizard_fixture.h"
#include "tools/mkdist/distribution.h"

namespace setup::testing {

struct ProductFile {
  int option = 1;
  std::string name;
  std::string bytes;
  std::int32_t directoryIndex = 0;
  std::int64_t mtime = 1600000000;  // 2020-09-13
  bool readOnly = false;
};

// Every decision of the copy stage, in order.
struct RecordedDecisions : CopyObserver {
  std::vector<FileDecision> all;
  void fileDecided(const FileDecision& d) override { all.push_back(d); }
};

struct RunFixture : WizardFixture {
  std::filesystem::path product = temp.path() / "product";
  platform::ProgramStarter starter{system->fs(), system->registry()};
  std::vector<int> pictureSteps;
  // Called at every pump of the run (where the picture show steps), as a user's action would
  // come in between.
  std::function<void()> onPump;
  RecordedDecisions decisions;

  RunFixture() {
    std::filesystem::create_directories(product);
    context.setPrograms(&starter);
  }
  // The wizard's close-down starts programs through the starter, so the wizard goes first.
  ~RunFixture() {
    wizard.reset();
    context.setPrograms(nullptr);
  }

  std::filesystem::path host(const std::string& winPath) {
    auto h = system->fs().toHost(winPath);
    EXPECT_TRUE(h) << winPath;
    return h.value_or(temp.path() / "nowhere");
  }
  std::string readWin(const std::string& winPath) {
    std::ifstream in(host(winPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Writes the product files and packs them into C:\CD (disk size 0: one disk). Returns the
  // script lines of the Option_N sections (f<k> and l<k>), k counting per option from 1.
  std::vector<std::string> pack(const std::vector<ProductFile>& files, std::uint64_t diskSize = 0) {
    std::vector<mkdist::DistFile> dist;
    std::array<int, kOptionCount> keys{};
    for (const ProductFile& f : files) {
      const std::filesystem::path p = product / f.name;
      std::ofstream(p, std::ios::binary) << f.bytes;
      std::filesystem::last_write_time(p, std::filesystem::file_time_type::clock::from_sys(
                                              std::chrono::sys_seconds{std::chrono::seconds{f.mtime}}));
      if (f.readOnly) ::chmod(p.c_str(), 0444);
      mkdist::DistFile d;
      d.option = f.option;
      d.key = ++keys[f.option - 1];
      d.name = f.name;
      d.sourcePath = {f.name};
      d.directoryIndex = f.directoryIndex;
      d.origin = "test";
      dist.push_back(d);
    }
    std::filesystem::create_directories(host("C:\\CD"));
    mkdist::DistOptions options;
    options.product = product;
    options.outDir = host("C:\\CD");
    options.diskSize = diskSize;
    const mkdist::DistResult result = mkdist::BuildDistribution(dist, options);
    diskCount = static_cast<int>(result.diskSizes.size());
    spanningAtOffset = false;
    for (const mkdist::DistRecord& r : result.records)
      spanningAtOffset =
          spanningAtOffset || (r.placement.lastDisk > r.placement.disk && r.placement.offset > 0);
    std::vector<std::string> lines;
    for (int n = 1; n <= kOptionCount; ++n) {
      bool any = false;
      for (const mkdist::DistRecord& r : result.records) {
        if (r.file.option != n) continue;
        if (!any) lines.push_back("[Option_" + std::to_string(n) + "]");
        any = true;
        lines.push_back("f" + std::to_string(r.file.key) + "=" + r.file.name);
        lines.push_back("l" + std::to_string(r.file.key) + "=" + std::to_string(r.lIndex));
      }
    }
    return lines;
  }
  int diskCount = 0;
  // Whether an archive of the last pack continues on a further disk from a place other than
  // the start of its first.
  bool spanningAtOffset = false;

  // The wizard with the real run behind Next on the summary page.
  void makeRunWindows() {
    dialog = app.createForm<Tdlg_folder>(context);
    WizardLinks l = links();
    l.runInstallation = [this](Tleader& w) {
      ++installationRuns;
      RunLinks run;
      run.advancePictureShow = [this](int lower) {
        pictureSteps.push_back(lower);
        if (onPump) onPump();
      };
      run.copyObserver = &decisions;
      RunInstallation(w, context, run);
    };
    wizard = app.createForm<Tleader>(context, *dialog, std::move(l));
    AttachWizardCloseDown(*wizard, context);
  }

  // Starts with the script and presses Next until the run has been entered (or 12 times).
  void install(const std::string& script) {
    startUp(script);
    makeRunWindows();
    for (int i = 0; i < 12 && installationRuns == 0; ++i) wizard->Btn_weiter.click();
    ASSERT_EQ(installationRuns, 1) << "the wizard never reached the run";
  }
};

}  // namespace setup::testing
