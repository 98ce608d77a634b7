// Files and outside programs (lhasa, jlha) for the peer tests and the lh5 benchmark.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace setup::test {

std::vector<std::uint8_t> ReadHostFile(const std::filesystem::path& p);
void WriteHostFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& data);

// Runs a program in `dir` with no shell; returns its exit code (-1 when it did not start) and
// collects its standard output, and its standard error too when `withErrors`.
int RunTool(const std::filesystem::path& dir, const std::vector<std::string>& argv,
            std::vector<std::uint8_t>* out = nullptr, bool withErrors = false);
bool HaveProgram(const std::string& name);

}  // namespace setup::test
