/*
 * Turns the mkdist command line into one of four jobs and reports what each did as text.
 * RunCommandLine picks the job from the first argument. Pack, MakeArchive, List and Expand each
 * read their own options from the rest of the vector, call the packing, listing or expanding
 * routines, and write progress lines to the out stream. Errors travel as exceptions. A UsageError
 * stands for bad arguments, and anything derived from std::exception stands for a failure during
 * the work. RunCommandLine turns these into a message on the err stream and the exit codes 2 and
 * 1. Names and paths are escaped for control characters before they are printed.
 */
#include "tools/mkdist/cli.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/text/ansi.h"
#include "platform/text/printable.h"
#include "tools/mkdist/archive_listing.h"
#include "tools/mkdist/distribution_listing.h"
#include "tools/mkdist/expand.h"
#include "tools/mkdist/file_list.h"
#include "tools/mkdist/host_file.h"

namespace mkdist {

namespace fs = std::filesystem;

namespace {

// Printed for --help, -h and help. It spells out the setup.inf keys, the manifest line format and
// the size suffixes that the parsers below accept, so a change to those parsers needs matching
// text here.
constexpr const char* kHelp =
    R"(mkdist - packs products into installer distributions and inspects archives

Usage:
  mkdist pack --product DIR (--inf SETUP.INF | --manifest FILE) --out DIR
              [--disk-size SIZE] [--method METHOD] [--opt FILE]...
              [--uninstaller FILE] [--deferred-copier FILE] [--no-kit-programs]
              [--fill-space]
  mkdist archive OUT FILE... [--method METHOD]
  mkdist list ARCHIVE | DIR
  mkdist expand ARCHIVE DIR [--max-output SIZE]
  mkdist --help

pack      Writes into DIR one archive per product file, spread over the disk data files
          zdata1.dsk, zdata2.dsk, ..., the index vtulst.dat and, with --opt, opt.dat.
          --inf takes the file lists from the sections Option_1 to Option_9 of a setup.inf:
            f<k>  file name (the list ends at the first empty f<k>)
            q<k>  subfolder of the product folder holding the file (optional)
            d<k>  directory index of the file, 0 when missing (dirs_N / d<index> is its folder)
          and writes DIR/setup.inf with every l<k> filled in.
          --manifest takes lines "OPTION DIRECTORY PATH" (option 1-9, directory index, path
          below the product folder with "/" between folders; "#" starts a comment line) and
          writes DIR/options.inf with the Option_N sections (f<k>, l<k>) for the setup.inf.
          --disk-size SIZE  bytes per disk data file, with an optional K or M suffix
                            (1024-based); without it everything goes on one disk.
          --method METHOD   NON, RLE, LZH or LH5 for every file, or "best" (the default):
                            the smallest of the three coders per file.
          --opt FILE        a file for opt.dat, which the installer expands into C:\temp\
                            at start-up (a readme named vtu.txt, for example); repeatable.
          --uninstaller FILE, --deferred-copier FILE
                            the programs written into DIR as vtu_u32.ex_ and vtu_x32.ex_,
                            which the installer copies as uninst.exe and gendel32.exe; by
                            default the kit's own, found next to mkdist (the build tree's
                            tools/uninstall/uninstall and tools/gendel/gendel).
          --no-kit-programs leaves both out.
          --fill-space      (with --inf) writes [software] Opt<N>_space, the figure the
                            wizard shows and checks for option N, as the bytes its files
                            expand to; without it a figure that differs is only noted.
archive   Writes one archive OUT holding the FILEs under their own names.
list      Shows the header and every entry: name, expanded and stored size, method, date,
          attributes (R read-only, H hidden, S system, A archive) and checksum. Given a
          distribution folder, shows every vtulst.dat record (l index, directory index, disks,
          offset, length) with the entry of the archive it points to, read off the disks the
          way the installer reads them.
expand    Expands every entry into DIR with the installer's own expander and reports its
          messages exactly. An entry whose name is not a bare file name is refused. Entries
          the expander passes over (a file that cannot be created, entries after the
          archive's total size) are listed and make the exit status 1.
          --max-output SIZE  the most the entries may declare in all, with an optional K, M
                             or G suffix (1024-based); 1G when not given.
Names and paths are printed with control characters written as \xNN.

Exit status: 0 on success, 1 on any error (the message says why), 2 on wrong usage.
)";

// An ANSI entry name as one printable UTF-8 line.
std::string Printable(const std::string& ansiName) {
  // The conversion comes first, so the escaping works on the UTF-8 text that is actually printed.
  return platform::EscapeControlCharacters(platform::ansiToUtf8(ansiName));
}

// Thrown for wrong usage. It is not derived from std::exception, so RunCommandLine catches it in
// its own clause and answers with exit status 2 and a pointer to the help.
struct UsageError {
  std::string message;
};

// Parses a byte count with an optional K, M or G suffix in either case, using multiples of 1024:
// "64K" gives 65536 and "3M" gives 3145728. An empty string, a bare suffix, a sign, spaces or any
// other character gives nullopt.
std::optional<std::uint64_t> ParseSize(const std::string& s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t mult = 1;
  std::string digits = s;
  char last = s.back();
  if (last == 'k' || last == 'K') mult = 1024;
  if (last == 'm' || last == 'M') mult = 1024 * 1024;
  if (last == 'g' || last == 'G') mult = 1024 * 1024 * 1024;
  if (mult != 1) digits.pop_back();
  // At most 12 digits are accepted, so std::stoull only ever gets a number within its range and
  // does not throw here.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 12)
    return std::nullopt;
  return std::stoull(digits) * mult;
}

// "best" gives a default MethodChoice, which the help describes as the smallest coder per file.
// Any name that MethodFromId knows fixes the method, and every other name is a usage error.
MethodChoice ParseMethod(const std::string& s) {
  if (s == "best") return {};
  if (auto m = MethodFromId(s)) return {*m};
  throw UsageError{"unknown method \"" + s + "\"; use NON, RLE, LZH, LH5 or best"};
}

// Reads the file as raw bytes. `what` only names the file in the error message.
std::string ReadWhole(const fs::path& p, const std::string& what) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw PackError("cannot read the " + what + " \"" + p.string() + "\"");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is closed before it is tested, so a failure while flushing the data counts as a write
// error, not only a failure to open.
void WriteWhole(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  if (!out) throw PackError("cannot write \"" + p.string() + "\"");
}

// The kit's own programs every distribution carries beside setup: the installer copies them into
// the system as "uninst.exe" and "gendel32.exe".
struct KitProgram {
  const char* option;    // the option naming the file
  const char* target;    // the build target, and the file's name next to mkdist
  const char* distName;  // the name in the distribution
  // The program's description, used in error messages and in the line printed after copying.
  const char* what;
};
// Pack walks this table in order, so the uninstaller is looked up, copied and reported before the
// deferred-copy program.
constexpr KitProgram kKitPrograms[] = {
    {"--uninstaller", "uninstall", "vtu_u32.ex_", "uninstaller"},
    {"--deferred-copier", "gendel", "vtu_x32.ex_", "deferred-copy program"},
};

// In the build tree the program sits in its own room beside mkdist's (tools/uninstall/uninstall);
// installed, in the same folder as mkdist. A program that packs through this library from
// elsewhere in the build tree finds them where this build put them.
fs::path FindKitProgram(const KitProgram& k) {
  std::error_code ec;
  fs::path self = fs::canonical("/proc/self/exe", ec).parent_path();
  // The candidates are tried in order. First comes a sibling folder named after the target that
  // holds a file of the same name, which is the build-tree layout. Next comes mkdist's own folder.
  // Last, when the build defines KIT_TOOLS_BUILD_DIR, comes the same layout under that folder.
  std::vector<fs::path> candidates = {self.parent_path() / k.target / k.target, self / k.target};
#ifdef KIT_TOOLS_BUILD_DIR
  candidates.push_back(fs::path(KIT_TOOLS_BUILD_DIR) / k.target / k.target);
#endif
  for (const fs::path& candidate : candidates) {
    // The first candidate that is a regular file wins, and errors from the check only make that
    // candidate fail.
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  throw PackError("the " + std::string(k.what) + " (" + k.target +
                  ") was not found next to mkdist; name it with " + k.option +
                  " FILE, or leave both programs out with --no-kit-programs");
}

// Checks every argument before touching the file system. It then resolves the kit programs, builds
// the distribution, writes setup.inf or options.inf, copies the kit programs and prints one line
// per packed file and a total. The kit programs are located before BuildDistribution runs, so a
// missing program stops the run before any archive is written.
int Pack(const std::vector<std::string>& args, std::ostream& out) {
  // Holds options that take one value, keyed by the option as typed. A second occurrence is
  // refused, while --opt collects into a list.
  std::map<std::string, std::string> single;
  DistOptions options;
  bool withKitPrograms = true;
  bool fillSpace = false;
  // Starts at 1 because args[0] is the command word "pack".
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--no-kit-programs") {
      withKitPrograms = false;
      continue;
    }
    if (a == "--fill-space") {
      fillSpace = true;
      continue;
    }
    if (a != "--product" && a != "--inf" && a != "--manifest" && a != "--out" && a != "--disk-size" &&
        a != "--method" && a != "--opt" && a != "--uninstaller" && a != "--deferred-copier")
      throw UsageError{"unknown option \"" + a + "\""};
    // A value option given as the last argument, such as a trailing "--out", becomes a usage error
    // instead of a read past the end.
    if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
    const std::string& v = args[++i];
    if (a == "--opt") {
      options.optFiles.emplace_back(v);
    } else {
      if (single.count(a)) throw UsageError{a + " is given twice"};
      single[a] = v;
    }
  }
  if (!single.count("--product") || !single.count("--out"))
    throw UsageError{"pack needs --product and --out"};
  // count returns only 0 or 1 here, so equal counts mean that both options were given or neither
  // was.
  if (single.count("--inf") == single.count("--manifest"))
    throw UsageError{"pack needs exactly one of --inf and --manifest"};
  if (fillSpace && !single.count("--inf")) throw UsageError{"--fill-space needs --inf"};
  options.product = single["--product"];
  options.outDir = single["--out"];
  if (single.count("--method")) options.method = ParseMethod(single["--method"]);
  if (single.count("--disk-size")) {
    auto size = ParseSize(single["--disk-size"]);
    if (!size) throw UsageError{"the disk size \"" + single["--disk-size"] + "\" is not a number of bytes"};
    // To BuildDistribution a disk size of 0 means one disk of any size, so an explicit 0 is
    // refused here rather than quietly lifting the limit.
    if (*size == 0) throw PackError("the disk size 0 is too small: a disk must hold at least one byte");
    options.diskSize = *size;
  }
  if (!fs::is_directory(options.product))
    throw PackError("the product folder \"" + options.product.string() + "\" does not exist");
  // Pairs the file to copy with its table row. The pointer refers into kKitPrograms, which lives
  // for the whole program.
  std::vector<std::pair<fs::path, const KitProgram*>> kitPrograms;
  if (withKitPrograms) {
    for (const KitProgram& k : kKitPrograms) {
      if (single.count(k.option)) {
        if (!fs::is_regular_file(single[k.option]))
          throw PackError("the " + std::string(k.what) + " \"" + single[k.option] + "\" does not exist");
        kitPrograms.emplace_back(single[k.option], &k);
      } else {
        kitPrograms.emplace_back(FindKitProgram(k), &k);
      }
    }
  } else if (single.count("--uninstaller") || single.count("--deferred-copier")) {
    throw UsageError{"--no-kit-programs leaves no room for --uninstaller or --deferred-copier"};
  }

  // The parsed script is kept because it is rewritten later with the l<k> values and possibly the
  // space figures. The manifest route has no script.
  std::optional<SetupInf> inf;
  std::vector<DistFile> files;
  if (single.count("--inf")) {
    inf = SetupInf::Parse(ReadWhole(single["--inf"], "setup script"));
    files = FilesFromSetupInf(*inf);
  } else {
    files = FilesFromManifest(ReadWhole(single["--manifest"], "manifest"));
  }
  if (files.empty()) throw PackError("no files to pack: the file list names none");

  // This writes the archives, the index and the disk files. The script is written afterwards
  // because the l<k> values and the expanded sizes are only known from the records returned here.
  DistResult result = BuildDistribution(files, options);
  if (inf) {
    // The wizard's space figures come from [software] Opt<N>_space, not from the files.
    std::map<int, std::uint64_t> sizes;
    // Sums the expanded sizes per option, so only options that have files are compared. For
    // example, option 2 with files that expand to 1000 and 24 bytes gives 1024, which is then
    // compared with Opt2_space as the string "1024".
    for (const DistRecord& r : result.records) sizes[r.file.option] += r.entry.expandedSize;
    // Checked before the loop, so a missing section fails before any key is changed.
    if (fillSpace && !inf->SectionCount("software"))
      throw PackError("--fill-space: the script has no [software] section for the Opt<N>_space figures");
    for (const auto& [option, bytes] : sizes) {
      std::string key = "Opt" + std::to_string(option) + "_space";
      // A missing key counts as "0". It therefore matches only when the option's files expand to
      // zero bytes, and otherwise it is noted or filled in.
      std::string given = inf->Value("software", key).value_or("0");
      // The comparison is textual, so a figure written as "01024" counts as different from 1024
      // bytes.
      if (given == std::to_string(bytes)) continue;
      if (!fillSpace) {
        out << "note: [software] " << key << " is \"" << Printable(given)
            << "\", the option's files expand to " << bytes << " bytes\n";
        continue;
      }
      // The installer keeps the figures in signed 32-bit fields.
      if (bytes > 0x7FFFFFFF)
        throw PackError("--fill-space: the files of option " + std::to_string(option) + " expand to " +
                        std::to_string(bytes) + " bytes, more than the installer's figures can hold");
      inf->Set("software", key, std::to_string(bytes), "Opt" + std::to_string(option) + "_name");
    }
    // A medium of 3 is only noted, and the script is still written as usual.
    if (inf->Value("software", "medium") == "3")
      out << "note: [software] medium is 3: the installer copies plain files and does not read this "
             "distribution\n";
    WriteLIndexes(*inf, result.records);
    WriteWhole(options.outDir / "setup.inf", inf->Serialize());
  } else {
    WriteWhole(options.outDir / "options.inf", OptionSections(result.records));
  }

  // Copies each kit program under its distribution name and replaces any existing file. Copy
  // errors arrive through ec and become a PackError that names the target.
  for (const auto& [from, k] : kitPrograms) {
    std::error_code ec;
    fs::copy_file(from, options.outDir / k->distName, fs::copy_options::overwrite_existing, ec);
    if (ec)
      throw PackError("cannot copy the " + std::string(k->what) + " to \"" +
                      (options.outDir / k->distName).string() + "\": " + ec.message());
    out << k->distName << "  the " << k->what << " (" << platform::EscapeControlCharacters(from.string())
        << ")\n";
  }

  // stored sums the archive lengths. It can be smaller than the total of the disk file sizes when
  // the disks carry unused room between archives.
  std::uint64_t expanded = 0, stored = 0;
  for (const DistRecord& r : result.records) {
    expanded += r.entry.expandedSize;
    stored += r.length;
    out << Printable(r.file.name) << "  option " << r.file.option << "  l" << r.file.key << "=" << r.lIndex
        << "  dir " << r.file.directoryIndex << "  " << MethodId(r.entry.method) << "  "
        << r.entry.expandedSize << " -> " << r.length << "  disk " << r.placement.disk;
    // A spanning archive prints its disk range. An archive that starts at offset 600 on disk 2 and
    // ends on disk 3 shows "disk 2-3 at 600".
    if (r.placement.lastDisk != r.placement.disk) out << "-" << r.placement.lastDisk;
    out << " at " << r.placement.offset << "\n";
  }
  out << result.records.size() << " files, " << expanded << " bytes packed into " << stored << " bytes on "
      << result.diskSizes.size() << (result.diskSizes.size() == 1 ? " disk" : " disks") << ":";
  for (std::size_t d = 0; d < result.diskSizes.size(); ++d)
    out << " zdata" << d + 1 << ".dsk (" << result.diskSizes[d] << ")";
  out << (result.wroteOptDat ? "; opt.dat" : "") << "\n";
  return 0;
}

// --method may appear anywhere. Of the other arguments, the first is OUT and the rest are input
// files, each stored under its bare file name without its folders.
int MakeArchive(const std::vector<std::string>& args, std::ostream& out) {
  MethodChoice method;
  std::vector<std::string> rest;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--method") {
      if (i + 1 >= args.size()) throw UsageError{"--method needs a value"};
      method = ParseMethod(args[++i]);
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() < 2) throw UsageError{"archive needs OUT and at least one FILE"};
  std::vector<EntryInput> entries;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    fs::path p = rest[i];
    if (!fs::exists(p)) throw PackError("the file \"" + p.string() + "\" is missing");
    auto ansi = AnsiFileName(p.filename().string());
    // A name that cannot be represented in code page 1252 is refused rather than converted with
    // replacement characters.
    if (!ansi)
      throw PackError("the file name \"" + p.filename().string() +
                      "\" has characters outside code page 1252");
    entries.push_back(LoadHostFile(p, *ansi));
  }
  // The whole archive is built in memory and written only at the end, so a failure while loading
  // any input leaves OUT untouched.
  WrittenArchive a = WriteArchive(std::move(entries), method);
  WriteWhole(rest[0], std::string(a.bytes.begin(), a.bytes.end()));
  out << a.entries.size() << " entries, " << a.bytes.size() << " bytes written to " << rest[0] << "\n";
  return 0;
}

// Prints one row per vtulst.dat record together with the archive read off the disks. A record
// whose archive could not be read, or does not hold exactly one entry, is printed with its problem
// and the listing goes on. Any such row makes the function throw at the end, so the full table is
// shown and the exit status is still 1.
int ListDistributionFolder(const fs::path& dir, std::ostream& out) {
  std::vector<DistributionRow> rows = ListDistribution(dir);
  out << "distribution " << platform::EscapeControlCharacters(dir.string()) << ": " << rows.size()
      << (rows.size() == 1 ? " file" : " files") << "\n";
  // snprintf cuts off a line longer than the buffer rather than writing past it.
  char line[200];
  std::snprintf(line, sizeof line, "%6s %5s %5s %10s %10s %10s %-6s %-19s %-4s %-10s  %s\n", "l", "dir",
                "disk", "offset", "length", "expanded", "method", "date", "attr", "checksum", "name");
  out << line;
  bool ok = true;
  for (const DistributionRow& r : rows) {
    std::string disks = std::to_string(r.record.disk);
    // disksRead counts the disks the reader went through. A record on disk 2 read across 3 disks
    // shows "2-4".
    if (r.disksRead > 1) disks += "-" + std::to_string(r.record.disk + r.disksRead - 1);
    std::snprintf(line, sizeof line, "%6d %5d %5s %10d %10d ", r.lIndex, r.record.directoryIndex,
                  disks.c_str(), r.record.offset, r.record.length);
    out << line;
    if (!r.archive || r.archive->entries.size() != 1) {
      ok = false;
      out << platform::EscapeControlCharacters(
                 r.problem.empty()
                     ? "the archive holds " + std::to_string(r.archive ? r.archive->entries.size() : 0) +
                           " entries instead of one"
                     : r.problem)
          << "\n";
      continue;
    }
    const ListedEntry& e = r.archive->entries[0];
    std::snprintf(line, sizeof line, "%10d %-6s %-19s %-4s 0x%08X  ", e.expandedSize,
                  std::string(MethodId(e.method)).c_str(), FormatDosDateTime(e.dosDateTime).c_str(),
                  FormatAttributes(e.attributes).c_str(), e.checksum);
    out << line << Printable(e.name) << "\n";
  }
  if (!ok) throw PackError("some records of the distribution cannot be read");
  return 0;
}

// Needs exactly one argument. A directory is listed as a distribution folder, and anything else is
// read whole as an archive file.
int List(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() != 2) throw UsageError{"list needs one ARCHIVE or distribution folder"};
  if (fs::is_directory(args[1])) return ListDistributionFolder(args[1], out);
  std::string bytes = ReadWhole(args[1], "archive");
  // ByteView looks at the string's storage, which `bytes` keeps alive for the whole listing.
  Listing l = ListArchive(ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  out << "archive " << platform::EscapeControlCharacters(args[1]) << ": method " << Printable(l.methodId)
      << ", total size " << l.totalSize << ", " << l.entries.size()
      << (l.entries.size() == 1 ? " entry" : " entries") << "\n";
  char line[160];
  std::snprintf(line, sizeof line, "%10s %10s %-6s %-19s %-4s %-10s  %s\n", "expanded", "stored", "method",
                "date", "attr", "checksum", "name");
  out << line;
  for (const ListedEntry& e : l.entries) {
    std::snprintf(line, sizeof line, "%10d %10d %-6s %-19s %-4s 0x%08X  ", e.expandedSize, e.storedSize,
                  std::string(MethodId(e.method)).c_str(), FormatDosDateTime(e.dosDateTime).c_str(),
                  FormatAttributes(e.attributes).c_str(), e.checksum);
    out << line << Printable(e.name) << (e.lock > 0 ? "  (locked)" : "") << "\n";
  }
  // A truncated archive is still listed and exits with 0. This note is the only sign of the
  // truncation.
  if (l.truncated) out << "the last entry's data runs past the end of the file\n";
  return 0;
}

// --max-output may appear anywhere, and without it the ExpandOptions default applies. Written
// files are reported first. A hard error then exits at once with status 1. Otherwise the skipped
// entries are listed and, if there are any, make the status 1 after the count line.
int Expand(const std::vector<std::string>& args, std::ostream& out) {
  ExpandOptions options;
  std::vector<std::string> rest;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--max-output") {
      if (i + 1 >= args.size()) throw UsageError{"--max-output needs a value"};
      auto size = ParseSize(args[++i]);
      if (!size) throw UsageError{"the size \"" + args[i] + "\" is not a number of bytes"};
      options.maxOutput = *size;
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() != 2) throw UsageError{"expand needs ARCHIVE and DIR"};
  ExpandReport report = ExpandArchive(rest[0], rest[1], options);
  for (const fs::path& w : report.written)
    out << "expanded " << platform::EscapeControlCharacters(w.string()) << "\n";
  if (!report.error.empty()) {
    // targets.back() is the entry the expander was on when it stopped. The check covers an error
    // raised before any target was set.
    if (!report.targets.empty())
      out << "stopped at " << platform::EscapeControlCharacters(report.targets.back().string()) << "\n";
    throw PackError(report.error);
  }
  for (const SkippedEntry& s : report.skipped)
    out << "skipped " << platform::EscapeControlCharacters(s.name) << ": "
        << platform::EscapeControlCharacters(s.reason) << "\n";
  out << report.written.size() << (report.written.size() == 1 ? " file" : " files") << " expanded\n";
  if (!report.skipped.empty())
    throw PackError(std::to_string(report.skipped.size()) +
                    (report.skipped.size() == 1 ? " entry was" : " entries were") + " skipped");
  return 0;
}

}  // namespace

// args starts with the command word, not the program name. UsageError is caught first and gives
// status 2 with the help hint.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError{"no command given"};
    const std::string& cmd = args[0];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
      out << kHelp;
      return 0;
    }
    if (cmd == "pack") return Pack(args, out);
    if (cmd == "archive") return MakeArchive(args, out);
    if (cmd == "list") return List(args, out);
    if (cmd == "expand") return Expand(args, out);
    throw UsageError{"unknown command \"" + cmd + "\""};
  } catch (const UsageError& e) {
    err << "mkdist: " << platform::EscapeControlCharacters(e.message) << "\n(see mkdist --help)\n";
    return 2;
  } catch (const std::exception& e) {
    err << "mkdist: " << platform::EscapeControlCharacters(e.what()) << "\n";
    return 1;
  }
}

}  // namespace mkdist
