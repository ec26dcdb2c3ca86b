// The server start: the Windows shell's "open", or a detached fork and exec elsewhere.
#include "core/run/UServerStart.h"

#include "core/text/UConst.h"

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
#include <filesystem>
#include <vector>
#endif

#ifdef _WIN32

int StartServer(const std::string& doomDir, const std::string& servExe,
                const TRunChoices& choices) {
  const std::string params = ParameterString(choices);
  const HINSTANCE result =
      ShellExecuteA(nullptr, "open", servExe.c_str(), params.c_str(), doomDir.c_str(), SW_SHOW);
  return static_cast<int>(reinterpret_cast<INT_PTR>(result));
}

#else

namespace {

// What the grandchild sends back through the pipe when it cannot become the server.
struct TStartFailure {
  int Step;  // StepChdir or StepExec
  int Errno;
};
constexpr int StepChdir = 1;
constexpr int StepExec = 2;

int ResultOfFailure(const TStartFailure& failure) {
  switch (failure.Errno) {
    case ENOENT:
      return failure.Step == StepChdir ? RunPathNotFound : RunFileNotFound;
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
  TStartFailure failure{StepChdir, 0};
  // An empty DOOM directory is the current folder, where the executable was found too.
  if (dir[0] == '\0' || chdir(dir) == 0) {
    failure.Step = StepExec;
    execv(file, argv);
  }
  failure.Errno = errno;
  ssize_t ignored = write(report, &failure, sizeof failure);
  (void)ignored;
  _exit(127);
}

}  // namespace

int StartServer(const std::string& doomDir, const std::string& servExe,
                const TRunChoices& choices) {
  // The file is fixed before the working directory changes, so a relative DOOM directory
  // still names the same file.
  std::error_code ec;
  std::filesystem::path file = std::filesystem::absolute(doomDir + servExe, ec);
  if (ec) file = doomDir + servExe;
  const std::string fileName = file.string();

  std::vector<std::string> args = ArgumentVector(choices);
  args.insert(args.begin(), fileName);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  TPipe pipe;
  if (!pipe.Ok()) return errno == ENOMEM ? RunOutOfMemory : RunOtherFailure;

  // fork, setsid, fork again: the server is a grandchild in its own session, adopted by the
  // system once the middle process exits, so it outlives the editor and leaves no zombie.
  const pid_t middle = fork();
  if (middle < 0) return errno == ENOMEM ? RunOutOfMemory : RunOtherFailure;
  if (middle == 0) {
    setsid();
    const pid_t server = fork();
    if (server == 0) RunGrandchild(doomDir.c_str(), fileName.c_str(), argv.data(), pipe.Write());
    if (server < 0) {
      const TStartFailure failure{StepExec, errno};
      ssize_t ignored = write(pipe.Write(), &failure, sizeof failure);
      (void)ignored;
    }
    _exit(0);
  }
  pipe.CloseWrite();
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }

  // The pipe closes without a word when exec succeeded (close-on-exec); otherwise the
  // grandchild or the middle process has written why it failed.
  TStartFailure failure{0, 0};
  size_t got = 0;
  while (got < sizeof failure) {
    const ssize_t n =
        read(pipe.Read(), reinterpret_cast<char*>(&failure) + got, sizeof failure - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got == 0) return RunStarted;
  return got == sizeof failure ? ResultOfFailure(failure) : RunOtherFailure;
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
