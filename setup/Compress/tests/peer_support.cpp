/*
 * Thin helpers over the kittest utilities: host files read and written as byte vectors, an outside
 * program run in a folder, and a lookup for whether a program is installed.
 */
#include "setup/Compress/tests/peer_support.h"

#include <stdexcept>
#include <string_view>

#include "tools/testing/files.h"
#include "tools/testing/process.h"

namespace setup::test {

std::vector<std::uint8_t> ReadHostFile(const std::filesystem::path& p) {
  // Anything but a regular file, missing or not, raises instead of reading.
  if (!std::filesystem::is_regular_file(p)) throw std::runtime_error("cannot read " + p.string());
  const std::string bytes = kittest::readFile(p);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void WriteHostFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& data) {
  kittest::writeFile(p, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

int RunTool(const std::filesystem::path& dir, const std::vector<std::string>& argv,
            std::vector<std::uint8_t>* out, bool withErrors) {
  const kittest::ProcessResult r =
      kittest::run(argv, {.mergeOutput = withErrors, .outputFile = out ? "" : "/dev/null", .workDir = dir});
  if (out) out->assign(r.out.begin(), r.out.end());
  // Negative codes and codes of 128 or more are both reported as -1.
  return r.exitCode < 0 || r.exitCode >= 128 ? -1 : r.exitCode;
}

bool HaveProgram(const std::string& name) {
  return kittest::findTool(name).has_value();
}

}  // namespace setup::test
