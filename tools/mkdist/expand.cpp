#include "tools/mkdist/expand.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/file_system.h"
#include "platform/text/ansi.h"
#include "setup/Compress/compress.h"
#include "tools/mkdist/archive_writer.h"

namespace mkdist {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kScratchPrefix = "mkdist-root-";

// The system root of one run. Its name carries the process id, so that a later run can tell a
// root whose process was killed from one still in use.
struct ScratchRoot {
  fs::path dir;
  ScratchRoot() {
    const fs::path temp = fs::temp_directory_path();
    RemoveStaleScratchRoots(temp);
    std::string templ =
        (temp / (std::string(kScratchPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(templ.data())) throw PackError("cannot create a temporary folder");
    dir = templ;
  }
  ~ScratchRoot() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;
};

// What the stored bytes of an entry may become: stored entries are copied, the decoders are
// held to the expanded size; other methods write nothing.
std::uint64_t DeclaredOutput(const setup::TCompressedFileInfo& info) {
  switch (info.Method) {
    case setup::kMethodStored:
      return static_cast<std::uint64_t>(std::max<std::int32_t>(info.CompressedSize, 0));
    case setup::kMethodRle:
    case setup::kMethodLzh:
    case setup::kMethodLh5:
      return static_cast<std::uint64_t>(std::max<std::int32_t>(info.ExpandedSize, 0));
    default:
      return 0;
  }
}

}  // namespace

void RemoveStaleScratchRoots(const fs::path& tempDir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(tempDir, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kScratchPrefix)) continue;
    const std::string rest = name.substr(kScratchPrefix.size());
    const auto dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 9 || rest.find_first_not_of("0123456789") != dash)
      continue;
    const auto pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    // The drive links inside point at the user's folders; remove_all removes links, not targets.
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
}

ExpandReport ExpandArchive(const fs::path& archive, const fs::path& targetDir, const ExpandOptions& options) {
  if (!fs::is_regular_file(archive))
    throw PackError("the archive \"" + archive.string() + "\" does not exist");
  std::error_code ec;
  fs::create_directories(targetDir, ec);
  if (!fs::is_directory(targetDir))
    throw PackError("cannot create the folder \"" + targetDir.string() + "\"");

  ScratchRoot scratch;
  platform::SystemRoot root =
      platform::SystemRoot::create(scratch.dir / "root", platform::RootTemplate::modernNt());
  platform::FileSystem files(root);
  const fs::path archiveDir = fs::absolute(archive).parent_path();
  std::string source = files.mapMedium(archiveDir);
  std::string target = files.mapMedium(fs::absolute(targetDir));
  auto ansiName = platform::utf8ToAnsi(archive.filename().string());
  if (source.empty() || target.empty()) throw PackError("cannot map the folders for the expander");
  if (source.back() != '\\') source += '\\';

  ExpandReport report;
  setup::TCompress reader(files);
  reader.SetTargetPath(target);
  reader.UnsafeNames = setup::TUnsafeNameAction::Refuse;
  std::vector<std::string> checked;  // the Windows targets the reader announced
  reader.OnCheckFile = [&](std::string& path, setup::TCProcessMode) {
    checked.push_back(path);
    if (auto host = files.toHost(path)) report.targets.push_back(*host);
  };
  std::vector<std::string> entryNames;
  std::vector<std::uint8_t> methods;
  std::vector<std::string> written;
  try {
    setup::TEntryList entries;
    reader.ListEntries(source + ansiName, entries);
    std::uint64_t declared = 0;
    for (const auto& item : entries) {
      entryNames.push_back(item.Name);
      methods.push_back(item.Info->Method);
      declared += DeclaredOutput(*item.Info);
    }
    setup::TCompress::ReleaseEntryList(&entries);
    if (declared > options.maxOutput)
      throw PackError("the archive's entries declare " + std::to_string(declared) +
                      " bytes of output, more than the limit of " + std::to_string(options.maxOutput) +
                      " bytes (--max-output raises it)");
    written = entryNames;
    reader.ExpandEntries(source + ansiName, &written);
    for (const std::string& w : written)
      if (auto host = files.toHost(w)) report.written.push_back(*host);
  } catch (const PackError&) {
    throw;
  } catch (const std::exception& e) {
    report.error = platform::ansiToUtf8(e.what());
    return report;
  }

  // The reader announces every entry it reaches and reports those it wrote, both in archive
  // order: an announced entry missing from the written ones could not be created, and the
  // entries after the last announced one were never reached.
  std::size_t w = 0;
  for (std::size_t i = 0; i < entryNames.size(); ++i) {
    const std::string name = platform::ansiToUtf8(entryNames[i]);
    if (i >= checked.size()) {
      report.skipped.push_back({name, "not reached: the archive's total size ends the expansion before it"});
    } else if (w < written.size() && written[w] == checked[i]) {
      ++w;
      // Custom data (there is no handler here) and unknown methods leave an empty file.
      if (methods[i] == setup::kMethodCustom || methods[i] >= setup::kMethodCount)
        report.skipped.push_back({name, "its method " + std::to_string(methods[i]) +
                                            " cannot be expanded here; the file was left empty"});
    } else {
      report.skipped.push_back(
          {name, "its file " + platform::ansiToUtf8(checked[i]) + " could not be created"});
    }
  }
  return report;
}

}  // namespace mkdist
