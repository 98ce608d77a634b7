// Installing a whole product headless against the LHA peer and a plain copy.
//
// A product of mixed text and binary files from a seeded generator (three components, three
// folders each) is packed by the packer's library onto two disks, and by jlha (or lha)
// into one -lh5- .lzh. Each run then installs into a fresh root, in a process of its own: the
// program start, the wizard on the headless backend (virtual clock) pressed through to the real
// installation run, which copies from the disk set, writes the uninstall log and registry entry.
// The peers are `lhasa x` of the .lzh into an empty folder and `cp -r` of the product folder.
// After every run the installed files are compared with the product byte for byte, outside the
// timing: a run that leaves a wrong file fails the benchmark.
//
// Prints the median of the runs for each (wall time, CPU time of the process and its children,
// peak resident memory) and the ratios. Target: the installation within 1.5x of `lhasa x`.
//
//   install_bench [--mb N] [--files N] [--runs N] [--keep]    defaults: 200 MB, 2000 files, 3 runs
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/shell/program_starter.h"
#include "platform/system/system.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "setup/engine/installation_run.h"
#include "setup/script/loading_work.h"
#include "setup/wizard/default_folder.h"
#include "setup/wizard/setup_types.h"
#include "setup/wizard/tdlg_folder.h"
#include "setup/wizard/tleader.h"
#include "tools/mkdist/distribution.h"
#include "tools/testing/process.h"
#include "tools/testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kComponents = 3;
constexpr int kFoldersPerComponent = 3;
constexpr const char* kInstallDir = "C:\\Bench";

// splitmix64: the same product on every machine for the same options.
struct Generator {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

enum class Kind { Text, Binary, Random };

std::string TextBytes(std::size_t n, Generator& g) {
  static const char* const kWords[] = {
      "the",    "setup",  "folder", "file",    "install", "program",  "version", "disk",    "copy",
      "window", "option", "group",  "system",  "value",   "registry", "select",  "product", "data",
      "of",     "to",     "and",    "a",       "is",      "in",       "for",     "with",    "this",
      "access", "point",  "table",  "network", "address", "device",   "report",  "level",   "mode"};
  std::string s;
  s.reserve(n + 16);
  int column = 0;
  while (s.size() < n) {
    const std::uint64_t r = g.next();
    const char* w = kWords[r % std::size(kWords)];
    s += w;
    column += static_cast<int>(std::strlen(w)) + 1;
    if ((r >> 32) % 17 == 0) s += std::to_string((r >> 40) % 10000);
    if (column > 60 + static_cast<int>((r >> 20) % 20)) {
      s += "\r\n";
      column = 0;
    } else {
      s += ' ';
    }
  }
  s.resize(n);
  return s;
}

// Like a program file: records of an address rising slowly, a few opcodes, some noise.
std::string BinaryBytes(std::size_t n, Generator& g) {
  std::string s(n, '\0');
  std::uint32_t address = 0x00401000;
  for (std::size_t i = 0; i < n; i += 8) {
    const std::uint64_t r = g.next();
    address += static_cast<std::uint32_t>(r % 64);
    const std::array<std::uint8_t, 8> rec = {static_cast<std::uint8_t>(0x8B + (r >> 8) % 4),
                                             static_cast<std::uint8_t>(r >> 16),
                                             static_cast<std::uint8_t>(address),
                                             static_cast<std::uint8_t>(address >> 8),
                                             static_cast<std::uint8_t>(address >> 16),
                                             0,
                                             static_cast<std::uint8_t>((r >> 24) % 3 ? 0 : r >> 32),
                                             0xC3};
    std::memcpy(&s[i], rec.data(), std::min<std::size_t>(8, n - i));
  }
  return s;
}

std::string RandomBytes(std::size_t n, Generator& g) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; i += 8) {
    const std::uint64_t r = g.next();
    std::memcpy(&s[i], &r, std::min<std::size_t>(8, n - i));
  }
  return s;
}

struct ProductFile {
  int option = 1;    // component 1 to 3
  int folder = 0;    // directory index within it
  std::string name;  // 8.3
  std::uint64_t size = 0;
  Kind kind = Kind::Text;
  fs::path relative() const {
    return fs::path("comp" + std::to_string(option)) / ("sub" + std::to_string(folder)) / name;
  }
};

// File sizes spread over a factor of 64 around the mean, adding up to `total` exactly; 45% text,
// 40% program-like binary, 15% random bytes (packed media).
std::vector<ProductFile> PlanProduct(std::uint64_t total, int count) {
  Generator g{20261212};
  std::vector<double> weights;
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    weights.push_back(std::exp2(g.unit() * 6));
    sum += weights.back();
  }
  std::vector<ProductFile> files;
  std::uint64_t given = 0;
  for (int i = 0; i < count; ++i) {
    ProductFile f;
    f.option = 1 + i * kComponents / count;
    f.folder = i % kFoldersPerComponent;
    const double k = g.unit();
    f.kind = k < 0.45 ? Kind::Text : k < 0.85 ? Kind::Binary : Kind::Random;
    char name[16];
    std::snprintf(name, sizeof name, "f%04d.%s", i,
                  f.kind == Kind::Text     ? "txt"
                  : f.kind == Kind::Binary ? "dll"
                                           : "dat");
    f.name = name;
    f.size = i + 1 == count
                 ? total - given
                 : std::max<std::uint64_t>(
                       1, static_cast<std::uint64_t>(weights[i] / sum * static_cast<double>(total)));
    f.size = std::min(f.size, total - given);
    given += f.size;
    files.push_back(f);
  }
  return files;
}

void WriteProduct(const fs::path& product, const std::vector<ProductFile>& files) {
  Generator g{7};
  for (const ProductFile& f : files) {
    const fs::path p = product / f.relative();
    fs::create_directories(p.parent_path());
    const std::string bytes = f.kind == Kind::Text     ? TextBytes(f.size, g)
                              : f.kind == Kind::Binary ? BinaryBytes(f.size, g)
                                                       : RandomBytes(f.size, g);
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
  }
}

mkdist::DistResult Pack(const fs::path& product, const fs::path& cd, const std::vector<ProductFile>& files,
                        std::uint64_t diskSize) {
  std::vector<mkdist::DistFile> dist;
  std::array<int, kComponents> keys{};
  for (const ProductFile& f : files) {
    mkdist::DistFile d;
    d.option = f.option;
    d.key = ++keys[f.option - 1];
    d.name = f.name;
    for (const auto& part : f.relative()) d.sourcePath.push_back(part.string());
    d.directoryIndex = f.folder;
    d.origin = "Option_" + std::to_string(f.option) + " / f" + std::to_string(d.key);
    dist.push_back(d);
  }
  mkdist::DistOptions options;
  options.product = product;
  options.outDir = cd;
  options.diskSize = diskSize;
  options.method.fixed = mkdist::Method::Lh5;
  return mkdist::BuildDistribution(dist, options);
}

void WriteScript(const fs::path& cd, const std::vector<ProductFile>& files,
                 const mkdist::DistResult& packed) {
  std::array<std::uint64_t, kComponents> bytes{};
  for (const ProductFile& f : files) bytes[f.option - 1] += f.size;
  std::string s = "[software]\r\nname_display=Bench\r\nname=BenchApp\r\ndir=" + std::string(kInstallDir) +
                  "\r\no_standard=1\r\n";
  for (int n = 1; n <= kComponents; ++n)
    s += "Opt" + std::to_string(n) + "_name=Component " + std::to_string(n) + "\r\nOpt" + std::to_string(n) +
         "_space=" + std::to_string(bytes[n - 1]) + "\r\nOpt" + std::to_string(n) + "_standard=1\r\n";
  s += "[uninst]\r\nyes=1\r\nprggrp=0\r\n[vercheck]\r\nv=1\r\n[vantrel-up]\r\nversion=1.0\r\ndistributor="
       "Bench\r\n"
       "[media]\r\nreadme=none\r\n";
  for (int n = 1; n <= kComponents; ++n) {
    s += "[dirs_" + std::to_string(n) + "]\r\ntotal=" + std::to_string(kFoldersPerComponent - 1) + "\r\n";
    for (int d = 0; d < kFoldersPerComponent; ++d)
      s += "d" + std::to_string(d) + "=%install%\\comp" + std::to_string(n) + "\\sub" + std::to_string(d) +
           "\\\r\n";
  }
  for (int n = 1; n <= kComponents; ++n) {
    s += "[Option_" + std::to_string(n) + "]\r\n";
    for (const mkdist::DistRecord& r : packed.records)
      if (r.file.option == n)
        s += "f" + std::to_string(r.file.key) + "=" + r.file.name + "\r\nl" + std::to_string(r.file.key) +
             "=" + std::to_string(r.lIndex) + "\r\n";
  }
  s += "[language]\r\n";
  for (int n = 1; n <= 70; ++n) s += "l" + std::to_string(n) + "=m" + std::to_string(n) + "\r\n";
  std::ofstream(cd / "setup.inf", std::ios::binary) << s;
  std::ofstream(cd / "vtu_u32.ex_", std::ios::binary) << "uninstaller";
}

// One installation in this process: a fresh root in rootDir with the disk set linked into C:\CD,
// the program start and the wizard pressed on to the run. Returns the exit code.
int InstallOnce(const fs::path& cd, const fs::path& rootDir) {
  auto system = platform::System::create(rootDir);
  const auto cdHost = system->fs().toHost("C:\\CD");
  if (!cdHost) return 2;
  fs::create_directories(*cdHost);
  for (const auto& e : fs::directory_iterator(cd))
    fs::create_hard_link(e.path(), *cdHost / e.path().filename());

  setup::SetupContext context{system->fs(), system->registry()};
  platform::ProgramStarter starter{system->fs(), system->registry()};
  context.setPrograms(&starter);
  platform::VirtualClock clock;
  platform::ui::HeadlessBackend ui{clock};
  platform::ui::Application app{ui, clock};
  ui.responder().expectMessage(
      {"m21", "Setup", platform::MessageIcon::Information, platform::MessageButtons::Ok});
  if (!setup::RunLoadingWork(context, "C:\\CD\\SETUP.EXE", "")) {
    std::fprintf(stderr, "install: no script\n");
    return 2;
  }
  setup::DefaultFolderAndPreviousInstallation(context, app, [](const std::string&) {});
  setup::LoadSetupTypes(context);
  auto dialog = app.createForm<setup::Tdlg_folder>(context);
  int runs = 0;
  setup::WizardLinks links;
  links.selectMedia = [] {};
  links.closeMedia = [] {};
  links.destroyStartScreen = [] {};
  links.requestProgramGroups = [] { return std::vector<std::string>{}; };
  links.runInstallation = [&](setup::Tleader& w) {
    ++runs;
    setup::RunInstallation(w, context);
  };
  auto wizard = app.createForm<setup::Tleader>(context, *dialog, std::move(links));
  for (int i = 0; i < 12 && runs == 0; ++i) wizard->Btn_weiter.click();
  if (runs != 1 || !ui.responder().unmet().empty() || ui.responder().shown().size() != 1) {
    std::fprintf(stderr, "install: the wizard did not run the installation to its closing message\n");
    return 3;
  }
  return 0;
}

struct Measure {
  double wall = 0;
  double cpu = 0;
  long peakKb = 0;
};

// Runs argv as a child (in `cwd` when given) and measures it with wait4.
Measure RunChild(const std::vector<std::string>& argv, const std::optional<fs::path>& cwd) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::fflush(stdout);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (cwd && ::chdir(cwd->c_str()) != 0) ::_exit(126);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage ru {};
  if (::wait4(pid, &status, 0, &ru) != pid) throw std::runtime_error("wait4 failed");
  Measure m;
  m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(argv[0] + " " + argv[1] + " failed (status " + std::to_string(status) + ")");
  m.cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
          static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  m.peakKb = ru.ru_maxrss;
  return m;
}

bool SameBytes(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  if (!x || !y) return false;
  std::vector<char> bx(1 << 20), by(1 << 20);
  for (;;) {
    x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
    y.read(by.data(), static_cast<std::streamsize>(by.size()));
    if (x.gcount() != y.gcount() ||
        std::memcmp(bx.data(), by.data(), static_cast<std::size_t>(x.gcount())) != 0)
      return false;
    if (x.gcount() == 0) return true;
  }
}

// Every product file is present under `installed` with the same bytes; prints the first that is not.
bool Matches(const fs::path& product, const fs::path& installed, const std::vector<ProductFile>& files) {
  for (const ProductFile& f : files)
    if (!SameBytes(product / f.relative(), installed / f.relative())) {
      std::printf("WRONG: %s differs from the product or is missing\n", (installed / f.relative()).c_str());
      return false;
    }
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

bool Have(const char* tool) {
  return kittest::findTool(tool).has_value();
}

struct Series {
  const char* label;
  std::vector<Measure> runs;
  double wall() const {
    std::vector<double> v;
    for (const Measure& m : runs) v.push_back(m.wall);
    return Median(v);
  }
  double cpu() const {
    std::vector<double> v;
    for (const Measure& m : runs) v.push_back(m.cpu);
    return Median(v);
  }
  double peakMb() const {
    std::vector<double> v;
    for (const Measure& m : runs) v.push_back(static_cast<double>(m.peakKb) / 1024);
    return Median(v);
  }
};

// The number and bytes of the regular files below `dir`, leaving out its folder `skip`.
std::pair<std::size_t, std::uint64_t> FolderContents(const fs::path& dir, const fs::path& skip) {
  std::size_t files = 0;
  std::uint64_t bytes = 0;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && it->path() == dir / skip) {
      it.disable_recursion_pending();
    } else if (it->is_regular_file()) {
      ++files;
      bytes += it->file_size();
    }
  }
  return {files, bytes};
}

// Writes the product, packs it onto two disks with the packer's library and into one .lzh with
// `packer`, and prints what it made.
void Prepare(const fs::path& dir, std::uint64_t total, int count, const std::string& packer) {
  const fs::path product = dir / "product";
  const fs::path cd = dir / "cd";
  const fs::path lzh = dir / "product.lzh";
  const std::vector<ProductFile> files = PlanProduct(total, count);
  WriteProduct(product, files);
  int kinds[3] = {};
  for (const ProductFile& f : files) ++kinds[static_cast<int>(f.kind)];
  std::printf(
      "product: %.1f MB in %d files (%d text, %d program-like, %d random), %d components of %d folders\n",
      static_cast<double>(total) / 1e6, count, kinds[0], kinds[1], kinds[2], kComponents,
      kFoldersPerComponent);

  // Packed once on one disk to learn the set's size, then onto two disks of half of it.
  const auto p0 = std::chrono::steady_clock::now();
  const mkdist::DistResult one = Pack(product, cd, files, 0);
  std::vector<std::uint64_t> lengths;
  for (const mkdist::DistRecord& r : one.records) lengths.push_back(r.length);
  std::uint64_t diskSize = one.diskSizes.at(0) / 2 + 1;
  while (mkdist::LayoutDisks(lengths, diskSize).diskSizes.size() > 2) diskSize += diskSize / 100 + 1;
  const mkdist::DistResult packed = Pack(product, cd, files, diskSize);
  if (packed.diskSizes.size() != 2) throw std::runtime_error("the disk set is not two disks");
  WriteScript(cd, files, packed);
  std::printf("disk set: %zu files, %.1f MB on 2 disks (%.1f%%), packed -lh5- twice in %.1f s\n",
              packed.records.size(), static_cast<double>(one.diskSizes[0]) / 1e6,
              100.0 * static_cast<double>(one.diskSizes[0]) / static_cast<double>(total),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - p0).count());

  std::vector<std::string> packArgv = {packer};
  for (const char* a :
       packer == "jlha" ? std::vector<const char*>{"ao5q"} : std::vector<const char*>{"a", "-o5q"})
    packArgv.push_back(a);
  packArgv.insert(packArgv.end(), {lzh.string(), "comp1", "comp2", "comp3"});
  if (kittest::run(packArgv, {.outputFile = "/dev/null", .workDir = product}).exitCode != 0)
    throw std::runtime_error(packer + " failed");
  std::printf("%s -lh5-: %.1f MB (%.1f%%)\n", packer.c_str(), static_cast<double>(fs::file_size(lzh)) / 1e6,
              100.0 * static_cast<double>(fs::file_size(lzh)) / static_cast<double>(total));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--prepare") {
    try {
      Prepare(argv[2], std::strtoull(argv[3], nullptr, 10), std::atoi(argv[4]), argv[5]);
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "prepare: %s\n", e.what());
      return 4;
    }
  }
  if (argc == 4 && std::string(argv[1]) == "--install-once") {
    try {
      return InstallOnce(argv[2], argv[3]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "install: %s\n", e.what());
      return 4;
    }
  }
  std::uint64_t megabytes = 200;
  int count = 2000;
  int runs = 3;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--mb" && hasValue)
      megabytes = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--files" && hasValue)
      count = std::atoi(argv[++i]);
    else if (a == "--runs" && hasValue)
      runs = std::atoi(argv[++i]);
    else if (a == "--keep")
      keep = true;
    else {
      std::fprintf(stderr, "usage: install_bench [--mb N] [--files N] [--runs N] [--keep]\n");
      return 2;
    }
  }
  if (megabytes < 1 || megabytes > 1500 || count < kComponents * kFoldersPerComponent || count > 20000 ||
      runs < 1 || runs > 15) {
    std::fprintf(stderr, "install_bench: 1 to 1500 MB, 9 to 20000 files, 1 to 15 runs\n");
    return 2;
  }
  const std::uint64_t total = megabytes * 1000 * 1000;
  if (total < static_cast<std::uint64_t>(count)) {
    std::fprintf(stderr, "install_bench: fewer bytes than files\n");
    return 2;
  }
  const char* packer = Have("jlha") ? "jlha" : Have("lha") ? "lha" : nullptr;
  if (!packer || !Have("lhasa")) {
    std::printf("lhasa and jlha or lha are needed for the peer\n");
    return 1;
  }

  kittest::TempDir temp("install-bench");
  const fs::path dir = temp.path();
  if (keep) temp.keep();
  struct KeptNote {
    const fs::path& d;
    bool keep;
    ~KeptNote() {
      if (keep) std::printf("kept %s\n", d.c_str());
    }
  } note{dir, keep};

  try {
    const fs::path product = dir / "product";
    const fs::path cd = dir / "cd";
    const fs::path lzh = dir / "product.lzh";
    const std::vector<ProductFile> files = PlanProduct(total, count);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // Made in a process of its own, so that this one stays small: a child's peak memory starts
    // from the size of the process it was forked from.
    RunChild({self, "--prepare", dir.string(), std::to_string(total), std::to_string(count), packer},
             std::nullopt);
    struct rusage self_usage {};
    ::getrusage(RUSAGE_SELF, &self_usage);
    std::printf("this process, which starts each run: %.1f MB resident at most\n",
                static_cast<double>(self_usage.ru_maxrss) / 1024);
    Series install{"setup (headless)", {}}, lhasa{"lhasa x", {}}, copy{"cp -r", {}};
    for (int r = 0; r < runs; ++r) {
      const fs::path root = dir / "root";
      install.runs.push_back(RunChild({self, "--install-once", cd.string(), root.string()}, std::nullopt));
      const auto installed = platform::System::open(root)->fs().toHost(kInstallDir);
      if (!installed || !Matches(product, *installed, files)) return 1;
      // Besides the product only the uninstaller's folder: its log and program.
      if (FolderContents(*installed, "setup") != std::pair<std::size_t, std::uint64_t>(files.size(), total) ||
          !fs::is_regular_file(*installed / "setup" / "uninst.log")) {
        std::printf(
            "WRONG: the installation folder holds other files than the product, or no uninstall log\n");
        return 1;
      }
      fs::remove_all(root);

      const fs::path out = dir / "lhasa-out";
      fs::create_directories(out);
      lhasa.runs.push_back(RunChild({"lhasa", "xq", lzh.string()}, out));
      if (!Matches(product, out, files)) return 1;
      fs::remove_all(out);

      const fs::path copied = dir / "cp-out";
      copy.runs.push_back(RunChild({"cp", "-r", product.string(), copied.string()}, std::nullopt));
      if (!Matches(product, copied, files)) return 1;
      fs::remove_all(copied);
      std::printf("run %d: setup %.2f s, lhasa %.2f s, cp %.2f s (all files checked)\n", r + 1,
                  install.runs.back().wall, lhasa.runs.back().wall, copy.runs.back().wall);
      std::fflush(stdout);
    }

    std::printf("\nmedian of %d runs      wall s    CPU s   peak MB   MB/s\n", runs);
    for (const Series* s : {&install, &lhasa, &copy})
      std::printf("%-20s %8.2f %8.2f %9.1f %6.1f\n", s->label, s->wall(), s->cpu(), s->peakMb(),
                  static_cast<double>(total) / 1e6 / s->wall());
    const double ratio = install.wall() / lhasa.wall();
    // On a busy machine the wall time shows much of what other processes took; CPU time less so.
    const double cpuRatio = install.cpu() / lhasa.cpu();
    double load[1] = {0};
    std::printf("\n");
    if (::getloadavg(load, 1) == 1)
      std::printf("load average now: %.1f on %ld processors\n", load[0], ::sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("setup / lhasa x: wall %.2f, CPU %.2f, peak memory %.2f\n", ratio, cpuRatio,
                install.peakMb() / lhasa.peakMb());
    std::printf("setup / cp -r:   wall %.2f, CPU %.2f\n", install.wall() / copy.wall(),
                install.cpu() / copy.cpu());
    std::printf("target: setup within 1.5x of lhasa x: wall %s, CPU %s\n", ratio <= 1.5 ? "met" : "NOT MET",
                cpuRatio <= 1.5 ? "met" : "NOT MET");
  } catch (const std::exception& e) {
    std::printf("install_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
