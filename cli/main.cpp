// Entry of vostrel-cli: hands the arguments to RunCli and returns its exit status.
#include <iostream>
#include <string>
#include <vector>

#include "cli/UCli.h"
#include "core/text/UConst.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = RunCli(args, std::cout, std::cerr);
  std::cout.flush();
  // A full disk or a closed pipe must not pass for a complete result.
  if (!std::cout) {
    std::cerr << Const::CliOutputError << '\n';
    return 2;
  }
  return status;
}
