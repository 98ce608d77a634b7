// Fuzzes what the wizard makes of texts from strangers: option sizes of the script, the uninstall
// command of a previous installation, the cleaning of the folder and group fields, and the names
// of opt.dat's entries, which must never land outside C:\temp.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/system/system.h"
#include "platform/text/ansi.h"
#include "setup/script/backslash.h"
#include "setup/wizard/default_folder.h"
#include "setup/wizard/folder_checks.h"
#include "setup/wizard/setup_types.h"
#include "setup/wizard/tleader.h"

namespace {

platform::System& Root() {
  static std::unique_ptr<platform::System> system = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "wizard-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return platform::System::create(std::filesystem::path(pattern) / "root");
  }();
  return *system;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::int32_t n = setup::DecimalSize(text);
  if (text.empty() && n != 0) std::abort();
  (void)setup::MegabytesPlusOne(n);
  (void)setup::MegabytesRounded(n);

  const std::string log = setup::PreviousUninstallLog(text);
  if (!log.empty() && log.size() < 10) std::abort();  // at least a folder and "uninst.log"

  const std::string trimmed = setup::TrimBlanksAndControls(text);
  if (!trimmed.empty() && (static_cast<unsigned char>(trimmed.front()) <= ' ' ||
                           static_cast<unsigned char>(trimmed.back()) <= ' '))
    std::abort();

  const std::string target = setup::OptEntryTarget(Root().fs(), text);
  if (!target.empty()) {
    const auto normal = Root().fs().normalize(target);
    if (!normal || !platform::equalsIgnoreCase(setup::FolderPartWithDelimiter(*normal), "C:\\temp\\"))
      std::abort();
  }
  return 0;
}
