#include "platform/shell/self_registration.h"

#include <dlfcn.h>

#include <cstdint>
#include <fstream>
#include <system_error>

#include "platform/fs/file_system.h"
#include "platform/fs/system_root.h"

namespace platform {

namespace {

// A Windows image starts with "MZ"; dlopen would refuse it anyway, but it is not even tried.
bool isWindowsImage(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[2] = {};
  return in.read(head, 2) && head[0] == 'M' && head[1] == 'Z';
}

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  auto f = file.begin();
  for (auto d = folder.begin(); d != folder.end(); ++d, ++f)
    if (f == file.end() || *f != *d) return false;
  return f != file.end();
}

// Loads the library, calls its entry point `name` and unloads it.
RegisterServerResult callServerEntry(FileSystem& fs, std::string_view library, const char* name) {
  const std::optional<std::filesystem::path> host = fs.toHost(library);
  std::error_code ec;
  if (!host || !std::filesystem::is_regular_file(*host, ec) || isWindowsImage(*host))
    return RegisterServerResult::NotLoaded;
  // Only code installed into the root runs: a drive that leads elsewhere on the host (a medium, a
  // Wine prefix's Z:) is no place to load a library from.
  const std::filesystem::path file = std::filesystem::canonical(*host, ec);
  const std::filesystem::path root = std::filesystem::canonical(fs.root().hostDir(), ec);
  if (ec || !isInside(file, root)) return RegisterServerResult::NotLoaded;
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return RegisterServerResult::NotLoaded;
  RegisterServerResult result = RegisterServerResult::NoEntryPoint;
  // The entry point returns an HRESULT: a 32-bit status, 0 for success.
  using EntryPoint = std::int32_t (*)();
  if (auto entry = reinterpret_cast<EntryPoint>(::dlsym(handle, name))) {
    try {
      result = entry() == 0 ? RegisterServerResult::Registered : RegisterServerResult::Failed;
    } catch (...) {
      result = RegisterServerResult::Failed;
    }
  }
  ::dlclose(handle);
  return result;
}

}  // namespace

RegisterServerResult RegisterServer(FileSystem& fs, std::string_view library) {
  return callServerEntry(fs, library, "DllRegisterServer");
}

RegisterServerResult UnregisterServer(FileSystem& fs, std::string_view library) {
  return callServerEntry(fs, library, "DllUnregisterServer");
}

}  // namespace platform
