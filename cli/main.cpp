// Entry of vostrel-cli: hands the arguments to RunCli and returns its exit status.
#include <iostream>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli/UCli.h"
#include "cli/UCliRun.h"
#include "core/text/UConst.h"

#ifdef _WIN32
// windows.h first: shellapi.h builds on its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "core/text/UNativeName.h"
#endif

namespace {

// The arguments after the program's name. On Windows they are read in wide characters, since
// the C runtime's argv holds them in the code page and loses every character outside it.
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide && i < count; ++i) args.push_back(NameBytes(wide[i]));
  LocalFree(wide);
  return args;
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

// The tool runs once and ends: memory it frees may stay with it for its next blocks. glibc
// otherwise gives every block of more than a few hundred KiB fresh pages of its own and hands
// them back when it is freed, and the system clears each fresh page first; an effective
// configuration of a large routing, which holds and frees file texts and pieces of the routing
// by the hundred, spent about a fifth of its time on that. The routing alone, written out as
// it is made, gains nothing and would only hold more.
void KeepFreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = Arguments(argc, argv);
  if (const int relayed = RunRelayCli(args); relayed >= 0) return relayed;
  if (int hosted = 0; RunHostCli(args, hosted)) return hosted;
  if (!args.empty() && args[0] == "effective") KeepFreedMemory();
  std::ios::sync_with_stdio(false);
  const int status = RunCli(args, std::cout, std::cerr);
  std::cout.flush();
  // A full disk or a closed pipe must not pass for a complete result.
  if (!std::cout) {
    std::cerr << Const::CliOutputError << '\n';
    return 2;
  }
  return status;
}
