// libFuzzer target: what a root reports from a hostile registry. The input up to its first NUL
// byte is system.reg, the rest user.reg, of one root in a temporary folder (removed when the fuzzer
// exits). Whatever the hives say, the version stays in range and every shell folder the root
// reports is a whole Windows path of at most 259 characters, with no variable left in it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/system/registry_facts.h"
#include "platform/system/system.h"

namespace {

struct World {
  std::filesystem::path temp;
  std::unique_ptr<platform::SystemRoot> root;
  World() {
    std::string pattern = (std::filesystem::temp_directory_path() / "registry-facts-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    temp = pattern;
    root = std::make_unique<platform::SystemRoot>(platform::SystemRoot::create(temp / "root", {}));
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(temp, ec);
  }
};

World& world() {
  static World w;
  return w;
}

void wholePath(const std::string& p) {
  if (p.size() < 3 || p.size() > 259 || p[1] != ':' || p[2] != '\\' || p.find('%') != std::string::npos)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = world();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t nul = bytes.find('\0');
  const std::string_view machine = bytes.substr(0, nul);
  const std::string_view user = nul == std::string_view::npos ? std::string_view() : bytes.substr(nul + 1);
  std::ofstream(w.temp / "root" / "system.reg", std::ios::binary | std::ios::trunc) << machine;
  std::ofstream(w.temp / "root" / "user.reg", std::ios::binary | std::ios::trunc) << user;

  platform::Registry reg(w.temp / "root");
  platform::RegistryFacts facts = platform::readRegistryFacts(reg, *w.root);
  if (facts.version && (facts.version->major == 0 || facts.version->major > 255 ||
                        facts.version->minor > 255 || facts.version->build > 0xFFFF))
    __builtin_trap();
  if (!facts.profileDir.empty()) wholePath(facts.profileDir);
  for (const auto* list : {&facts.userFolders, &facts.commonFolders}) {
    for (const auto& f : *list) wholePath(f.path);
  }
  platform::SystemRoot adopted = *w.root;
  adopted.adopt(facts);
  (void)adopted.shellFolder("Programs");
  return 0;
}
