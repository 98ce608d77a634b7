#include "platform/shell/self_registration.h"

#include <dlfcn.h>

#include <cstdint>
#include <fstream>
#include <system_error>

#include "platform/fs/file_system.h"

namespace platform {

namespace {

// A Windows image starts with "MZ"; dlopen would refuse it anyway, but it is not even tried.
bool isWindowsImage(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[2] = {};
  return in.read(head, 2) && head[0] == 'M' && head[1] == 'Z';
}

}  // namespace

RegisterServerResult RegisterServer(const FileSystem& fs, std::string_view library) {
  const std::optional<std::filesystem::path> host = fs.toHost(library);
  std::error_code ec;
  if (!host || !std::filesystem::is_regular_file(*host, ec) || isWindowsImage(*host))
    return RegisterServerResult::NotLoaded;
  void* handle = ::dlopen(host->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return RegisterServerResult::NotLoaded;
  RegisterServerResult result = RegisterServerResult::NoEntryPoint;
  // The entry point returns an HRESULT: a 32-bit status, 0 for success.
  using EntryPoint = std::int32_t (*)();
  if (auto entry = reinterpret_cast<EntryPoint>(::dlsym(handle, "DllRegisterServer"))) {
    try {
      result = entry() == 0 ? RegisterServerResult::Registered : RegisterServerResult::Failed;
    } catch (...) {
      result = RegisterServerResult::Failed;
    }
  }
  ::dlclose(handle);
  return result;
}

}  // namespace platform
