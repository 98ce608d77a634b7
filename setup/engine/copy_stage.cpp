/*
 * Copies the files of the selected components. software / medium picks the mode: 3 selects
 * PlainCopy, which reads loose files from %CDDir%; any other value selects CompressedCopy, which
 * fetches each file's archive from the zdata disks through the vtulst.dat index and expands it
 * with TCompress. Both modes walk Option_<n> for each selected component and read per-file keys f,
 * u, h, n, m, j, k, o and x, then share one decision chain: a reason to keep the target, a
 * deferred copy when it is in use, self-registration, notification of the CopyObserver and font
 * registration. Progress and position travel through SetupState (`currentTarget`,
 * `currentFileSize`, `bytesDone`, `logFileCount`). Errors in compressed mode stop only this stage;
 * errors in plain mode leave CopyComponentFiles.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "setup/Compress/compress.h"
#include "setup/engine/disk_set.h"
#include "setup/engine/file_checks.h"
#include "setup/engine/run_scope.h"
#include "setup/engine/system_records.h"
#include "setup/script/macros.h"

namespace setup {

namespace {

using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

// Plain mode copies in blocks of this many bytes and updates the progress bars after each block.
constexpr std::size_t kBlock = 2048;
// Plain mode walks k = 0 ... total; a script cannot make it walk further than this.
constexpr std::int32_t kMaxPlainFiles = 65535;

// std::nearbyint follows the current rounding mode, by default to nearest with ties to even, so
// 2.5 gives 2.
int Nearest(double x) {
  return static_cast<int>(std::nearbyint(x));
}

std::string OptionSection(int option) {
  return "Option_" + std::to_string(option);
}
// Builds script keys such as Key('f', 12) = "f12".
std::string Key(char letter, std::int32_t k) {
  return letter + std::to_string(k);
}

// Keeps what follows the last backslash, slash or colon: "C:\dir\a.dll" and "C:a.dll" both give
// "a.dll".
std::string FileNamePart(const std::string& path) {
  const auto cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The whole text must be a decimal integer: "12" passes, while "", " 12", "+12" and "12a" throw.
std::int32_t ParseIndex(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || p != end) throw std::runtime_error("'" + text + "' is not a valid integer value");
  return value;
}

// Why an existing target stays, in the order the checks run (the read-only check clears the bit
// of a read-only target it lets pass); nothing when the file is to be written.
std::optional<FileDecision::Kind> KeepDecision(SetupContext& ctx, const std::string& target,
                                               bool versionAllowsCopy, bool existed, bool neverReplace) {
  if (!versionAllowsCopy) return FileDecision::Kind::KeptByVersion;
  if (!ReadOnlyCheckPasses(ctx, target)) return FileDecision::Kind::KeptReadOnly;
  if (existed && neverReplace) return FileDecision::Kind::KeptExisting;
  return std::nullopt;
}

// Compressed mode. Each file's archive is copied to `compressTmpPath`, and its first entry is then
// expanded to `currentTarget`.
class CompressedCopy {
 public:
  explicit CompressedCopy(RunScope& run)
      : run_(run), s_(run.state()), fs_(run.context.fs()), C_(fs_, &run.wizard.app()) {
    // Both callbacks hold `this`, so they are valid only while this object lives.
    C_.OnShowProgress = [this](int& pct) { CShowProgress(pct); };
    C_.OnCheckFile = [this](std::string& path, TCProcessMode) { CCheckFile(path); };
  }

  void copyAll() {
    platform::File list = fs_.openRead(s_.exeDir + "vtulst.dat");
    // A missing index throws here, and CopyComponentFiles catches it, so nothing is copied.
    if (!list) throw std::runtime_error("Cannot open " + s_.exeDir + "vtulst.dat");
    DiskSetIndex index(std::move(list));
    for (int n = 1; n <= kOptionCount; ++n) {
      if (!s_.selected[n - 1]) continue;
      // Log numbers restart for each component, so the first file of every component is number 1.
      s_.logFileCount = 0;
      // The walk stops at the first empty f<k>. l<k> defaults to "0", which selects the index's
      // first record.
      for (std::int32_t k = 1;; ++k) {
        const std::string name = run_.context.scriptString(OptionSection(n), Key('f', k));
        const std::string l = run_.context.scriptString(OptionSection(n), Key('l', k), "0");
        if (name.empty()) break;
        // The record index counts 4-byte values, so l<k> = "10" seeks to byte 40.
        index.seekRecord(ParseIndex(l));
        copyFile(index, n, k, name);
      }
    }
  }

  // Only phase 5 moves the bars. Pr_o covers 20 ... 100 during expansion: 50% gives round(40) + 20
  // = 60. Pr_u counts the expanded share of the current file with bytesDone. With a size of 1000,
  // 50%, bytesDone 1500 and requiredBytes 4000, part = 500 and (2000 / 4000 * 97) = 48.5 truncates
  // to 48, plus 1 gives 49.
  void CShowProgress(int percentageDone) {
    if (s_.phase != 5) return;
    Tleader& w = run_.wizard;
    w.Pr_o.setPosition(Nearest(percentageDone * 0.01 * 80) + 20);
    const double part = std::trunc(s_.currentFileSize * 0.01 * percentageDone);
    w.Pr_u.setPosition(static_cast<int>(std::trunc((part + s_.bytesDone) / s_.requiredBytes * 97)) + 1);
    run_.pump();
  }

  void CCheckFile(std::string& path) {
    if (s_.phase == -1)
      path = "c:\\temp\\" + FileNamePart(path);
    else
      path = s_.currentTarget;
  }

 private:
  void copyFile(DiskSetIndex& index, int n, std::int32_t k, const std::string& name) {
    const std::string section = OptionSection(n);
    SetupContext& ctx = run_.context;
    run_.wizard.Lbl_o.setText(run_.message(14) + " " + name);
    // The index record is read in this order: directory number, offset, disk and length, one
    // next() each. Reordering these calls would mix up the fields.
    std::string target = run_.targetDirectory(n, index.next()) + name;
    ++s_.logFileCount;
    if (s_.uninstallEnabled && ctx.scriptBool(section, Key('u', k), true))
      run_.log.recordFile(n, s_.logFileCount, target);

    const std::int32_t offset = index.next();
    std::int32_t disk = index.next();
    const std::int32_t length = index.next();
    // Fetching fills Pr_o from 0 to 20 (20 * copied / length), and expansion then takes it from 20
    // to 100.
    run_.wizard.Pr_o.setPosition(0);
    s_.currentTarget = target;
    FetchHooks hooks;
    hooks.waitForDisk = [this](std::int32_t d) { waitForDisk(d); };
    hooks.afterBlock = [this, length](std::int64_t copied) {
      run_.wizard.Pr_o.setPosition(Nearest(20.0 * static_cast<double>(copied) / length));
      run_.pump();
    };
    // Fetch errors are not caught in copyFile. They leave copyAll, and the remaining files are
    // skipped.
    FetchArchive(fs_, s_.sourceDir, offset, disk, length, s_.compressTmpPath, hooks);

    if (ctx.scriptBool(section, Key('h', k), false)) RaiseSharedCount(ctx, run_.log, s_.currentTarget);
    const platform::FileVersion newVersion = NewFileVersion(
        ctx.scriptInteger(section, Key('n', k), 0), ctx.scriptInteger(section, Key('m', k), -1),
        ctx.scriptInteger(section, Key('j', k), 0), ctx.scriptInteger(section, Key('k', k), -1));
    // Taken before anything is written, so o<k> and the self-registration refer to the target as
    // it was before this run.
    const bool existed = fs_.exists(target);
    // Must run before expand(): it sets archiveEntry_ and currentFileSize and gives the date that
    // the version check compares.
    const std::uint32_t newDate = listTemporaryArchive();
    FileDecision decision{FileDecision::Kind::Copied, n, name, target, {}};
    const std::optional<FileDecision::Kind> kept =
        KeepDecision(ctx, target, VersionCheckAllowsCopy(ctx, target, newVersion, newDate), existed,
                     ctx.scriptBool(section, Key('o', k), false));
    if (kept) {
      decision.kind = *kept;
    } else {
      // The target's file name is the entry name expand() falls back on when the listing found no
      // entry.
      s_.currentEntryName = FileNamePart(target);
      const std::string temp = InUseCopyPath(s_.currentEntryName);
      if (TargetInUse(ctx, target, temp, run_.deferred)) {
        // Redirects the expansion: CCheckFile now hands TCompress the temporary path instead of
        // the target.
        s_.currentTarget = temp;
        decision.kind = FileDecision::Kind::Deferred;
        decision.waitingAs = temp;
        try {
          expand();
        } catch (const std::exception&) {
          // Without "C:\temp" the copy for the next start is simply not written.
          decision.kind = FileDecision::Kind::NotWritten;
        }
      } else {
        try {
          expand();
        } catch (const std::exception&) {
          // A damaged entry or an unwritable target: the file stays as far as it got.
          decision.kind = FileDecision::Kind::NotWritten;
        }
        try {
          // Registration needs a written file. Self-registration happens only for a target that
          // did not exist, but the log records it either way; its errors are ignored.
          if (decision.kind == FileDecision::Kind::Copied && ctx.scriptBool(section, Key('x', k), false)) {
            if (!existed) RegisterSelf(ctx, run_.stageUi(), target);
            if (s_.uninstallEnabled) run_.log.recordRegistration(n, s_.logFileCount);
          }
        } catch (const std::exception&) {
        }
      }
      // Every file that was not kept adds its expanded size, even when not written; kept files add
      // nothing here.
      s_.bytesDone += s_.currentFileSize;
    }
    if (run_.links.copyObserver) run_.links.copyObserver->fileDecided(decision);
    // A starts-with test, case-sensitive. For a deferred file it checks the temporary path, which
    // lies outside the fonts folder unless fontsDir is c:\temp.
    if (!s_.fontsDir.empty() && s_.currentTarget.rfind(s_.fontsDir, 0) == 0)
      RegisterFont(ctx, s_.currentTarget);
    run_.pump();
  }

  // Expands the temporary archive's entry into currentTarget (through CCheckFile).
  void expand() {
    // archiveEntry_ is empty after a failed or empty listing, and then the target's file name is
    // tried.
    std::string entry = archiveEntry_.empty() ? s_.currentEntryName : archiveEntry_;
    C_.ExpandEntry(entry, s_.compressTmpPath);
  }

  // The first entry's date and expanded size (currentFileSize) and its name, which is the one
  // expanded; errors leave the size as it was and the name empty.
  std::uint32_t listTemporaryArchive() {
    std::uint32_t date = 0;
    archiveEntry_.clear();
    TEntryList entries;
    try {
      C_.ListEntries(s_.compressTmpPath, entries);
      if (!entries.empty()) {
        date = static_cast<std::uint32_t>(entries.front().Info->FileDate);
        s_.currentFileSize = entries.front().Info->ExpandedSize;
        archiveEntry_ = entries.front().Name;
      }
    } catch (const std::exception&) {
    }
    // Reached after the catch too, so the list is released even when listing threw.
    TCompress::ReleaseEntryList(&entries);
    return date;
  }

  // Asks for the disk until its data file is there; throws RunCancelled when the user leaves.
  void waitForDisk(std::int32_t disk) {
    Tleader& w = run_.wizard;
    // Ok just checks again. Cancel offers the exit; if the exit is not confirmed (exitRequested
    // stays false), the prompt returns.
    while (!fs_.isFile(DiskFileName(s_.sourceDir, disk))) {
      w.app().beep();
      const MessageResult r = w.app().messageBox(run_.message(20) + " " + std::to_string(disk), "Setup",
                                                 MessageButtons::OkCancel, MessageIcon::Warning);
      if (r == MessageResult::Cancel) {
        w.Btn_exitClick();
        if (s_.exitRequested) throw RunCancelled{};
      }
    }
  }

  RunScope& run_;
  SetupState& s_;
  platform::FileSystem& fs_;
  TCompress C_;
  std::string archiveEntry_;  // name of the temporary archive's first entry
};

// Raised for the input and output errors of plain mode, which end the run.
[[noreturn]] void IoError(const std::string& what, int error) {
  // An error code of 0 becomes EIO, so the thrown error always carries a nonzero code.
  throw std::system_error(error ? error : EIO, std::generic_category(), what);
}

// Plain mode copies loose files from %CDDir% in 2048-byte blocks. None of its errors are caught
// here.
class PlainCopy {
 public:
  explicit PlainCopy(RunScope& run) : run_(run), s_(run.state()), fs_(run.context.fs()) {}

  void copyAll() {
    for (int n = 1; n <= kOptionCount; ++n) {
      if (!s_.selected[n - 1]) continue;
      s_.logFileCount = 0;
      // The walk runs k = 0 ... total inclusive, so total 3 visits f0 ... f3, and an empty f<k> is
      // skipped instead of ending the walk.
      const std::int32_t total =
          std::min(run_.context.scriptInteger(OptionSection(n), "total", 0), kMaxPlainFiles);
      for (std::int32_t k = 0; k <= total; ++k) {
        const std::string name = run_.context.scriptString(OptionSection(n), Key('f', k));
        if (!name.empty()) copyFile(n, k, name);
      }
    }
  }

 private:
  void copyFile(int n, std::int32_t k, const std::string& name) {
    SetupContext& ctx = run_.context;
    Tleader& w = run_.wizard;
    const std::string section = OptionSection(n);
    w.Lbl_o.setText(run_.message(14) + " " + name);
    // With q<k> = "bin" and the name "a.dll" this is "<CDDir>bin\a.dll".
    const std::string source =
        ExpandMacros(ctx, "%CDDir%") + ctx.scriptString(section, Key('q', k)) + "\\" + name;
    // A missing source is skipped after the prompt: it is not counted in logFileCount, not logged
    // and not reported to the observer.
    if (!fs_.exists(source)) {
      const MessageResult r = w.app().messageBox("Cannot find the file\r" + source, "Setup",
                                                 MessageButtons::OkCancel, MessageIcon::None);
      if (r == MessageResult::Cancel) {
        w.Btn_exitClick();
        if (s_.exitRequested) throw RunCancelled{};
      }
      return;
    }
    std::string target = run_.targetDirectory(n, ctx.scriptInteger(section, Key('d', k), 0)) + name;
    ++s_.logFileCount;
    if (s_.uninstallEnabled && ctx.scriptBool(section, Key('u', k), true))
      run_.log.recordFile(n, s_.logFileCount, target);

    if (ctx.scriptBool(section, Key('h', k), false)) RaiseSharedCount(ctx, run_.log, target);
    const platform::FileVersion newVersion = NewFileVersion(
        ctx.scriptInteger(section, Key('n', k), 0), ctx.scriptInteger(section, Key('m', k), -1),
        ctx.scriptInteger(section, Key('j', k), 0), ctx.scriptInteger(section, Key('k', k), -1));
    const bool existed = fs_.exists(target);
    // The source's DOS date and time; 0 when it cannot be read.
    const std::uint32_t sourceDate = fs_.dosDateTime(source).value_or(0);
    FileDecision decision{FileDecision::Kind::Copied, n, name, target, {}};
    const std::optional<FileDecision::Kind> kept =
        KeepDecision(ctx, target, VersionCheckAllowsCopy(ctx, target, newVersion, sourceDate), existed,
                     ctx.scriptBool(section, Key('o', k), false));
    if (!kept) {
      const std::string temp = InUseCopyPath(name);
      if (TargetInUse(ctx, target, temp, run_.deferred)) {
        // For a deferred file the temporary path replaces the target, so the copy, the observer's
        // later font check and the registration all use it.
        target = temp;
        decision.kind = FileDecision::Kind::Deferred;
        decision.waitingAs = temp;
      }
      s_.currentTarget = target;
      copyBlocks(source, target);
      if (ctx.scriptBool(section, Key('x', k), false)) {
        if (!existed) RegisterSelf(ctx, run_.stageUi(), target);
        if (s_.uninstallEnabled) run_.log.recordRegistration(n, s_.logFileCount);
      }
    } else {
      decision.kind = *kept;
      // A kept file still adds its source size so the overall bar reaches its end.
      s_.bytesDone += static_cast<std::int32_t>(fs_.fileSize(source).value_or(0));
      run_.showOverallProgress();
    }
    if (run_.links.copyObserver) run_.links.copyObserver->fileDecided(decision);
    if (!s_.fontsDir.empty() && target.rfind(s_.fontsDir, 0) == 0) RegisterFont(ctx, target);
  }

  void copyBlocks(const std::string& source, const std::string& target) {
    platform::File in = fs_.openRead(source);
    // Open, create, read, write and close failures all throw std::system_error through IoError,
    // which ends the run.
    if (!in) IoError("Cannot open " + source, in.error());
    platform::File out = fs_.create(target);
    if (!out) IoError("Cannot create " + target, out.error());
    const std::int64_t size = in.size();
    std::int64_t copied = 0;
    std::array<std::uint8_t, kBlock> buffer{};
    for (;;) {
      const std::size_t got = in.read(buffer.data(), buffer.size());
      if (in.failed()) IoError("Read error in " + source, in.error());
      if (got == 0) break;
      const std::size_t put = out.write(buffer.data(), got);
      copied += static_cast<std::int64_t>(put);
      // Pr_o shows the percent of the source copied; an empty source skips the update because it
      // would divide by zero.
      if (size > 0) run_.wizard.Pr_o.setPosition(Nearest(static_cast<double>(copied) / size * 100));
      s_.bytesDone += static_cast<std::int32_t>(put);
      run_.showOverallProgress();
      run_.pump();
      // The short write is counted and shown before the error is raised.
      if (put < got) IoError("Write error in " + target, out.error());
    }
    // A failing close is an error too, so data the close still had to write is not lost silently.
    if (!out.close()) IoError("Write error in " + target, out.error());
  }

  RunScope& run_;
  SetupState& s_;
  platform::FileSystem& fs_;
};

}  // namespace

void CopyComponentFiles(RunScope& run) {
  // medium defaults to 1, which selects compressed mode; only 3 selects plain mode.
  if (run.context.scriptInteger("software", "medium", 1) != 3) {
    try {
      CompressedCopy(run).copyAll();
    } catch (const std::exception&) {
      // Any error the file steps do not handle themselves ends the copying stage; the run goes on.
    }
  } else {
    PlainCopy(run).copyAll();
  }
}

}  // namespace setup
