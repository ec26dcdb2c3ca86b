// The server start: the Windows shell's "open", or a detached fork and exec elsewhere.
#include "core/run/UServerStart.h"

#include "core/text/UConst.h"
#include "core/text/UNativeName.h"

#ifdef _WIN32
// windows.h first: shellapi.h builds on its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>
#endif

#ifdef _WIN32

TStartResult StartServer(const TStartCommand& command) {
  // The extended form of the shell's "open" gives the same result numbers and the process; the
  // wide one takes names outside the code page unchanged.
  const std::wstring file = WideName(command.File);
  const std::wstring params = WideName(command.Params);
  const std::wstring dir = WideName(command.Dir);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpParameters = params.c_str();
  info.lpDirectory = dir.empty() ? nullptr : dir.c_str();
  info.nShow = SW_SHOW;
  const BOOL ok = ShellExecuteExW(&info);
  TStartResult start;
  start.Result = static_cast<int>(reinterpret_cast<INT_PTR>(info.hInstApp));
  if (ok && !IsStarted(start.Result)) start.Result = RunStarted;
  if (!ok && IsStarted(start.Result)) start.Result = RunOtherFailure;
  if (info.hProcess) {
    if (ok) start.ProcessId = GetProcessId(info.hProcess);
    CloseHandle(info.hProcess);
  }
  return start;
}

#else

namespace {

// What the processes of a start send back through the pipe, each record in one write (which
// a pipe keeps whole): the middle process names the server, the server says why it could not
// become one.
struct TStartReport {
  int Step;  // StepForked, StepChdir or StepExec
  int Errno;
  pid_t Server;
};
constexpr int StepForked = 0;
constexpr int StepChdir = 1;
constexpr int StepExec = 2;

void Report(int pipe, const TStartReport& report) {
  ssize_t ignored = write(pipe, &report, sizeof report);
  (void)ignored;
}

// The file descriptors of a pipe, closed when they go out of scope.
class TPipe {
 public:
  TPipe() {
    if (pipe2(Fd, O_CLOEXEC) != 0) Fd[0] = Fd[1] = -1;
  }
  ~TPipe() {
    CloseRead();
    CloseWrite();
  }
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;
  bool Ok() const { return Fd[0] >= 0; }
  int Read() const { return Fd[0]; }
  int Write() const { return Fd[1]; }
  void CloseWrite() { Close(Fd[1]); }
  void CloseRead() { Close(Fd[0]); }

 private:
  static void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  int Fd[2];
};

// Between fork and exec only async-signal-safe calls are made: everything the child needs
// is prepared before the fork.
[[noreturn]] void RunGrandchild(const char* dir, const char* file, char* const argv[], int report) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int step = StepChdir;
  // An empty DOOM directory is the current folder, where the executable was found too.
  if (dir[0] == '\0' || chdir(dir) == 0) {
    step = StepExec;
    execv(file, argv);
  }
  Report(report, {step, errno, 0});
  _exit(127);
}

// Everything the pipe delivers until its last writer is gone.
std::string ReadToEnd(int fd) {
  std::string bytes;
  char buffer[256];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

TStartResult StartServer(const TStartCommand& command) {
  std::vector<std::string> args = command.Args;
  args.insert(args.begin(), command.File);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const auto failed = [](int error) {
    return TStartResult{error == ENOMEM ? RunOutOfMemory : RunOtherFailure, 0};
  };
  TPipe pipe;
  if (!pipe.Ok()) return failed(errno);

  // fork, setsid, fork again: the server is a grandchild in its own session, adopted by the
  // system once the middle process exits, so it outlives the editor and leaves no zombie.
  const pid_t middle = fork();
  if (middle < 0) return failed(errno);
  if (middle == 0) {
    setsid();
    const pid_t server = fork();
    if (server == 0)
      RunGrandchild(command.Dir.c_str(), command.File.c_str(), argv.data(), pipe.Write());
    Report(pipe.Write(),
           server < 0 ? TStartReport{StepExec, errno, 0} : TStartReport{StepForked, 0, server});
    _exit(0);
  }
  pipe.CloseWrite();
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }

  // The pipe ends once the server has exec'd (close-on-exec) or failed and the middle process
  // has gone; a failure record among what it delivered names the cause.
  const std::string reports = ReadToEnd(pipe.Read());
  if (reports.size() % sizeof(TStartReport) != 0) return {RunOtherFailure, 0};
  TStartResult start{RunStarted, 0};
  for (size_t at = 0; at < reports.size(); at += sizeof(TStartReport)) {
    TStartReport report;
    std::memcpy(&report, reports.data() + at, sizeof report);
    if (report.Step == StepForked)
      start.ProcessId = report.Server;
    else
      return {StartFailure(report.Errno, report.Step == StepChdir), 0};
  }
  return start;
}

int StartFailure(int error, bool changingDir) {
  switch (error) {
    case ENOENT:
      return changingDir ? RunPathNotFound : RunFileNotFound;
    case ENOTDIR:
      return RunPathNotFound;
    case EACCES:
    case EPERM:
      return RunAccessDenied;
    case ENOMEM:
      return RunOutOfMemory;
    case ENOEXEC:
      return RunBadFormat;
    default:
      return RunOtherFailure;
  }
}

#endif

std::string_view RunResultMessage(int result) {
  switch (result) {
    case RunOutOfResources:
      return Const::MsgRunOutOfResources;
    case RunFileNotFound:
      return Const::MsgRunNotFound;
    case RunPathNotFound:
      return Const::MsgRunPathNotFound;
    case RunAccessDenied:
      return Const::MsgRunAccessDenied;
    case RunOutOfMemory:
      return Const::MsgRunOom;
    case RunBadFormat:
      return Const::MsgRunBadFormat;
    case RunSharingViolation:
      return Const::MsgRunShare;
    case RunAssociationIncomplete:
      return Const::MsgRunAssocIncomplete;
    case RunNoAssociation:
      return Const::MsgRunNoAssoc;
    case RunDllNotFound:
      return Const::MsgRunDllNotFound;
    default:
      return {};
  }
}

std::string StartedMessage(int64_t processId) {
  std::string message(Const::MsgServerStarted);
  if (processId > 0)
    message.append(" (")
        .append(Const::MsgServerProcess)
        .append(" ")
        .append(std::to_string(processId))
        .append(")");
  return message;
}
