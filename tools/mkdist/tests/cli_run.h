// Runs mkdist's command line in process and keeps what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tools/mkdist/cli.h"

namespace mkdist::test {

struct CliResult {
  int rc = 0;
  std::string out, err;
};

inline CliResult RunMkdist(const std::vector<std::string>& args) {
  std::ostringstream o, e;
  CliResult r;
  r.rc = RunCommandLine(args, o, e);
  r.out = o.str();
  r.err = e.str();
  return r;
}

}  // namespace mkdist::test
