// What an uninstall log says was installed, read into a plan the uninstaller carries out. The log
// is outside input (anyone can edit it): the reader takes only well-formed keys, bounds every list
// and leaves the judgement of the paths to the uninstaller, which checks each one before it acts.
//
// Meaning of the log's switches, as this uninstaller reads them:
//   uninst / komp        component-wise log: only the components the log names as installed (a
//                        caption uninst / o<N>) are removed; a component section without its
//                        caption stays. Without komp every component section is removed.
//   uninst / Opt1_locked component 1 could not be deselected, so it is always part of the
//                        installation: with komp it is removed even without a caption o1.
//   sysreg / remove      after restoring the values of the sysreg section, the keys that held
//                        them are removed when nothing is left in them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class IniFile;
}

namespace uninstall {

inline constexpr std::string_view kLogName = "uninst.log";
inline constexpr std::string_view kLogMarker = "This file is needed to uninstall ";
// Entries read from one list (files of a component, registry values, ...).
inline constexpr int kMaxListEntries = 20000;

struct LoggedFile {
  std::string path;
  bool selfRegistered = false;  // x<n>
};

struct LoggedExtension {
  std::string extension;  // without the dot
  // The previous association's texts (nothing when the log holds none, or "_%ned": it had none).
  bool hadPrevious = false;
  std::optional<std::string> description, icon, command;
};

struct LoggedComponent {
  int number = 0;
  std::string caption;  // uninst / o<N>, empty when missing
  std::vector<LoggedFile> files;
  std::vector<std::string> directories;
  std::vector<std::string> groupItems;
  std::vector<LoggedExtension> extensions;
};

struct LoggedValue {
  int rootCode = 0;
  std::string key;
  std::string name;
  std::optional<std::string> oldValue;
};

struct UninstallPlan {
  std::string productName;                  // info / name
  std::string installDir;                   // info / dir
  std::string programGroup;                 // info / prggrp
  std::string uninstallItem;                // uninst / prggrp_u
  std::string entryName;                    // uninst / name: the key under ...\Uninstall
  bool componentWise = false;               // uninst / komp
  bool firstLocked = false;                 // uninst / Opt1_locked
  bool removeKeys = false;                  // sysreg / remove
  std::map<int, std::string> texts;         // messages 55 to 70 of the installation's language
  std::vector<LoggedComponent> components;  // the ones to remove, in number order
  std::vector<LoggedValue> registry;
  struct SharedLibrary {
    int number = 0;  // m of SharedDLLs / <m>
    std::string path;
    bool lowered = false;  // SharedDLLs / lowered<m>: an earlier run already lowered its count
  };
  std::vector<SharedLibrary> sharedLibraries;

  // Message n of the log's language, or `fallback` when the log has none.
  std::string text(int n, std::string_view fallback) const;
};

// Nothing, with the reason, when the text is no uninstall log.
std::optional<UninstallPlan> ReadUninstallLog(const platform::IniFile& log, std::string* why = nullptr);
std::optional<UninstallPlan> ParseUninstallLog(std::string_view bytes, std::string* why = nullptr);

}  // namespace uninstall
