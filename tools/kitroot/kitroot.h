// The kitroot command line; main() only forwards to it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kitroot {

// Exit status: 0 done, 1 the operation failed (a key or product not found, a program that did not
// start or ended with an error), 2 bad arguments, 3 the root or its registry could not be opened,
// created or saved. For "uninstall" a started uninstaller's own exit status is returned.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kitroot
