// Whether a wineserver is serving a Wine prefix. While one runs it holds the prefix's registry in
// memory and writes it back over the hives when it ends, so a change saved to the files meanwhile
// is lost. The server keeps a "lock" file in its server folder, locked (fcntl) for as long as it
// runs; the folder is named after the prefix's device and inode ("server-<dev>-<ino>", hex) and
// lies in one of:
//   $TMPDIR/<name>   where PREFIX/wineserver holds <name> (Debian's Wine: "wine-XXXXXX")
//   /tmp/<name>      the same without TMPDIR
//   /tmp/.wine-<uid> Wine as built from its sources
// and a server started with another TMPDIR is found as the wineserver process of this user
// whose working folder is the prefix's server folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

// The folder name a prefix's "wineserver" file holds: one plain name (a trailing newline is
// dropped); nothing for anything else (empty, too long, a path, "." or "..", control characters).
std::optional<std::string> wineServerDirName(std::string_view fileText);

// The server folders a wineserver serving `prefix` would use; empty when the prefix cannot be read.
std::vector<std::filesystem::path> wineServerDirs(const std::filesystem::path& prefix);

// The working folders of the wineserver processes listed under `procRoot` (normally /proc).
// A process that ends while it is looked at, or whose entries cannot be read, is passed over.
std::vector<std::filesystem::path> wineServerProcessFolders(const std::filesystem::path& procRoot);

// The server folder of a running wineserver serving `prefix`, or nothing when none runs.
std::optional<std::filesystem::path> runningWineServer(const std::filesystem::path& prefix);

// Waits up to `patience` for the wineserver serving `prefix` to end (polling); true when none
// runs (any more).
bool waitForWineServerEnd(const std::filesystem::path& prefix, std::chrono::milliseconds patience);

// How long a program waits for a wineserver to end before it refuses (the server lingers 3 s
// after its last client).
inline constexpr std::chrono::milliseconds kWineServerPatience{10000};

// Waits as above and throws std::system_error (errc::device_or_resource_busy) when the server
// still runs: the message names the prefix and how to end the server. A program that writes the
// registry calls it before it changes anything, and every save calls it again.
void requireNoWineServer(const std::filesystem::path& prefix,
                         std::chrono::milliseconds patience = kWineServerPatience);

}  // namespace platform
