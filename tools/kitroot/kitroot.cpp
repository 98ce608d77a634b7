/*
 * Command-line front end for system roots. RunCommandLine takes the command as args[0] and hands
 * the whole list to create, show, boot, reg or uninstall. Each of these parses its own arguments,
 * opens or creates the root through platform::System, prints results to out and problems to err,
 * and returns 0 or 1. Argument mistakes are thrown as UsageError, and failures to open, create or
 * save a root as RootError; RunCommandLine turns these into exit 2 and 3. Commands that change the
 * registry save it through save() only after the change succeeded.
 */
#include "tools/kitroot/kitroot.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "platform/registry/reg_export.h"
#include "platform/registry/reg_import.h"
#include "platform/shell/program_starter.h"
#include "platform/system/system.h"
#include "platform/text/ansi.h"
#include "platform/text/printable.h"
#include "platform/text/utf16.h"
#include "tools/kitroot/boot.h"

namespace kitroot {
namespace {

namespace fs = std::filesystem;
using platform::RegistryValue;
using platform::RootKey;

constexpr const char* kUsage =
    "usage: kitroot COMMAND ...\n"
    "Administration of system roots (a folder laid out like a Wine prefix).\n"
    "\n"
    "  kitroot create DIR [--windows 95|nt351|nt4|modern] [--user NAME] [--arch win32|win64]\n"
    "      make a fresh root (a modern 64-bit NT unless told otherwise)\n"
    "  kitroot boot DIR [--timeout SECONDS]\n"
    "      start the root as Windows starts: run the entries of RunServicesOnce, RunServices,\n"
    "      RunOnce and Run (HKLM, each followed on a 64-bit root by its 32-bit view, then RunOnce\n"
    "      and Run of HKCU), removing each once-entry before\n"
    "      it runs; each program is waited for (default 120 seconds)\n"
    "  kitroot show DIR\n"
    "      drives, Windows version and folders, shell folders\n"
    "  kitroot reg query DIR KEY [/v NAME | /ve] [/s]\n"
    "  kitroot reg add DIR KEY [/v NAME | /ve] [/t REG_SZ|REG_EXPAND_SZ|REG_DWORD|REG_BINARY|REG_MULTI_SZ]\n"
    "                          [/d DATA] [/f]\n"
    "  kitroot reg delete DIR KEY [/v NAME | /ve] [/f]\n"
    "  kitroot reg export DIR KEY FILE\n"
    "  kitroot reg import DIR FILE\n"
    "      the root's registry; KEY begins with its root (HKLM, HKCU, HKCR, HKU, HKCC or the long\n"
    "      names); REG_DWORD data is decimal or 0x hexadecimal, REG_BINARY hexadecimal digits,\n"
    "      REG_MULTI_SZ strings separated by \\0; without /v, add makes the key and delete removes it;\n"
    "      /reg:32 (with any operation) works in the view of a 32-bit program, which on a 64-bit root\n"
    "      finds HKLM\\Software under Wow6432Node but for the keys both views share\n"
    "  kitroot uninstall DIR PRODUCT [ARGUMENT...] [--timeout SECONDS]\n"
    "      run the UninstallString registered for PRODUCT (in the 32-bit view, else the 64-bit\n"
    "      one; with the arguments appended, for example /silent) and wait for it\n"
    "\n"
    "Exit status: 0 done, 1 the operation failed (not found, a program that did not start or\n"
    "failed), 2 bad arguments, 3 the root or its registry could not be opened, created or saved;\n"
    "uninstall returns the uninstaller's own exit status.\n";

// A plain struct rather than a std::exception, so only RunCommandLine's own catch clauses turn it
// into an exit status.
struct UsageError {
  std::string message;
};
struct RootError {
  std::string message;
};

std::string printable(std::string_view ansi) {
  return platform::EscapeControlCharacters(platform::ansiToUtf8(ansi));
}

// Any std::exception from open becomes a RootError, and so exit 3. The default is the machine's
// own view.
std::unique_ptr<platform::System> openRoot(const std::string& dir,
                                           platform::ProgramBits bits = platform::ProgramBits::Native) {
  try {
    return platform::System::open(dir, bits);
  } catch (const std::exception& e) {
    throw RootError{e.what()};
  }
}

// Only std::system_error is converted; other exceptions from save pass through.
void save(platform::Registry& reg) {
  try {
    reg.save();
  } catch (const std::system_error& e) {
    throw RootError{std::string("the registry could not be saved: ") + e.what()};
  }
}

// The whole text must be a number from 1 to 86400: "30s" fails the end check, and "0" or "-5" fail
// the range. The callers multiply by 1000, and the largest result, 86,400,000 ms, still fits in an
// int.
int parseTimeout(const std::string& text) {
  int seconds = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (ec != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > 86400)
    throw UsageError{"--timeout needs a number of seconds from 1 to 86400"};
  return seconds;
}

// ---- create, show, boot ----------------------------------------------------------------------

int create(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() < 2) throw UsageError{"create needs a folder"};
  platform::RootTemplate tpl = platform::RootTemplate::modernNt();
  std::string user;
  std::optional<platform::HiveArch> arch;
  for (std::size_t i = 2; i < args.size(); ++i) {
    // An option with no value after it falls to the unknown-argument branch.
    if (args[i] == "--windows" && i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (v == "95")
        tpl = platform::RootTemplate::windows95();
      else if (v == "nt351")
        tpl = platform::RootTemplate::nt351();
      else if (v == "nt4")
        tpl = platform::RootTemplate::nt4();
      else if (v == "modern")
        tpl = platform::RootTemplate::modernNt();
      else
        throw UsageError{"unknown Windows version \"" + v + "\" (95, nt351, nt4 or modern)"};
    } else if (args[i] == "--user" && i + 1 < args.size()) {
      user = args[++i];
    } else if (args[i] == "--arch" && i + 1 < args.size()) {
      // The architecture name is parsed by building the line "#arch=win32" or "#arch=win64" for
      // hiveArchOfLine; any other name gives no value.
      arch = platform::hiveArchOfLine("#arch=" + args[++i]);
      if (!arch) throw UsageError{"unknown architecture \"" + args[i] + "\" (win32 or win64)"};
    } else {
      throw UsageError{"unknown argument \"" + args[i] + "\""};
    }
  }
  // Applied after the loop because --windows replaces the whole template. This way "--user NAME
  // --windows nt4" keeps NAME.
  if (!user.empty()) tpl.userName = user;
  if (arch) tpl.arch = *arch;
  try {
    platform::System::create(args[1], tpl);
  } catch (const std::exception& e) {
    throw RootError{e.what()};
  }
  out << "created " << platform::EscapeControlCharacters(args[1]) << "\n";
  return 0;
}

int show(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() != 2) throw UsageError{"show needs exactly one folder"};
  auto system = openRoot(args[1]);
  platform::SystemRoot& root = system->root();
  const platform::WindowsVersion& v = root.version();
  out << "root: " << platform::EscapeControlCharacters(root.hostDir().string()) << "\n";
  out << "Windows: " << (v.isNt() ? "NT" : "9x") << " " << v.major << "." << v.minor << " build " << v.build
      << "\n";
  out << "architecture: " << (root.is64Bit() ? "win64" : "win32") << "\n";
  out << "user: " << printable(root.userName()) << "\n";
  out << "Windows folder: " << printable(root.windowsDir()) << "\n";
  out << "system folder: " << printable(root.systemDir()) << "\n";
  out << "drives:\n";
  for (char letter : system->fs().drives()) {
    std::error_code ec;
    // The link name uses the lower-case letter, so drive C is read from "c:". If the link cannot
    // be read, its own path is printed instead of a target.
    fs::path link = root.dosDevicesDir() / (std::string(1, platform::lowerAnsi(letter)) + ":");
    fs::path target = fs::read_symlink(link, ec);
    out << "  " << letter << ": -> "
        << platform::EscapeControlCharacters(ec ? link.string() : target.string()) << "\n";
  }
  // As programs find them: the registry's "User Shell Folders", else "Shell Folders".
  const std::pair<const char*, std::vector<platform::ShellFolder>> lists[] = {
      {"user", root.userShellFolders()}, {"common", root.commonShellFolders()}};
  for (const auto& [label, folders] : lists) {
    out << label << " shell folders:\n";
    for (const platform::ShellFolder& f : folders)
      out << "  " << printable(f.name) << " = " << printable(f.path) << "\n";
  }
  return 0;
}

int boot(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 2) throw UsageError{"boot needs a folder"};
  int timeout = 120;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--timeout" && i + 1 < args.size())
      timeout = parseTimeout(args[++i]);
    else
      throw UsageError{"unknown argument \"" + args[i] + "\""};
  }
  // A missing or unreadable root throws RootError here, before anything is started.
  auto system = openRoot(args[1]);
  out.flush();  // the started programs write to the same output
  // The limit is given in seconds and BootRoot takes milliseconds.
  BootReport report = BootRoot(*system, timeout * 1000);
  for (const BootEntry& e : report.entries) {
    out << printable(e.key) << " " << printable(e.name.empty() ? "(Default)" : e.name) << ": "
        << printable(e.command) << ": ";
    if (!e.started)
      out << "not started\n";
    else if (!e.finished)
      out << "still running after " << timeout << " seconds\n";
    else
      out << "exit " << e.exitCode << "\n";
  }
  if (report.entries.empty()) out << "nothing to start\n";
  if (!report.registrySaved) {
    err << "kitroot: the registry could not be saved; the start stopped\n";
    return 3;
  }
  // Exit 1 if any entry did not start, did not finish or exited with a code other than 0.
  return report.ok() ? 0 : 1;
}

// ---- reg ---------------------------------------------------------------------------------------

struct KeyName {
  RootKey root;
  std::string path;  // without leading or trailing backslash
};

// Splits at the first backslash and trims trailing backslashes. For example, "HKLM\\Software\\X\\"
// gives the path "Software\\X", and a bare "HKLM" gives an empty path meaning the root itself. The
// error message quotes the text as typed, not its ANSI form.
KeyName parseKey(const std::string& text) {
  std::string ansi = platform::utf8ToAnsi(text);
  std::size_t slash = ansi.find('\\');
  std::optional<RootKey> root = platform::rootFromName(ansi.substr(0, slash));
  if (!root) throw UsageError{"unknown registry root in \"" + text + "\""};
  std::string path = slash == std::string::npos ? "" : ansi.substr(slash + 1);
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return {*root, path};
}

struct RegOptions {
  std::optional<std::string> value;  // /v NAME or /ve ("")
  std::string type = "REG_SZ";
  std::optional<std::string> data;
  bool recursive = false;
};

// Option names match in any case, and /f is accepted and ignored. A later /v or /ve replaces an
// earlier one. The /t name is upper-cased, so "reg_dword" is accepted.
RegOptions parseRegOptions(const std::vector<std::string>& args, std::size_t from) {
  RegOptions o;
  for (std::size_t i = from; i < args.size(); ++i) {
    std::string a = platform::toLowerAnsi(args[i]);
    if (a == "/v" && i + 1 < args.size())
      o.value = platform::utf8ToAnsi(args[++i]);
    else if (a == "/ve")
      o.value = "";
    else if (a == "/t" && i + 1 < args.size())
      o.type = platform::toUpperAnsi(args[++i]);
    else if (a == "/d" && i + 1 < args.size())
      o.data = platform::utf8ToAnsi(args[++i]);
    else if (a == "/s")
      o.recursive = true;
    else if (a != "/f")
      throw UsageError{"unknown argument \"" + args[i] + "\""};
  }
  return o;
}

// A type number not in the switch is printed as REG_TYPE_ followed by the number.
std::string typeName(std::uint32_t type) {
  switch (type) {
    case platform::regtype::Sz:
      return "REG_SZ";
    case platform::regtype::ExpandSz:
      return "REG_EXPAND_SZ";
    case platform::regtype::Binary:
      return "REG_BINARY";
    case platform::regtype::Dword:
      return "REG_DWORD";
    case platform::regtype::MultiSz:
      return "REG_MULTI_SZ";
    case platform::regtype::Qword:
      return "REG_QWORD";
    case platform::regtype::None:
      return "REG_NONE";
  }
  return "REG_TYPE_" + std::to_string(type);
}

// Tries the string, DWORD and multi-string readings in that order and falls back to hexadecimal
// bytes. A DWORD of 255 prints as "0xff". Multi-strings are joined with a literal \0, the same
// form add accepts.
std::string dataText(const RegistryValue& v) {
  if (auto s = v.asString()) return printable(*s);
  if (auto d = v.asDword()) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", *d);
    return buf;
  }
  if (auto m = v.asMultiString()) {
    std::string out;
    for (std::size_t i = 0; i < m->size(); ++i) out += (i ? "\\0" : "") + printable((*m)[i]);
    return out;
  }
  std::string out;
  // Two hex digits plus the terminating NUL fit in four chars.
  char buf[4];
  for (unsigned char c : v.data) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    out += buf;
  }
  return out;
}

// With /s every subkey is printed in full, depth first. Without it only the subkey names are
// listed, after the key's own values.
void printKey(const platform::Registry& reg, RootKey root, const std::string& path, const RegOptions& o,
              std::ostream& out) {
  out << platform::rootName(root) << (path.empty() ? "" : "\\") << printable(path) << "\n";
  for (const std::string& name : reg.valueNames(root, path)) {
    if (auto v = reg.readValue(root, path, name))
      out << "    " << (name.empty() ? "(Default)" : printable(name)) << "    " << typeName(v->type) << "    "
          << dataText(*v) << "\n";
  }
  out << "\n";
  for (const std::string& sub : reg.subkeyNames(root, path)) {
    std::string child = path.empty() ? sub : path + "\\" + sub;
    if (o.recursive)
      printKey(reg, root, child, o, out);
    else
      out << platform::rootName(root) << "\\" << printable(child) << "\n";
  }
}

RegistryValue parseData(const RegOptions& o) {
  const std::string data = o.data.value_or("");
  if (o.type == "REG_SZ") return RegistryValue::fromString(data);
  if (o.type == "REG_EXPAND_SZ") return RegistryValue::fromString(data, platform::regtype::ExpandSz);
  if (o.type == "REG_DWORD") {
    std::uint32_t n = 0;
    // The 0x prefix is recognised only when digits follow it, so "0x" alone is read as decimal and
    // fails at the x. "0x1F" gives 31. A value above 4294967295 fails with result_out_of_range.
    bool hex = data.size() > 2 && data[0] == '0' && (data[1] == 'x' || data[1] == 'X');
    const char* first = data.data() + (hex ? 2 : 0);
    auto [end, ec] = std::from_chars(first, data.data() + data.size(), n, hex ? 16 : 10);
    if (data.empty() || ec != std::errc() || end != data.data() + data.size())
      throw UsageError{"REG_DWORD data must be a number from 0 to 4294967295"};
    return RegistryValue::fromDword(n);
  }
  if (o.type == "REG_BINARY") {
    std::string bytes;
    // An odd number of digits is rejected before parsing. "0aff" gives the two bytes 0x0A and
    // 0xFF.
    if (data.size() % 2) throw UsageError{"REG_BINARY data must be pairs of hexadecimal digits"};
    for (std::size_t i = 0; i < data.size(); i += 2) {
      unsigned b = 0;
      auto [end, ec] = std::from_chars(data.data() + i, data.data() + i + 2, b, 16);
      if (ec != std::errc() || end != data.data() + i + 2)
        throw UsageError{"REG_BINARY data must be pairs of hexadecimal digits"};
      bytes += static_cast<char>(b);
    }
    return RegistryValue::fromBinary(bytes);
  }
  if (o.type == "REG_MULTI_SZ") {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
      // Splits on the two characters backslash and 0, not on a NUL byte. "a\\0b" gives {"a", "b"},
      // empty data gives one empty string, and a trailing separator adds an empty last part.
      std::size_t sep = data.find("\\0", start);
      parts.push_back(data.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
      if (sep == std::string::npos) break;
      start = sep + 2;
    }
    return RegistryValue::fromMultiString(parts);
  }
  throw UsageError{"unknown value type \"" + o.type + "\""};
}

int reg(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  // "/reg:32" anywhere: the view of a 32-bit program; "/reg:64" (the default) the machine's own.
  auto bits = platform::ProgramBits::Native;
  // Every /reg: switch is removed from the list before the positional checks, wherever it stands,
  // and the last one given decides the view.
  std::erase_if(args, [&](const std::string& a) {
    const std::string lower = platform::toLowerAnsi(a);
    if (lower == "/reg:32") bits = platform::ProgramBits::Bits32;
    if (lower == "/reg:64") bits = platform::ProgramBits::Native;
    return lower == "/reg:32" || lower == "/reg:64";
  });
  if (args.size() < 3) throw UsageError{"reg needs an operation and a folder"};
  const std::string& op = args[1];
  auto system = openRoot(args[2], bits);
  platform::Registry& registry = system->registry();

  // Errors reported by the import are printed, and whatever was imported is saved anyway. Exit 1
  // then tells that something went wrong.
  if (op == "import") {
    if (args.size() != 4) throw UsageError{"reg import needs a folder and a file"};
    platform::RegImportResult result = platform::importRegFile(registry, args[3]);
    if (!result.recognised) {
      err << "kitroot: " << platform::EscapeControlCharacters(args[3])
          << " is no registry file or cannot be read\n";
      return 1;
    }
    for (const std::string& e : result.errors) err << "kitroot: " << printable(e) << "\n";
    save(registry);
    out << result.keysOpened << " key(s), " << result.valuesWritten << " value(s), " << result.deletions
        << " deletion(s) imported\n";
    return result.errors.empty() ? 0 : 1;
  }

  // Every operation except import takes the key as the fourth argument.
  if (args.size() < 4) throw UsageError{"reg " + op + " needs a key"};
  KeyName key = parseKey(args[3]);
  if (op == "export") {
    if (args.size() != 5) throw UsageError{"reg export needs a key and a file"};
    std::optional<std::string> bytes = platform::exportRegKey(registry, key.root, key.path);
    if (!bytes) {
      err << "kitroot: no such key: " << platform::EscapeControlCharacters(args[3]) << "\n";
      return 1;
    }
    // Closing before testing the stream catches failures of the final flush as well as of the
    // write.
    std::ofstream file(args[4], std::ios::binary | std::ios::trunc);
    file << *bytes;
    file.close();
    if (!file) {
      err << "kitroot: cannot write " << platform::EscapeControlCharacters(args[4]) << "\n";
      return 1;
    }
    return 0;
  }

  // Options start after the key, at args[4].
  RegOptions o = parseRegOptions(args, 4);
  if (op == "query") {
    // A query of a bare root skips the existence check.
    if (!key.path.empty() && !registry.keyExists(key.root, key.path)) {
      err << "kitroot: no such key: " << platform::EscapeControlCharacters(args[3]) << "\n";
      return 1;
    }
    if (o.value) {
      std::optional<RegistryValue> v = registry.readValue(key.root, key.path, *o.value);
      if (!v) {
        err << "kitroot: no such value: " << printable(o.value->empty() ? "(Default)" : *o.value) << "\n";
        return 1;
      }
      // Prints the name as the key lists it when it matches the typed one ignoring case, so "/v
      // path" may print as "Path".
      std::string stored = *o.value;  // the value's own spelling
      for (const std::string& name : registry.valueNames(key.root, key.path)) {
        if (platform::equalsIgnoreCase(name, *o.value)) stored = name;
      }
      out << platform::rootName(key.root) << "\\" << printable(key.path) << "\n    "
          << (stored.empty() ? "(Default)" : printable(stored)) << "    " << typeName(v->type) << "    "
          << dataText(*v) << "\n";
      return 0;
    }
    printKey(registry, key.root, key.path, o, out);
    return 0;
  }
  if (op == "add") {
    if (key.path.empty()) throw UsageError{"reg add needs a key below the root"};
    // With /v, parseData may throw a UsageError before anything is written. Without /v, /t and /d
    // are ignored and only the key is made.
    bool ok = o.value ? registry.writeValue(key.root, key.path, *o.value, parseData(o))
                      : registry.createKey(key.root, key.path);
    if (!ok) {
      err << "kitroot: cannot write to " << platform::EscapeControlCharacters(args[3]) << "\n";
      return 1;
    }
    // The registry is saved only after the change succeeded, so a failed add leaves the file on
    // disk untouched.
    save(registry);
    return 0;
  }
  if (op == "delete") {
    if (key.path.empty()) throw UsageError{"reg delete needs a key below the root"};
    bool ok =
        o.value ? registry.deleteValue(key.root, key.path, *o.value) : registry.deleteKey(key.root, key.path);
    if (!ok) {
      err << "kitroot: no such " << (o.value ? "value" : "key") << ": "
          << platform::EscapeControlCharacters(args[3]) << "\n";
      return 1;
    }
    save(registry);
    return 0;
  }
  throw UsageError{"unknown reg operation \"" + op + "\" (query, add, delete, export or import)"};
}

// ---- uninstall ---------------------------------------------------------------------------------

int uninstall(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 3) throw UsageError{"uninstall needs a folder and a product"};
  int timeout = 120;
  std::string extra;
  // Every argument after the product except --timeout and its number is appended, each with a
  // leading space.
  for (std::size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--timeout" && i + 1 < args.size()) {
      timeout = parseTimeout(args[++i]);
    } else {
      extra += " " + platform::utf8ToAnsi(args[i]);
    }
  }
  // The kit's uninstallers are 32-bit programs; a product may be registered in either view.
  auto system = openRoot(args[1], platform::ProgramBits::Bits32);
  const std::string product = platform::utf8ToAnsi(args[2]);
  // A backslash would let the name reach a key below or beside Uninstall.
  if (product.empty() || product.find('\\') != std::string::npos)
    throw UsageError{"a product name is one registry key name"};
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;
  std::optional<std::string> command =
      system->registry().readString(RootKey::LocalMachine, key, "UninstallString");
  // Only a missing value sends the lookup to the machine's own view. An empty string found in the
  // 32-bit view ends in the no-entry error below.
  if (!command)
    command = openRoot(args[1])->registry().readString(RootKey::LocalMachine, key, "UninstallString");
  if (!command || command->empty()) {
    err << "kitroot: no uninstall entry for " << printable(product) << "\n";
    return 1;
  }
  out << "running " << printable(*command + extra) << "\n";
  // Flushed because the started uninstaller writes to the same output.
  out.flush();
  platform::ProgramStarter starter(system->fs(), system->registry());
  // A start handled by the built-in importer, not a host process, counts as not started here.
  if (!starter.start(*command + extra) ||
      starter.history().back().kind != platform::StartedProgram::Kind::HostProcess) {
    err << "kitroot: the uninstaller could not be started: " << printable(*command) << "\n";
    return 1;
  }
  std::optional<int> code = starter.wait(starter.history().back().pid, timeout * 1000);
  if (!code) {
    err << "kitroot: the uninstaller is still running after " << timeout << " seconds\n";
    return 1;
  }
  return *code;
}

}  // namespace

// args holds the command and its arguments, without the program name. Exceptions other than
// UsageError and RootError are not caught here.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError{"no command"};
    const std::string& cmd = args[0];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
      out << kUsage;
      return 0;
    }
    if (cmd == "create") return create(args, out);
    if (cmd == "show") return show(args, out);
    if (cmd == "boot") return boot(args, out, err);
    if (cmd == "reg") return reg(args, out, err);
    if (cmd == "uninstall") return uninstall(args, out, err);
    throw UsageError{"unknown command \"" + cmd + "\""};
  } catch (const UsageError& e) {
    err << "kitroot: " << platform::EscapeControlCharacters(e.message) << "\n(see kitroot --help)\n";
    return 2;
  } catch (const RootError& e) {
    err << "kitroot: " << platform::EscapeControlCharacters(e.message) << "\n";
    return 3;
  }
}

}  // namespace kitroot
