/*
 * ProgramStarter::start parses a command line, records every attempt in history_, and sends it
 * either to runRegedit (the built-in .reg importer) or, after findProgram locates the file, to
 * runHost. runHost maps the Windows path to a host file and spawns it with posix_spawn. The
 * registry is saved before a spawn so the child reads current hives. wait polls only children
 * recorded in history_, and the destructor reaps those that have already ended.
 */
#include "platform/shell/program_starter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <system_error>
#include <thread>

#include "platform/fs/file_system.h"
#include "platform/registry/reg_import.h"
#include "platform/registry/registry.h"
#include "platform/text/ansi.h"

extern char** environ;

namespace platform {
namespace {

std::string_view fileNamePart(std::string_view path) {
  std::size_t slash = path.find_last_of("\\/:");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool hasExtension(std::string_view path) {
  // Only the last component is checked, so "C:\a.b\setup" has no extension.
  return fileNamePart(path).find('.') != std::string_view::npos;
}

bool hasFolder(std::string_view path) {
  return path.find_first_of("\\/:") != std::string_view::npos;
}

bool isRegedit(std::string_view program) {
  std::string_view name = fileNamePart(program);
  return equalsIgnoreCase(name, "regedit") || equalsIgnoreCase(name, "regedit.exe");
}

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '\\') path.push_back('\\');
  return path + std::string(name);
}

// A file the host can run: executable for us, and an ELF image or a script with "#!".
bool isHostExecutable(const std::filesystem::path& host) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(host, ec)) return false;
  // X_OK checks execute permission for this process.
  if (::access(host.c_str(), X_OK) != 0) return false;
  std::ifstream in(host, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  // A file shorter than four bytes cannot match the ELF magic.
  if (in.gcount() >= 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F')
    return true;
  return in.gcount() >= 2 && magic[0] == '#' && magic[1] == '!';
}

}  // namespace

ProgramStarter::ProgramStarter(FileSystem& fs, Registry& registry) : fs_(fs), registry_(registry) {}

ProgramStarter::~ProgramStarter() {
  // Reap what has ended; programs still running go on by themselves.
  for (const StartedProgram& p : history_)
    if (p.pid > 0) ::waitpid(p.pid, nullptr, WNOHANG);
}

std::optional<std::string> ProgramStarter::findProgram(const CommandLine& cmd,
                                                       std::string_view workingDir) const {
  std::vector<std::string> candidates;
  if (hasFolder(cmd.program)) {
    // A program with a separator, no colon and no leading slash is relative: "bin\setup.exe" is
    // joined to the working folder. Here the program cannot be empty, since hasFolder found a
    // separator in it.
    bool relative = cmd.program.find(':') == std::string::npos && cmd.program.front() != '\\' &&
                    cmd.program.front() != '/';
    candidates.push_back(relative ? joinPath(workingDir, cmd.program) : cmd.program);
  } else {
    // A bare name: the working folder, then the system and Windows folders.
    for (const std::string& folder :
         {std::string(workingDir), fs_.root().systemDir(), fs_.root().windowsDir()})
      candidates.push_back(joinPath(folder, cmd.program));
  }
  for (const std::string& c : candidates) {
    if (fs_.isFile(c)) return fs_.normalize(c);
    // ".exe" is tried only when there is no extension: "setup" can find "setup.exe", but
    // "setup.v2" is not extended.
    if (!hasExtension(c) && fs_.isFile(c + ".exe")) return fs_.normalize(c + ".exe");
  }
  return std::nullopt;
}

bool ProgramStarter::start(std::string_view commandLine, std::string_view workingDir) {
  StartedProgram record;
  // The recorded line is cut to kMaxCommandLine characters even when the line is then refused for
  // its length.
  record.commandLine = std::string(commandLine.substr(0, kMaxCommandLine));
  CommandLine cmd = parseCommandLine(commandLine);
  record.program = cmd.program;
  record.arguments = splitArguments(cmd.arguments);
  bool ok = false;
  // The line length, the argument count, a non-empty program and a program without NUL are all
  // checked. A refused line is still recorded, as NotStarted.
  if (commandLine.size() <= kMaxCommandLine && record.arguments.size() <= kMaxArguments &&
      !cmd.program.empty() && cmd.program.find('\0') == std::string::npos) {
    std::string folder(workingDir.empty() ? std::string_view(fs_.currentDirectory()) : workingDir);
    if (isRegedit(cmd.program)) {
      ok = runRegedit(record, folder);
    } else if (std::optional<std::string> found = findProgram(cmd, folder)) {
      // The normalised path replaces the written program only when a file was found.
      record.program = *found;
      ok = runHost(record, folder);
    }
  }
  if (!ok) record.kind = StartedProgram::Kind::NotStarted;
  history_.push_back(std::move(record));
  return ok;
}

bool ProgramStarter::runRegedit(StartedProgram& record, std::string_view workingDir) {
  std::string file;
  for (const std::string& arg : record.arguments) {
    if (!arg.empty() && (arg[0] == '/' || arg[0] == '-')) {
      // "/s" or "-S" sets silent; any other switch, including a bare "/", refuses the line. The
      // first argument that is not a switch is the file, and later ones are ignored.
      if (equalsIgnoreCase(arg.substr(1), "s"))
        record.silent = true;
      else
        return false;  // exports and the other modes are not part of the importer
    } else if (file.empty()) {
      file = arg;
    }
  }
  if (file.empty()) return false;  // the editor itself has no stand-in
  record.kind = StartedProgram::Kind::RegistryImport;
  bool relative = file.find(':') == std::string::npos && file.front() != '\\' && file.front() != '/';
  std::optional<std::filesystem::path> host = fs_.toHost(relative ? joinPath(workingDir, file) : file);
  if (host) {
    RegImportResult result = importRegFile(registry_, *host);
    // The registry is saved only for a recognised file. A save failure records imported as false,
    // and true is still returned because the importer ran.
    if (result.recognised) {
      try {
        registry_.save();
        record.imported = true;
      } catch (const std::system_error&) {
        record.imported = false;
      }
    }
  }
  return true;
}

bool ProgramStarter::runHost(StartedProgram& record, std::string_view workingDir) {
  std::optional<std::filesystem::path> host = fs_.toHost(record.program);
  if (!host || !isHostExecutable(*host)) return false;

  // argv[0] is the host path, and the arguments are converted from ANSI to UTF-8.
  std::vector<std::string> argvText{host->string()};
  for (const std::string& a : record.arguments) argvText.push_back(ansiToUtf8(a));
  std::vector<char*> argv;
  // argv points into argvText, which must not change or be destroyed before posix_spawn.
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::string rootVar = "APKIT_ROOT=" + fs_.root().hostDir().string();
  std::vector<char*> envp;
  // Any inherited APKIT_ROOT is dropped and this root's value appended, so the child sees exactly
  // one.
  for (char** e = environ; e && *e; ++e)
    if (std::string_view(*e).rfind("APKIT_ROOT=", 0) != 0) envp.push_back(*e);
  envp.push_back(rootVar.data());
  envp.push_back(nullptr);

  std::optional<std::filesystem::path> cwd = fs_.toHost(workingDir);
  std::error_code ec;
  // The child falls back to the program's own folder when the working folder does not map to a
  // host directory.
  if (!cwd || !std::filesystem::is_directory(*cwd, ec)) cwd = host->parent_path();

  // The registry is live for every program on Windows: what this process changed so far is
  // saved before another process can look.
  try {
    if (registry_.modified()) registry_.save();
  } catch (const std::system_error&) {
    // The program still starts; it sees the hives as they are on disk.
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads standard input from /dev/null and inherits standard output and error.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd->c_str());
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, host->c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // On failure the record's kind stays as it was, and start marks it NotStarted.
  if (rc != 0) return false;
  record.kind = StartedProgram::Kind::HostProcess;
  record.pid = pid;
  return true;
}

std::optional<int> ProgramStarter::wait(pid_t pid, int timeoutMs) {
  bool known = false;
  // Only pids recorded in history_ are waited for.
  for (const StartedProgram& p : history_) known = known || (p.pid == pid && pid > 0);
  if (!known) return std::nullopt;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    int status = 0;
    // Polls every 10 ms with WNOHANG until the child ends or the deadline passes.
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // For example, a child killed by signal 9 gives 137.
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return std::nullopt;
    }
    // waitpid fails for a child already reaped, so waiting a second time on the same pid returns
    // nothing.
    if (r < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace platform
