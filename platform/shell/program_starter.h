// Starting programs as the installer does (WinExec / CreateProcess of a command line):
// - "regedit" (any folder, with or without ".exe") is the built-in importer: "regedit /s file.reg"
//   imports the file into the root's registry and saves it;
// - a program that maps to a host executable inside the root's drives (an ELF file or a "#!"
//   script with execute permission) runs with its arguments, in the given working folder, with
//   APKIT_ROOT set to the root, without being waited for; the registry's unsaved changes are saved
//   first, so the program sees them as a Windows program would;
// - anything else (a missing file, a Windows program, a document) is not started: false, nothing
//   else happens.
// Every attempt is recorded, so tests can see what was started and how.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/command_line.h"

namespace platform {

class FileSystem;
class Registry;

struct StartedProgram {
  enum class Kind { NotStarted, RegistryImport, HostProcess };
  Kind kind = Kind::NotStarted;
  std::string commandLine;             // as given
  std::string program;                 // Windows path found ("C:\app\uninst.exe"), or as written
  std::vector<std::string> arguments;  // split as the program receives them
  // RegistryImport: whether the file was recognised and imported, and silently (/s).
  bool imported = false;
  bool silent = false;
  // HostProcess: the process id.
  pid_t pid = -1;
};

class ProgramStarter {
 public:
  ProgramStarter(FileSystem& fs, Registry& registry);
  ~ProgramStarter();
  ProgramStarter(const ProgramStarter&) = delete;
  ProgramStarter& operator=(const ProgramStarter&) = delete;

  // Starts the command line; `workingDir` is a Windows folder (empty: the file system's current
  // folder). True when the program started (for regedit: when the importer ran).
  bool start(std::string_view commandLine, std::string_view workingDir = {});

  // Every attempt, in order.
  const std::vector<StartedProgram>& history() const { return history_; }

  // Waits for a host process started here (tests); its exit status as waitpid reports it
  // decoded (exit code, or 128 + signal), nothing when it is unknown or does not end within
  // `timeoutMs` of real time.
  std::optional<int> wait(pid_t pid, int timeoutMs = 10000);

  // Bounds on what a command line may be.
  static constexpr std::size_t kMaxCommandLine = 32767;
  static constexpr std::size_t kMaxArguments = 1024;

 private:
  std::optional<std::string> findProgram(const CommandLine& cmd, std::string_view workingDir) const;
  bool runRegedit(StartedProgram& record, std::string_view workingDir);
  bool runHost(StartedProgram& record, std::string_view workingDir);

  FileSystem& fs_;
  Registry& registry_;
  std::vector<StartedProgram> history_;
};

}  // namespace platform
