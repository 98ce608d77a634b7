/*
 * Hands every argument after the program name, with the standard streams, to RunCommandLine and
 * returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/kitroot/kitroot.h"

int main(int argc, char** argv) {
  return kitroot::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
