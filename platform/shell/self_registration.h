// Self-registration of a library: load it, call its exported "DllRegisterServer" (or, when it is
// removed again, "DllUnregisterServer") and unload it.
// On this host a library is a shared object loaded with dlopen; a Windows (PE) image cannot load
// here and fails like any other library that does not load. Only files that lie inside the root's
// own folder are loaded: not through a drive that leads elsewhere on the host (a medium, Z:).
#pragma once

#include <string_view>

namespace platform {

class FileSystem;

enum class RegisterServerResult {
  Registered,    // the entry point returned 0
  NotLoaded,     // no such file, outside the root, a PE image or no loadable shared object
  NoEntryPoint,  // loaded, but it exports no such entry point
  Failed,        // the entry point returned non-zero or raised an error
};

// Loads the library at the Windows path `library`, calls DllRegisterServer and unloads it.
RegisterServerResult RegisterServer(FileSystem& fs, std::string_view library);
// The same with DllUnregisterServer, which takes back what DllRegisterServer recorded.
RegisterServerResult UnregisterServer(FileSystem& fs, std::string_view library);

}  // namespace platform
