// The watched server process: a pseudo-terminal and fork/exec on POSIX, pipes and
// CreateProcess on Windows.
#include "core/run/UServerProcess.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/run/UServerStart.h"
#include "core/text/UConst.h"
#include "core/text/UNativeName.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>
#endif

std::string EndMessage(const TProcessEnd& end) {
  return std::string(end.Signalled ? Const::MsgServerKilled : Const::MsgServerExited) +
         std::to_string(end.Code);
}

namespace {

// A command line goes to the server as one line: no byte of it may end the line early or
// act as a terminal's control character.
std::string CommandLineBytes(std::string_view line) {
  std::string bytes;
  bytes.reserve(line.size() + 1);
  for (const char c : line)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) bytes.push_back(c);
  bytes.push_back('\n');
  return bytes;
}

}  // namespace

TServerProcess::~TServerProcess() { Close(); }

#ifdef _WIN32

namespace {

void CloseHandleOf(void*& handle) {
  if (handle) CloseHandle(static_cast<HANDLE>(handle));
  handle = nullptr;
}

int StartResultOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return RunFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return RunPathNotFound;
    case ERROR_ACCESS_DENIED:
      return RunAccessDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return RunOutOfMemory;
    case ERROR_BAD_EXE_FORMAT:
      return RunBadFormat;
    case ERROR_SHARING_VIOLATION:
      return RunSharingViolation;
    case ERROR_DLL_NOT_FOUND:
      return RunDllNotFound;
    default:
      return RunOtherFailure;
  }
}

}  // namespace

int TServerProcess::Start(const TStartCommand& command) {
  Close();
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) return RunOutOfResources;
  // A pipe of a megabyte, so that a server writing fast seldom waits for the reader.
  if (!CreatePipe(&outRead, &outWrite, &inherit, 1 << 20)) {
    CloseHandle(inRead);
    CloseHandle(inWrite);
    return RunOutOfResources;
  }
  // Only the server's ends are inherited.
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);

  // The server inherits its two pipe ends and nothing else of this program's handles (the
  // editor's or the shell's files stay theirs).
  HANDLE inherited[2] = {inRead, outWrite};
  SIZE_T listSize = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
  std::vector<char> list(listSize);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  const bool listed = InitializeProcThreadAttributeList(attributes, 1, 0, &listSize) &&
                      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                inherited, sizeof inherited, nullptr, nullptr);
  STARTUPINFOEXW startupEx{};
  STARTUPINFOW& startup = startupEx.StartupInfo;
  startup.cb = listed ? sizeof startupEx : sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = outWrite;
  if (listed) startupEx.lpAttributeList = attributes;
  const std::wstring file = WideName(command.File);
  std::wstring line = WideName(WindowsCommandLine(command.File, command.Params));
  const std::wstring dir = WideName(command.Dir);
  PROCESS_INFORMATION info{};
  const BOOL ok = CreateProcessW(
      file.c_str(), line.data(), nullptr, nullptr, TRUE,
      CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0),
      nullptr, dir.empty() ? nullptr : dir.c_str(), &startup, &info);
  const DWORD error = ok ? 0 : GetLastError();
  if (listed) DeleteProcThreadAttributeList(attributes);
  CloseHandle(inRead);
  CloseHandle(outWrite);
  if (!ok) {
    CloseHandle(inWrite);
    CloseHandle(outRead);
    return StartResultOf(error);
  }
  CloseHandle(info.hThread);
  Process = info.hProcess;
  Input = inWrite;
  Output = outRead;
  Id = info.dwProcessId;
  End.reset();
  OutputEnded = false;
  return RunStarted;
}

bool TServerProcess::Read(std::string& into, int waitMs, size_t maxBytes) {
  if (!Output || OutputEnded) return false;
  const size_t start = into.size();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(static_cast<HANDLE>(Output), nullptr, 0, nullptr, &available, nullptr)) {
      OutputEnded = true;
      return false;
    }
    if (available > 0) {
      const size_t want = std::min<size_t>(available, maxBytes - (into.size() - start));
      const size_t at = into.size();
      into.resize(at + want);
      DWORD got = 0;
      if (!ReadFile(static_cast<HANDLE>(Output), into.data() + at, static_cast<DWORD>(want), &got,
                    nullptr)) {
        into.resize(at);
        OutputEnded = true;
        return into.size() > start;
      }
      into.resize(at + got);
      if (into.size() - start >= maxBytes) return true;
      continue;  // more may have come meanwhile
    }
    if (into.size() > start || std::chrono::steady_clock::now() >= until) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool TServerProcess::Send(std::string_view line) {
  if (!Input) return false;
  const std::string bytes = CommandLineBytes(line);
  DWORD written = 0;
  return WriteFile(static_cast<HANDLE>(Input), bytes.data(), static_cast<DWORD>(bytes.size()),
                   &written, nullptr) &&
         written == bytes.size();
}

std::optional<TProcessEnd> TServerProcess::Ended() {
  if (End || !Process) return End;
  if (WaitForSingleObject(static_cast<HANDLE>(Process), 0) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(static_cast<HANDLE>(Process), &code);
  End = TProcessEnd{false, static_cast<int>(code)};
  return End;
}

void TServerProcess::Terminate() { Kill(); }

void TServerProcess::Kill() {
  if (Process && !Ended()) TerminateProcess(static_cast<HANDLE>(Process), 1);
}

int TServerProcess::OutputDescriptor() const { return -1; }

TReleasedProcess TServerProcess::Release() {
  TReleasedProcess released{reinterpret_cast<intptr_t>(Output), Id};
  Output = nullptr;
  Close();
  return released;
}

void TServerProcess::Close() {
  CloseHandleOf(Process);
  CloseHandleOf(Input);
  CloseHandleOf(Output);
  Id = 0;
}

#else

namespace {

// The report of a child that could not become the server, written through a close-on-exec
// pipe: the pipe ends empty when the exec succeeded.
struct TFailure {
  int Errno;
  int ChangingDir;
};

[[noreturn]] void RunChild(int terminal, const char* dir, const char* file, char* const argv[],
                           int report) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  setsid();
  ioctl(terminal, TIOCSCTTY, 0);
  dup2(terminal, 0);
  dup2(terminal, 1);
  dup2(terminal, 2);
  if (terminal > 2) close(terminal);
#ifdef CLOSE_RANGE_CLOEXEC
  // Nothing else of this program's stays open in the server (the report pipe closes at exec).
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
  TFailure failure{0, 1};
  if (dir[0] == '\0' || chdir(dir) == 0) {
    failure.ChangingDir = 0;
    execv(file, argv);
  }
  failure.Errno = errno;
  ssize_t ignored = write(report, &failure, sizeof failure);
  (void)ignored;
  _exit(127);
}

// The terminal's own end: no echo of what is typed, no byte that raises a signal, and line
// breaks passed as they are (no CR added before each LF).
bool QuietTerminal(int terminal) {
  termios mode{};
  if (tcgetattr(terminal, &mode) != 0) return false;
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
  mode.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  return tcsetattr(terminal, TCSANOW, &mode) == 0;
}

}  // namespace

int TServerProcess::Start(const TStartCommand& command) {
  Close();
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return RunOutOfResources;
  char name[256];
  int terminal = -1;
  if (grantpt(master) == 0 && unlockpt(master) == 0 && ptsname_r(master, name, sizeof name) == 0)
    terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0 || !QuietTerminal(terminal)) {
    if (terminal >= 0) close(terminal);
    close(master);
    return RunOutOfResources;
  }
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    close(terminal);
    close(master);
    return RunOutOfResources;
  }

  std::vector<std::string> args = command.Args;
  args.insert(args.begin(), command.File);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0)
    RunChild(terminal, command.Dir.c_str(), command.File.c_str(), argv.data(), report[1]);
  const int forkError = errno;
  close(terminal);
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    close(master);
    return forkError == ENOMEM || forkError == EAGAIN ? RunOutOfMemory : RunOtherFailure;
  }
  TFailure failure{0, 0};
  ssize_t got;
  while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    close(master);
    return StartFailure(failure.Errno, failure.ChangingDir != 0);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  Terminal = master;
  Id = child;
  End.reset();
  OutputEnded = false;
  return RunStarted;
}

bool TServerProcess::Read(std::string& into, int waitMs, size_t maxBytes) {
  if (Terminal < 0 || OutputEnded) return false;
  pollfd wait{Terminal, POLLIN, 0};
  if (waitMs > 0 && poll(&wait, 1, waitMs) == 0) return true;
  const size_t start = into.size();
  while (into.size() - start < maxBytes) {
    const size_t want = std::min<size_t>(maxBytes - (into.size() - start), 65536);
    const size_t at = into.size();
    into.resize(at + want);
    const ssize_t n = read(Terminal, into.data() + at, want);
    into.resize(at + (n > 0 ? static_cast<size_t>(n) : 0));
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // EIO: the last holder of the terminal's other end has gone.
    OutputEnded = true;
    return into.size() > start;
  }
  return true;
}

bool TServerProcess::Send(std::string_view line) {
  if (Terminal < 0 || !Running()) return false;
  const std::string bytes = CommandLineBytes(line);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(Terminal, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd wait{Terminal, POLLOUT, 0};
      if (poll(&wait, 1, 1000) <= 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

std::optional<TProcessEnd> TServerProcess::Ended() {
  if (End || Id == 0) return End;
  int status = 0;
  pid_t got;
  while ((got = waitpid(static_cast<pid_t>(Id), &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (got == 0) return std::nullopt;
  if (got < 0)
    End = TProcessEnd{false, -1};  // reaped elsewhere: the code is lost
  else if (WIFSIGNALED(status))
    End = TProcessEnd{true, WTERMSIG(status)};
  else
    End = TProcessEnd{false, WEXITSTATUS(status)};
  return End;
}

// The server leads its own process group: what it started ends with it. A reaped server's
// group may already belong to another process, so only a live one is signalled.
void TServerProcess::Terminate() {
  if (Running() && !Ended()) kill(-static_cast<pid_t>(Id), SIGTERM);
}

void TServerProcess::Kill() {
  if (Running() && !Ended()) kill(-static_cast<pid_t>(Id), SIGKILL);
}

int TServerProcess::OutputDescriptor() const { return OutputEnded ? -1 : Terminal; }

TReleasedProcess TServerProcess::Release() {
  TReleasedProcess released{Terminal, Id};
  Terminal = -1;
  Id = 0;
  Close();
  return released;
}

void TServerProcess::Close() {
  if (Terminal >= 0) close(Terminal);
  Terminal = -1;
  // A server that ended is reaped, so that no zombie stays behind.
  if (Id != 0 && !End) Ended();
  Id = 0;
}

#endif
