/*
 * Turns the uninstall log's INI sections into an UninstallPlan that the uninstaller acts on. The
 * helpers collect numbered keys such as f<n> or d<n> into maps ordered by n and capped at
 * kMaxListEntries. ReadUninstallLog first requires the marker in [info] i, then reads the switches
 * and the language texts. It then builds components 1 to 9, the registry values and the shared
 * libraries from those lists. ParseUninstallLog does the same from raw text.
 */
#include "tools/uninstall/uninstall_plan.h"

#include <charconv>

#include "platform/ini/ini_file.h"
#include "platform/text/ansi.h"

namespace uninstall {
namespace {

// "f12" with prefix "f" -> 12; nothing for other names.
std::optional<int> numbered(std::string_view key, std::string_view prefix) {
  // The prefix is matched case-insensitively and must be followed by at least one character: "F7"
  // gives 7, while "f" alone is rejected here.
  if (key.size() <= prefix.size() || !platform::equalsIgnoreCase(key.substr(0, prefix.size()), prefix))
    return std::nullopt;
  int n = 0;
  const char* first = key.data() + prefix.size();
  auto [end, ec] = std::from_chars(first, key.data() + key.size(), n);
  // Every character after the prefix must be digits: "f1a" fails the end check. "f-3" parses as -3
  // and is dropped by n < 0, and "f+3" is a parse error.
  if (ec != std::errc() || end != key.data() + key.size() || n < 0) return std::nullopt;
  return n;
}

// The values of the keys prefix<n> of a section, in the order of n.
std::map<int, std::string> list(const platform::IniFile& log, std::string_view section,
                                std::string_view prefix) {
  std::map<int, std::string> out;
  for (const std::string& key : log.keyNames(section)) {
    std::optional<int> n = numbered(key, prefix);
    // Keys past the cap are skipped rather than breaking the loop. Keys that map to the same n
    // (such as "f01" and "f1") keep the first one read, because emplace does not overwrite.
    if (!n || out.size() >= static_cast<std::size_t>(kMaxListEntries)) continue;
    out.emplace(*n, log.readString(section, key, ""));
  }
  return out;
}

std::optional<std::string> previous(const platform::IniFile& log, std::string_view section, std::string key) {
  if (!log.valueExists(section, key)) return std::nullopt;
  std::string v = log.readString(section, key, "");
  // This marker value is read as "no previous text", the same as a missing key.
  if (v == "_%ned") return std::nullopt;
  return v;
}

}  // namespace

std::string UninstallPlan::text(int n, std::string_view fallback) const {
  auto it = texts.find(n);
  return it == texts.end() || it->second.empty() ? std::string(fallback) : it->second;
}

std::optional<UninstallPlan> ReadUninstallLog(const platform::IniFile& log, std::string* why) {
  std::string marker = log.readString("info", "i", "");
  // A starts-with test: the marker must open the value.
  if (marker.rfind(kLogMarker, 0) != 0) {
    if (why) *why = "not an uninstall log (no [info] i=\"" + std::string(kLogMarker) + "...\")";
    return std::nullopt;
  }
  UninstallPlan plan;
  // Without a name key, the product name is the rest of the marker value: i="This file is needed
  // to uninstall Foo" gives "Foo".
  plan.productName = log.readString("info", "name", marker.substr(kLogMarker.size()));
  plan.installDir = log.readString("info", "dir", "");
  plan.programGroup = log.readString("info", "prggrp", "");
  plan.uninstallItem = log.readString("uninst", "prggrp_u", "");
  plan.entryName = log.readString("uninst", "name", "");
  plan.componentWise = log.readBool("uninst", "komp", false);
  plan.firstLocked = log.readBool("uninst", "Opt1_locked", false);
  plan.removeKeys = log.readBool("sysreg", "remove", false);
  for (int n = 55; n <= 70; ++n) {
    std::string key = "_g" + std::to_string(n);
    if (log.valueExists("language", key)) plan.texts[n] = log.readString("language", key, "");
  }

  for (int n = 1; n <= 9; ++n) {
    const std::string num = std::to_string(n);
    LoggedComponent c;
    c.number = n;
    c.caption = log.readString("uninst", "o" + num, "");
    const std::string option = "Option_" + num;
    std::map<int, std::string> flags = list(log, option, "x");
    for (const auto& [k, path] : list(log, option, "f")) {
      if (path.empty()) continue;
      auto flag = flags.find(k);
      // A file counts as self-registered only when x<k> with the same k is exactly "1".
      c.files.push_back({path, flag != flags.end() && flag->second == "1"});
    }
    for (const auto& [k, dir] : list(log, "dirs_" + num, "d"))
      if (!dir.empty()) c.directories.push_back(dir);
    for (const auto& [k, item] : list(log, "prggrp_" + num, "e"))
      if (!item.empty()) c.groupItems.push_back(item);
    const std::string ext = "ext_" + num;
    for (const auto& [k, e] : list(log, ext, "e")) {
      if (e.empty()) continue;
      LoggedExtension x;
      x.extension = e;
      const std::string i = std::to_string(k);
      // This is true when any of the three keys exists, even if it holds the "none" marker. So an
      // extension can have hadPrevious set while all three texts are empty.
      x.hadPrevious =
          log.valueExists(ext, "ob" + i) || log.valueExists(ext, "oc" + i) || log.valueExists(ext, "od" + i);
      x.description = previous(log, ext, "ob" + i);
      x.icon = previous(log, ext, "oc" + i);
      x.command = previous(log, ext, "od" + i);
      c.extensions.push_back(std::move(x));
    }
    bool logged =
        !c.files.empty() || !c.directories.empty() || !c.groupItems.empty() || !c.extensions.empty();
    // A component with nothing logged is dropped whatever its caption says.
    if (!logged) continue;
    // With komp set, a component needs its caption o<N>. The one exception is component 1 when
    // Opt1_locked is set: komp=1, o1 missing and Opt1_locked=1 still keep component 1.
    bool installed = !plan.componentWise || !c.caption.empty() || (n == 1 && plan.firstLocked);
    if (installed) plan.components.push_back(std::move(c));
  }

  std::map<int, std::string> roots = list(log, "sysreg", "k");
  for (const auto& [k, code] : roots) {
    const std::string i = std::to_string(k);
    LoggedValue v;
    int rootCode = 0;
    auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), rootCode);
    // A k<i> that is not entirely an integer drops that whole entry, so its p, b and e keys are
    // never read.
    if (ec != std::errc() || end != code.data() + code.size()) continue;
    v.rootCode = rootCode;
    v.key = log.readString("sysreg", "p" + i, "");
    v.name = log.readString("sysreg", "b" + i, "");
    // Only an existing e<i> gives oldValue, even an empty one. Without it, oldValue stays empty.
    if (log.valueExists("sysreg", "e" + i)) v.oldValue = log.readString("sysreg", "e" + i, "");
    plan.registry.push_back(std::move(v));
  }
  std::map<int, std::string> lowered = list(log, "SharedDLLs", "lowered");
  // The empty prefix accepts only all-digit keys: "3" gives 3, while "lowered3" fails from_chars
  // and stays out of this list.
  for (const auto& [k, path] : list(log, "SharedDLLs", "")) {
    if (path.empty()) continue;
    auto mark = lowered.find(k);
    plan.sharedLibraries.push_back({k, path, mark != lowered.end() && mark->second == "1"});
  }
  return plan;
}

std::optional<UninstallPlan> ParseUninstallLog(std::string_view bytes, std::string* why) {
  return ReadUninstallLog(platform::IniFile::fromText(bytes), why);
}

}  // namespace uninstall
