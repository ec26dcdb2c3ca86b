// Entry of vostrel-cli: hands the arguments to RunCli and returns its exit status.
#include <iostream>
#include <string>
#include <vector>

#include "cli/UCli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = RunCli(args, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
