/*
 * Writes ".lnk" files for each selected component's Shortcut_N entries and builds the program
 * group over DDE. MakeShellLinks calls MakeShellLink for each entry, and when uninstalling is
 * enabled and the log is active, it appends the link path and its folder to the log's Option_N and
 * dirs_N lists. BuildProgramGroup gets its command lines from ProgramGroupCommands, which also
 * records the group and the captions in the log, then sends those lines to progman and waits for
 * the shell.
 */
#include "setup/engine/shell_links.h"

#include <algorithm>
#include <system_error>

#include "platform/dde/client_conversation.h"
#include "platform/shell/program_starter.h"
#include "platform/shell/shell_link.h"
#include "setup/script/macros.h"
#include "setup/script/registry_string.h"
#include "setup/script/script_message.h"

namespace setup {

namespace {

constexpr int kGroupWaitSeconds = 4;

// Every failure in this file surfaces as an io_error system_error that carries a message.
[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(std::make_error_code(std::errc::io_error), what);
}

std::string Key(std::string_view prefix, std::int32_t i) {
  return std::string(prefix) + std::to_string(i);
}

// The directory part of a path, with its trailing backslash.
std::string DirectoryPart(const std::string& path) {
  const std::size_t slash = path.find_last_of('\\');
  // For example, "D:\Start\Tools\Edit.lnk" gives "D:\Start\Tools\", and a path without a backslash
  // gives the empty string.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string MakeShellLink(SetupContext& context, std::string_view program, std::string_view arguments,
                          std::string_view linkName, std::string_view workingDirectory,
                          std::string_view iconFile, int iconIndex, std::string_view subPath,
                          std::string_view shellFolderName) {
  platform::ShellLink link;
  link.setArguments(arguments);
  link.setPath(program);
  link.setWorkingDirectory(workingDirectory);
  if (!iconFile.empty()) link.setIconLocation(iconFile, iconIndex);

  // The shell folder's path is read from kExplorerShellFolders, and subPath is appended raw; for
  // example, "D:\Start" + "\Tools" + "\" + "Edit" + ".lnk".
  const std::string folder =
      ReadRegistryString(context, 3, kExplorerShellFolders, shellFolderName, "") + std::string(subPath);
  const std::string linkPath = folder + "\\" + std::string(linkName) + ".lnk";
  platform::FileSystem& fs = context.fs();
  // An empty folder is not created, and the link path then starts with "\".
  if (!folder.empty() && !fs.isDirectory(folder) && !fs.forceDirectories(folder))
    Fail("Unable to create directory " + folder);
  if (!link.save(fs, linkPath)) Fail("Unable to write the shell link " + linkPath);
  return linkPath;
}

void MakeShellLinks(SetupContext& context, UninstallLog& log, const StageUi& ui) {
  SetupState& s = context.state;
  for (int n = 1; n <= kOptionCount; ++n) {
    if (!s.selected[n - 1]) continue;
    const std::string section = "Shortcut_" + std::to_string(n);
    const std::int32_t total = std::min(context.scriptInteger(section, "total", 0), kMaxShellEntries);
    for (std::int32_t i = 1; i <= total; ++i) {
      // Only the f, r, p, w and i keys are macro-expanded; u and e are read as written.
      auto expanded = [&](std::string_view key) {
        return ExpandMacros(context, context.scriptString(section, Key(key, i)));
      };
      const std::string linkPath = MakeShellLink(
          context, expanded("f"), expanded("r"), expanded("p"), expanded("w"), expanded("i"),
          context.scriptInteger(section, Key("ii", i), 0), context.scriptString(section, Key("u", i)),
          context.scriptString(section, Key("e", i)));
      ui.upperLabel("Shortcuts...");
      // The link is written either way; only the log records depend on the uninstall switch and
      // the log.
      if (!s.uninstallEnabled || !log.active()) continue;
      const std::string option = "Option_" + std::to_string(n);
      // Each record is appended by reading the section's total, writing entry total + 1 and
      // storing the new total. If Option_N already lists 3 files, this link becomes f4 and total
      // becomes 4.
      const std::int32_t j = log.readInteger(option, "total", 0) + 1;
      log.writeString(option, Key("f", j), linkPath);
      log.writeInteger(option, "total", j);
      const std::string dirs = "dirs_" + std::to_string(n);
      const std::int32_t t = log.readInteger(dirs, "total", 0) + 1;
      log.writeString(dirs, Key("d", t), DirectoryPart(linkPath));
      log.writeInteger(dirs, "total", t);
      s.logFileCount = j;
    }
  }
}

std::vector<std::string> ProgramGroupCommands(SetupContext& context, UninstallLog& log, const StageUi& ui) {
  SetupState& s = context.state;
  platform::FileSystem& fs = context.fs();
  log.writeString("info", "prggrp", s.programGroup);

  std::vector<std::string> lines;
  // The group creation goes in front of the first item; the name is put in literally.
  std::string prefix = "[CreateGroup(\"" + s.programGroup + "\")]";
  auto add = [&](const std::string& item) {
    lines.push_back(prefix + item);
    prefix.clear();
  };

  if (context.scriptBool("uninst", "prggrp", true)) {
    const std::string uninstaller = s.uninstallDir + "\\uninst.exe";
    const std::string item = "[AddItem(\"" + uninstaller + "\"," + ScriptMessage(context, 61) + ")]";
    // The uninstaller's item is added only if the file exists, but its caption is logged either
    // way.
    if (fs.isFile(uninstaller)) add(item);
    ui.upperLabel(ScriptMessage(context, 63));
    log.writeString("uninst", "prggrp_u", ScriptMessage(context, 61));
  }

  for (int n = 1; n <= kOptionCount; ++n) {
    if (!s.selected[n - 1]) continue;
    const std::string section = "prggrp_" + std::to_string(n);
    const std::int32_t total = context.scriptInteger(section, "total", 0);
    if (total < 1) continue;
    log.writeInteger(section, "total", total);
    ui.upperLabel(ScriptMessage(context, 63));
    for (std::int32_t i = 1; i <= std::min(total, kMaxShellEntries); ++i) {
      auto expanded = [&](std::string_view key, std::string_view def = {}) {
        return ExpandMacros(context, context.scriptString(section, Key(key, i), def));
      };
      const std::string program = expanded("f");
      std::string arguments = expanded("r");
      // The leading space separates the arguments from the quoted program inside the same field,
      // as in [AddItem("a.exe" -x,Cap,icon,0)].
      if (!arguments.empty()) arguments.insert(0, " ");
      const std::string caption = expanded("p", "_");
      const std::string icon = fs.shortName(expanded("i"));
      const std::string iconIndex = context.scriptString(section, Key("ii", i), "0");
      const std::string workDir = fs.shortName(expanded("w"));
      log.writeString(section, Key("e", i), caption);
      std::string item =
          "[AddItem(\"" + program + "\"" + arguments + "," + caption + "," + icon + "," + iconIndex;
      // The three commas leave the fields before the working folder empty, and the working folder
      // is added only when it is non-empty.
      if (!workDir.empty()) item += ",,," + workDir;
      add(item + ")]");
    }
  }
  return lines;
}

void BuildProgramGroup(SetupContext& context, UninstallLog& log, const StageUi& ui) {
  if (!context.state.groupPageApplies) return;
  const std::vector<std::string> lines = ProgramGroupCommands(context, log, ui);

  platform::dde::ClientConversation conversation(context.ddeBus());
  conversation.setLink("progman", "");
  // When a program starter exists, the conversation can start progman itself if the service is not
  // running.
  if (platform::ProgramStarter* programs = context.programs())
    conversation.setServiceApplication(
        "progman", [programs](std::string_view commandLine) { return programs->start(commandLine); });
  // If the link cannot be opened, the commands are dropped without a report, but the wait still
  // follows.
  if (conversation.openLink()) {
    conversation.executeMacroLines(lines, false);
    conversation.closeLink();
  }

  WaitSeconds(context, ui.app, kGroupWaitSeconds);
  ui.pump();
}

}  // namespace setup
