/*
 * Carries out the script's system changes other than file copies: registry values, shared-library
 * counts, self-registration, fonts, extension associations, appended text lines, INI entries and
 * the sysreg section. Each stage reads its script section through the SetupContext, expands macros
 * where the values may hold them, and writes through the context's registry, file system or font
 * table. When context.state.uninstallEnabled is set, the stages also write to the UninstallLog
 * what they changed, and in some cases the values they replaced. Every per-entry loop stops at
 * kMaxEntries. AppendTextLines and WriteIniEntries throw std::system_error through Fail, while
 * WriteRegistryValue only reports through StageUi.
 */
#include "setup/engine/system_records.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "platform/ini/ini_file.h"
#include "platform/shell/font_table.h"
#include "platform/shell/self_registration.h"
#include "setup/script/macros.h"
#include "setup/script/registry_string.h"
#include "setup/script/script_message.h"

namespace setup {

namespace {

// Bounds of the script's totals: a script cannot make a stage walk further than this.
constexpr std::int32_t kMaxEntries = 65535;
// AppendTextLines reads sections dos1 through dos9 and no others.
constexpr int kTextFileSections = 9;
// WriteRegistryEntries passes this to WaitSeconds before its loop; a context that skips fixed
// waits only pumps once.
constexpr int kRegistryWaitSeconds = 2;

// What the registry stage reads for "no such value" and for "no entry".
constexpr std::string_view kNoValue = "%vtu%";
// Default for a sysreg kN value: an entry whose kN is absent reads as this and is skipped.
constexpr std::int32_t kNoRoot = -100;

// The association stage's markers for a missing extension key and a missing previous value.
constexpr std::string_view kNotThere = "_nichda";
// The default when a previous type's keys are read, so the log holds this marker wherever the old
// association had no value.
constexpr std::string_view kNoPrevious = "_%ned";

// Uses std::system_error with io_error, the exception the header documents for files that cannot
// be written.
[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(std::make_error_code(std::errc::io_error), what);
}

// Builds per-entry value names; for example, Key("e", 12) gives "e12".
std::string Key(std::string_view prefix, std::int32_t i) {
  return std::string(prefix) + std::to_string(i);
}

}  // namespace

// Accepts 2 to 9 characters: a '$' followed by 1 to 8 hex digits in either case. At most 8 digits
// keep the shifts within 32 bits, so "$FFFFFFFF" gives 4294967295.
std::uint32_t ParseRegistryInteger(std::string_view text) {
  auto bad = [&]() {
    return std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
  };
  if (text.size() < 2 || text.size() > 9 || text[0] != '$') throw bad();
  std::uint32_t value = 0;
  for (char c : text.substr(1)) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      throw bad();
    // Each digit shifts the value one nibble left; "$1F" goes 0, then 1, then 0x1F (31).
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

void WriteRegistryValue(SetupContext& context, const StageUi& ui, int rootCode, std::string_view keyPath,
                        std::string_view valueName, std::string_view data) {
  const std::optional<platform::RootKey> root = platform::rootFromCode(rootCode);
  platform::Registry& reg = context.registry();
  bool written = false;
  // Only data starting with '$' is numeric. A bad number throws before anything is written, and
  // empty data is stored as an empty string.
  if (!data.empty() && data[0] == '$') {
    const std::uint32_t number = ParseRegistryInteger(data);
    // With no root, the write is not tried and written stays false, so an unknown code is reported
    // like a failed write.
    written = root && reg.writeDword(*root, keyPath, valueName, number);
  } else {
    written = root && reg.writeString(*root, keyPath, valueName, data);
  }
  if (!written)
    ui.tell("Cannot create entry \"" + std::string(valueName) + "\" in key \"" + std::string(keyPath) + "\"");
}

// If the key cannot be created, the function returns without counting or logging anything.
void RaiseSharedCount(SetupContext& context, UninstallLog& log, std::string_view path) {
  platform::Registry& reg = context.registry();
  constexpr platform::RootKey root = platform::RootKey::LocalMachine;
  if (!reg.createKey(root, kSharedDllsKey)) return;
  // A missing value counts as 0, so the first call stores 1 and each later call adds one.
  const std::uint32_t count = reg.readDword(root, kSharedDllsKey, path).value_or(0);
  reg.writeDword(root, kSharedDllsKey, path, count + 1);
  // The count is raised either way; the path goes into the log only when uninstall logging is on.
  if (context.state.uninstallEnabled) log.recordSharedDll(path);
}

// Only the Registered result counts as success; any other result shows the box, with a CR between
// the message and the path.
bool RegisterSelf(SetupContext& context, const StageUi& ui, std::string_view path) {
  if (platform::RegisterServer(context.fs(), path) == platform::RegisterServerResult::Registered) return true;
  ui.tell("DllRegisterServer: Unable to register server\r" + std::string(path));
  return false;
}

// With no font table in the context the font is skipped; otherwise the font is added and the
// change is broadcast.
void RegisterFont(SetupContext& context, std::string_view path) {
  platform::FontTable* fonts = context.fonts();
  if (!fonts) return;
  fonts->addFontResource(context.fs(), path);
  fonts->broadcastFontChange();
}

// For each selected component N whose ext_N total is at least 1, entry i points ".eI" at the type
// "eIautofile", then sets the type's name (nI), its icon (expanded iI, a comma, xI) and its open
// command (expanded fI, a space, cI). For example, e1=dap writes ".dap" = "dapautofile".
void AssociateExtensions(SetupContext& context, UninstallLog& log) {
  const SetupState& s = context.state;
  platform::Registry& reg = context.registry();
  constexpr platform::RootKey classes = platform::RootKey::ClassesRoot;
  // The root code passed to ReadRegistryString for the reads; the writes below use
  // platform::RootKey::ClassesRoot directly.
  constexpr int kClassesCode = 2;
  // Reads a key's unnamed default value, or def when it is absent.
  auto defaultValue = [&](const std::string& key, std::string_view def) {
    return ReadRegistryString(context, kClassesCode, key, "", def);
  };
  for (int n = 1; n <= kOptionCount; ++n) {
    // s.selected is zero-based, so component N sits at index N - 1.
    if (!s.selected[n - 1]) continue;
    const std::string section = "ext_" + std::to_string(n);
    const std::int32_t total = context.scriptInteger(section, "total", 0);
    if (total < 1) continue;
    const bool logging = s.uninstallEnabled;
    if (logging) log.writeInteger(section, "total", total);
    // The logged total is the script's own, but the loop stops at kMaxEntries.
    for (std::int32_t i = 1; i <= std::min(total, kMaxEntries); ++i) {
      // A missing eI reads as "_", so the entry still writes the key "._" and the type
      // "_autofile".
      const std::string ext = context.scriptString(section, Key("e", i), "_");
      const std::string type = ext + "autofile";
      if (logging) {
        log.writeString(section, Key("e", i), ext);
        // The old type's three values (ob, oc, od) are logged only when the extension already had
        // a default value and this type's open command is not already that value followed by "
        // %1". All of these reads run before the writes below change the extension's key.
        const std::string previous = defaultValue("." + ext, kNotThere);
        if (previous != kNotThere && defaultValue(type + "\\shell\\open\\command", "") != previous + " %1") {
          log.writeString(section, Key("ob", i), defaultValue(previous, kNoPrevious));
          log.writeString(section, Key("oc", i), defaultValue(previous + "\\DefaultIcon", kNoPrevious));
          log.writeString(section, Key("od", i),
                          defaultValue(previous + "\\shell\\open\\command", kNoPrevious));
        }
      }
      // Only iI and fI pass through ExpandMacros; xI and cI are appended as written.
      const std::string icon = ExpandMacros(context, context.scriptString(section, Key("i", i))) + "," +
                               context.scriptString(section, Key("x", i));
      const std::string command = ExpandMacros(context, context.scriptString(section, Key("f", i))) + " " +
                                  context.scriptString(section, Key("c", i));
      // The write results are not checked, and these writes happen whether or not logging is on.
      reg.writeString(classes, "." + ext, "", type);
      reg.writeString(classes, type, "", context.scriptString(section, Key("n", i)));
      reg.writeString(classes, type + "\\DefaultIcon", "", icon);
      reg.writeString(classes, type + "\\shell\\open\\command", "", command);
    }
  }
}

// Runs through dos1 to dos9 whatever the selection. A section is skipped when its file name
// expands empty, names no existing file, or has a total below 1.
void AppendTextLines(SetupContext& context) {
  platform::FileSystem& fs = context.fs();
  for (int k = 1; k <= kTextFileSections; ++k) {
    const std::string section = "dos" + std::to_string(k);
    const std::string file = ExpandMacros(context, context.scriptString(section, "file"));
    const std::int32_t total = std::min(context.scriptInteger(section, "total", 0), kMaxEntries);
    if (file.empty() || !fs.isFile(file) || total < 1) continue;
    // OpenExisting after the isFile check means no file is created, and seeking to size() places
    // the new text after the old content.
    platform::File out =
        fs.open(file, platform::Access::Write, platform::Share::Read, platform::Disposition::OpenExisting);
    if (!out || !out.seek(out.size())) Fail("Unable to open " + file);
    // All lines are built first and written in one call, each ending in CR LF; total=2 with lines
    // a and b appends "a\r\nb\r\n".
    std::string text;
    for (std::int32_t i = 1; i <= total; ++i)
      text += ExpandMacros(context, context.scriptString(section, std::to_string(i))) + "\r\n";
    // A short write and a failed close both throw.
    if (out.write(text.data(), text.size()) != text.size() || !out.close()) Fail("Unable to write " + file);
  }
}

// ini_0 holds both the count inis and the flag not32. Since not32 defaults to true, the stage does
// nothing unless not32 is present and false.
void WriteIniEntries(SetupContext& context) {
  const std::int32_t inis = std::min(context.scriptInteger("ini_0", "inis", 0), kMaxEntries);
  if (inis < 1 || context.scriptBool("ini_0", "not32", true)) return;
  platform::FileSystem& fs = context.fs();
  // Sections run from ini_0 to ini_<inis - 1>, so ini_0 is also the first file's own section.
  for (std::int32_t m = 0; m < inis; ++m) {
    const std::string section = "ini_" + std::to_string(m);
    const std::string file = ExpandMacros(context, context.scriptString(section, "n"));
    if (file.empty()) continue;
    // The folder is everything before the last backslash; slash > 0 skips a name with no backslash
    // or with only a leading one.
    const std::size_t slash = file.find_last_of('\\');
    if (slash != std::string::npos && slash > 0) {
      const std::string folder = file.substr(0, slash);
      if (!fs.isDirectory(folder) && !fs.forceDirectories(folder))
        Fail("Unable to create directory " + folder);
    }
    const std::string backup = ExpandMacros(context, context.scriptString(section, "bkp"));
    // The backup is made before the file is changed, and its result is not checked.
    if (!backup.empty()) fs.copyFile(file, backup, false);

    // IniFile works on host paths, so a name that maps to no host path fails the stage.
    const std::optional<std::filesystem::path> host = fs.toHost(file);
    if (!host) Fail("Unable to open " + file);
    platform::IniFile ini(*host);
    // total defaults to 1 here rather than 0, so a section without a total still writes entry 1.
    const std::int32_t total = std::min(context.scriptInteger(section, "total", 1), kMaxEntries);
    for (std::int32_t j = 1; j <= total; ++j) {
      // Using kNoValue as the default tells a missing sJ apart from an empty one; only a missing
      // sJ is skipped.
      const std::string name = context.scriptString(section, Key("s", j), kNoValue);
      if (name == kNoValue) continue;
      ini.writeString(name, context.scriptString(section, Key("k", j)),
                      ExpandMacros(context, context.scriptString(section, Key("v", j))));
    }
    ini.close();
  }
}

// total defaults to 1 and is logged uncapped, while the loop stops at kMaxEntries.
void WriteRegistryEntries(SetupContext& context, UninstallLog& log, const StageUi& ui) {
  const std::int32_t total = context.scriptInteger("sysreg", "total", 1);
  const bool logging = context.state.uninstallEnabled;
  if (logging) {
    log.writeBool("sysreg", "remove", context.scriptBool("sysreg", "remove", false));
    log.writeInteger("sysreg", "total", total);
  }
  // Script message 62 goes on the upper label and the bar starts at 0. The fixed wait follows,
  // then pumps before and after bringing the window forward; each pump can throw to leave the run
  // once Exit is confirmed.
  ui.upperLabel(ScriptMessage(context, 62));
  ui.upperBar(0);
  WaitSeconds(context, ui.app, kRegistryWaitSeconds);
  ui.pump();
  if (ui.toForeground) ui.toForeground();
  ui.pump();

  for (std::int32_t i = 1; i <= std::min(total, kMaxEntries); ++i) {
    // The bar shows i / total as a rounded percent; total=3 gives 33, 67 and 100.
    ui.upperBar(static_cast<int>(std::nearbyint(static_cast<double>(i) / total * 100)));
    const std::int32_t root = context.scriptInteger("sysreg", Key("k", i), kNoRoot);
    if (root == kNoRoot) continue;
    const std::string keyPath = context.scriptString("sysreg", Key("p", i));
    const std::string name = ExpandMacros(context, context.scriptString("sysreg", Key("b", i)));
    const std::string data = ExpandMacros(context, context.scriptString("sysreg", Key("e", i)));
    // The old value is read before the write so that the log can hold what the entry replaced;
    // when there was none, eI is left out of the log.
    const std::string old = ReadRegistryString(context, root, keyPath, name, kNoValue);
    WriteRegistryValue(context, ui, root, keyPath, name, data);
    // With logging on, kI, pI and bI are logged even when WriteRegistryValue reported a failure.
    if (!logging) continue;
    log.writeInteger("sysreg", Key("k", i), root);
    log.writeString("sysreg", Key("p", i), keyPath);
    log.writeString("sysreg", Key("b", i), name);
    if (old != kNoValue) log.writeString("sysreg", Key("e", i), old);
  }
}

}  // namespace setup
