// vostrel-measure PLAN [ROUNDS] [SEED]: runs the commands of PLAN as whole processes, each
// straight from fork and exec (no shell), its standard output and error to /dev/null, in
// rounds whose order is shuffled anew each time, and prints for each command the medians of
// its wall time, processor time, peak resident set and page faults, all taken from the same
// fork, exec and wait4.
//
// PLAN holds one command a line: NAME, then the program and its arguments, separated by tabs.
// The program is looked up in PATH once, before any timing. One round before the timed ones
// warms the page cache and is not counted. Output, one line a command, tab-separated:
//   NAME  WALL_MS  CPU_MS  PEAK_KB  FAULTS  EXIT
// where EXIT is the exit status of the last run (128 + N for a signal N).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TCommand {
  std::string Name;
  std::vector<std::string> Argv;
  std::vector<double> WallMs, CpuMs, PeakKb, Faults;
  int Exit = 0;
};

struct TRun {
  double WallMs = 0, CpuMs = 0, PeakKb = 0, Faults = 0;
  int Exit = 0;
};

// The program's path as exec will find it: a name without a slash is looked up in PATH here,
// so that the child does no search of its own.
std::string Resolve(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return program;
}

double Ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

bool RunOnce(const std::vector<char*>& argv, int devNull, TRun& run) {
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  clock_gettime(CLOCK_MONOTONIC, &end);
  run.WallMs = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
  run.CpuMs = Ms(usage.ru_utime) + Ms(usage.ru_stime);
  run.PeakKb = static_cast<double>(usage.ru_maxrss);
  run.Faults = static_cast<double>(usage.ru_minflt + usage.ru_majflt);
  run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<TCommand> ReadPlan(const std::string& file) {
  std::vector<TCommand> commands;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    std::stringstream fields(line);
    TCommand command;
    std::getline(fields, command.Name, '\t');
    for (std::string arg; std::getline(fields, arg, '\t');) command.Argv.push_back(arg);
    if (command.Argv.empty()) continue;
    command.Argv[0] = Resolve(command.Argv[0]);
    commands.push_back(std::move(command));
  }
  return commands;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "Usage: vostrel-measure PLAN [ROUNDS] [SEED]\n");
    return 2;
  }
  std::vector<TCommand> commands = ReadPlan(argv[1]);
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
  std::mt19937 random(argc > 3 ? static_cast<unsigned>(std::atoi(argv[3]))
                               : static_cast<unsigned>(time(nullptr)));
  if (commands.empty() || rounds < 1) {
    std::fprintf(stderr, "vostrel-measure: no command in %s, or no round\n", argv[1]);
    return 2;
  }
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::vector<size_t> order(commands.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int round = 0; round <= rounds; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    for (size_t i : order) {
      TCommand& command = commands[i];
      std::vector<char*> args;
      for (std::string& arg : command.Argv) args.push_back(arg.data());
      args.push_back(nullptr);
      TRun run;
      if (!RunOnce(args, devNull, run)) {
        std::perror("vostrel-measure");
        return 1;
      }
      command.Exit = run.Exit;
      if (round == 0) continue;  // the warm-up round
      command.WallMs.push_back(run.WallMs);
      command.CpuMs.push_back(run.CpuMs);
      command.PeakKb.push_back(run.PeakKb);
      command.Faults.push_back(run.Faults);
    }
  }
  for (const TCommand& command : commands)
    std::printf("%s\t%.2f\t%.2f\t%.0f\t%.0f\t%d\n", command.Name.c_str(), Median(command.WallMs),
                Median(command.CpuMs), Median(command.PeakKb), Median(command.Faults),
                command.Exit);
  return 0;
}
