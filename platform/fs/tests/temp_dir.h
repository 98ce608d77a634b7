// The names the file-system tests used before the shared helpers, for tests still written against
// them; new tests include tools/testing/temp_dir.h and tools/testing/files.h.
#pragma once

#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

namespace platform::testing {

using kittest::readFile;
using kittest::TempDir;
using kittest::writeFile;

}  // namespace platform::testing
