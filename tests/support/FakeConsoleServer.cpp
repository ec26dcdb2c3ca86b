// A fake DOOM server with a console, for the tests of the watched server. Like the real one it
// buffers its output in 4 KiB blocks when that is no terminal and reads console commands on
// its standard input. Its options come from its arguments and from the words of the file
// "fake-console.txt" in its working directory (for starts whose arguments are the launch's):
//   --lines N      prints "line 1" ... "line N" at start (default 3)
//   --rate R       R lines a second (default: as fast as it can)
//   --exit N       exits with status N once the lines are out, instead of reading commands
//   --ignore-quit  reads "quit" as any other command
// Its first line is "args:" and each argument after a space. Each start appends a line to
// "starts" there. Commands: "quit" exits with status 0, "crash"
// dies by a signal (status 3 on Windows), "exit N" exits with N, anything else is echoed as
// "echo: COMMAND".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>

#include <csignal>
#endif

namespace {

void Print(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

[[noreturn]] void Exit(int status) {
  std::fflush(stdout);
  std::_Exit(status);
}

[[noreturn]] void Crash() {
#ifdef _WIN32
  std::_Exit(3);
#else
  std::signal(SIGSEGV, SIG_DFL);
  std::raise(SIGSEGV);
  std::_Exit(3);
#endif
}

void ReadCommands(bool ignoreQuit) {
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, stdin)) {
    std::string command(buffer);
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
      command.pop_back();
    if (command == "quit" && !ignoreQuit) Exit(0);
    if (command == "crash") Crash();
    if (command.rfind("exit ", 0) == 0) Exit(std::atoi(command.c_str() + 5));
    Print("echo: " + command);
    // An answer typed on the console is wanted at once, as far as the buffering allows.
    if (isatty(fileno(stdout))) std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  {
    std::ifstream file("fake-console.txt");
    std::istringstream text(std::string(std::istreambuf_iterator<char>(file), {}));
    for (std::string word; text >> word;) words.push_back(word);
  }
  long lines = 3;
  double rate = 0;
  int exitStatus = -1;
  bool ignoreQuit = false;
  std::string prompt;  // printed without a line end before the console is read
  for (size_t i = 0; i < words.size(); ++i) {
    const bool hasValue = i + 1 < words.size();
    if (words[i] == "--lines" && hasValue) lines = std::atol(words[++i].c_str());
    if (words[i] == "--rate" && hasValue) rate = std::atof(words[++i].c_str());
    if (words[i] == "--exit" && hasValue) exitStatus = std::atoi(words[++i].c_str());
    if (words[i] == "--ignore-quit") ignoreQuit = true;
    if (words[i] == "--prompt" && hasValue) prompt = words[++i];
  }
  {
    std::ofstream starts("starts", std::ios::app | std::ios::binary);
    starts << "start\n";
  }
  static char block[4096];
  if (isatty(fileno(stdout)))
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
  else
    std::setvbuf(stdout, block, _IOFBF, sizeof block);

  std::string given = "args:";
  for (int i = 1; i < argc; ++i) given.append(" ").append(argv[i]);
  Print(given);

  // As a real server does, it reads its console once it has started (its lines are out).
  const auto begin = std::chrono::steady_clock::now();
  for (long i = 1; i <= lines; ++i) {
    if (rate > 0)
      std::this_thread::sleep_until(
          begin + std::chrono::microseconds(static_cast<long long>((i - 1) * 1e6 / rate)));
    Print("line " + std::to_string(i));
  }
  if (exitStatus >= 0) Exit(exitStatus);
  if (!prompt.empty()) {
    std::fputs(prompt.c_str(), stdout);
    std::fflush(stdout);
  }
  ReadCommands(ignoreQuit);
  Exit(0);
}
