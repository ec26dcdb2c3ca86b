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

#include "core/run/UWinChild.h"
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

// How long a host may take to say how the start went (a first start under Wine is slow).
constexpr auto HostAnswerTime = std::chrono::seconds(30);
// How long a host that was let go may take to say it has taken the console over.
constexpr auto HandOverTime = std::chrono::seconds(5);

// Reads the pipe until a line break has come (into line; the bytes after it into rest), the
// process has ended, or the time is up.
bool ReadFirstLine(HANDLE pipe, HANDLE process, std::string& line, std::string& rest) {
  const auto until = std::chrono::steady_clock::now() + HostAnswerTime;
  std::string bytes;
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) break;
    if (available > 0) {
      const size_t at = bytes.size();
      bytes.resize(at + available);
      DWORD got = 0;
      if (!ReadFile(pipe, bytes.data() + at, available, &got, nullptr)) break;
      bytes.resize(at + got);
      const size_t end = bytes.find('\n');
      if (end != std::string::npos) {
        line = bytes.substr(0, end);
        rest = bytes.substr(end + 1);
        return true;
      }
      continue;
    }
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0 ||
        std::chrono::steady_clock::now() >= until)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace

int TServerProcess::Start(const TStartCommand& command, const std::string& host,
                          const std::string& log) {
  Close();
  End.reset();
  OutputEnded = false;
  Early.clear();
  Hosted = false;
  if (!host.empty())
    if (const std::optional<int> result = StartHosted(command, host, log)) return *result;
  // No host beside this program: the server runs on pipes of this program's own.
  return StartDirect(command);
}

int TServerProcess::StartDirect(const TStartCommand& command) {
  TWinChild child;
  const int result = StartWinChild(command, false, child);
  if (!IsStarted(result)) return result;
  Process = child.Process;
  Input = child.Input;
  Output = child.Output;
  Id = child.Id;
  ConsoleKind = TConsoleKind::Pipes;
  return RunStarted;
}

// The host gets two pipes by handle number: the commands it reads and the console it writes,
// and nothing else of this program's handles. Answers nothing when the host itself could not
// be started.
std::optional<int> TServerProcess::StartHosted(const TStartCommand& command,
                                               const std::string& host, const std::string& log) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE commandsRead = nullptr, commandsWrite = nullptr, outRead = nullptr, outWrite = nullptr;
  if (!CreatePipe(&commandsRead, &commandsWrite, &inherit, 0)) return RunOutOfResources;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 1 << 20)) {
    CloseHandle(commandsRead);
    CloseHandle(commandsWrite);
    return RunOutOfResources;
  }
  SetHandleInformation(commandsWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE inherited[2] = {commandsRead, outWrite};
  SIZE_T listSize = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
  std::vector<char> list(listSize);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  const bool listed = InitializeProcThreadAttributeList(attributes, 1, 0, &listSize) &&
                      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                inherited, sizeof inherited, nullptr, nullptr);
  // No standard handles: the host gets a console of its own, without a window, in which the
  // server's pseudo console is made.
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = attributes;
  const std::wstring file = WideName(host);
  std::wstring line = WideName(HostCommandLine(host, reinterpret_cast<intptr_t>(commandsRead),
                                               reinterpret_cast<intptr_t>(outWrite), log, command));
  PROCESS_INFORMATION info{};
  const BOOL ok = listed && CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, TRUE,
                                           CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                           nullptr, &startup.StartupInfo, &info);
  if (listed) DeleteProcThreadAttributeList(attributes);
  CloseHandle(commandsRead);
  CloseHandle(outWrite);
  if (!ok) {
    CloseHandle(commandsWrite);
    CloseHandle(outRead);
    return std::nullopt;
  }
  CloseHandle(info.hThread);
  Process = info.hProcess;
  Input = commandsWrite;
  Output = outRead;

  std::string first;
  std::optional<THostHeader> header;
  if (ReadFirstLine(outRead, info.hProcess, first, Early)) header = ParseHostHeader(first);
  if (!header || !IsStarted(header->Result)) {
    const int result = header ? header->Result : RunOtherFailure;
    if (!header) TerminateProcess(info.hProcess, 1);
    Close();
    return result;
  }
  HANDLE server = nullptr;
  if (DuplicateHandle(info.hProcess, reinterpret_cast<HANDLE>(header->Server), GetCurrentProcess(),
                      &server, PROCESS_TERMINATE | SYNCHRONIZE, FALSE, 0))
    Server = server;
  Id = header->Id;
  ConsoleKind = header->Kind;
  Hosted = true;
  return RunStarted;
}

bool TServerProcess::Read(std::string& into, int waitMs, size_t maxBytes) {
  if (!Output || OutputEnded) return false;
  const size_t start = into.size();
  if (!Early.empty()) {
    into.append(Early);
    Early.clear();
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (into.size() - start >= maxBytes) return true;
    DWORD available = 0;
    if (!PeekNamedPipe(static_cast<HANDLE>(Output), nullptr, 0, nullptr, &available, nullptr)) {
      // The writer has gone. Wine says so while bytes it wrote are still in the pipe: they
      // are read to the pipe's end (at most its megabyte), which a read then says at once.
      std::string rest(65536, '\0');
      DWORD got = 0;
      while (ReadFile(static_cast<HANDLE>(Output), rest.data(), static_cast<DWORD>(rest.size()),
                      &got, nullptr) &&
             got > 0)
        into.append(rest.data(), got);
      OutputEnded = true;
      return into.size() > start;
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
  if (!Process || Ended()) return;
  TerminateProcess(static_cast<HANDLE>(Server ? Server : Process), 1);
}

int TServerProcess::OutputDescriptor() const { return -1; }

// A hosted server: the host is told (its commands end) and says it has taken over by ending
// its console here, after what it sent before.
TReleasedProcess TServerProcess::Release() {
  TReleasedProcess released;
  released.Output = reinterpret_cast<intptr_t>(Output);
  released.Id = Id;
  if (Hosted) {
    released.Hosted = true;
    released.Output = -1;
    CloseHandleOf(Input);
    const auto until = std::chrono::steady_clock::now() + HandOverTime;
    while (Read(released.Last, 20, size_t{1} << 20) && std::chrono::steady_clock::now() < until) {
    }
    Close();
    return released;
  }
  Output = nullptr;
  Close();
  return released;
}

void TServerProcess::Close() {
  CloseHandleOf(Process);
  CloseHandleOf(Server);
  CloseHandleOf(Input);
  CloseHandleOf(Output);
  Id = 0;
}

#else

namespace {

// The report of a child that could not become the server, written through a close-on-exec
// pipe: the pipe ends empty when the exec succeeded. A keeper reports the server's id first.
struct TReport {
  int Errno;
  int ChangingDir;
  int Id;
};

void WriteReport(int report, const TReport& what) {
  ssize_t ignored = write(report, &what, sizeof what);
  (void)ignored;
}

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
  TReport failure{0, 1, 0};
  if (dir[0] == '\0' || chdir(dir) == 0) {
    failure.ChangingDir = 0;
    execv(file, argv);
  }
  failure.Errno = errno;
  WriteReport(report, failure);
  _exit(127);
}

// The decimal digits of a number, written without the heap (after a fork).
void Digits(long value, char* into) {
  char reversed[24];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 23);
  while (n > 0) *into++ = reversed[--n];
  *into = '\0';
}

// What the keeper's program is started with; its texts are filled in after the fork.
struct TKeeperCall {
  std::string Program;
  char Run[4] = "run";
  char Keep[7] = "--keep";
  char Status[24] = {};
  char Id[24] = {};
  std::vector<char*> Argv;
};

// The server's keeper: a process of its own (adopted by the system, so that it outlives this
// program), the server's parent, which writes the server's end into the status pipe. It
// becomes the keeper program (small, unlike a copy of this one); where that cannot start it
// keeps the server as it is.
[[noreturn]] void RunKeeper(int terminal, const char* dir, const char* file, char* const argv[],
                            int report, int status, TKeeperCall& keeper) {
  setsid();  // away from this program's terminal and its signals
  const pid_t kept = fork();
  if (kept != 0) _exit(kept < 0 ? 127 : 0);
  const pid_t server = fork();
  if (server == 0) RunChild(terminal, dir, file, argv, report);
  if (server < 0) {
    WriteReport(report, TReport{errno, 0, 0});
    _exit(127);
  }
  WriteReport(report, TReport{0, 0, server});
  close(report);  // its end tells this program that the server runs
  // Nothing of this program's stays open in the keeper: not its streams, not its files.
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (null > 2) close(null);
  }
#ifdef CLOSE_RANGE_CLOEXEC
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
  fcntl(status, F_SETFD, 0);
  Digits(status, keeper.Status);
  Digits(server, keeper.Id);
  execv(keeper.Program.c_str(), keeper.Argv.data());
  _exit(KeepServer(status, server));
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

bool ReadReport(int report, TReport& into) {
  ssize_t got;
  while ((got = read(report, &into, sizeof into)) < 0 && errno == EINTR) {
  }
  return got == static_cast<ssize_t>(sizeof into);
}

}  // namespace

int KeepServer(int status, int64_t serverId) {
  int how = 0;
  pid_t got;
  while ((got = waitpid(static_cast<pid_t>(serverId), &how, 0)) < 0 && errno == EINTR) {
  }
  if (got < 0) return 1;
  const TKeptEnd end{WIFSIGNALED(how) ? 1 : 0, WIFSIGNALED(how) ? WTERMSIG(how) : WEXITSTATUS(how)};
  ssize_t ignored = write(status, &end, sizeof end);
  (void)ignored;
  return 0;
}

int TServerProcess::Start(const TStartCommand& command, const std::string& keeperProgram,
                          const std::string&) {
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
  int status[2] = {-1, -1};
  const bool kept = !keeperProgram.empty();
  if (pipe2(report, O_CLOEXEC) != 0) {
    close(terminal);
    close(master);
    return RunOutOfResources;
  }
  if (kept && pipe2(status, O_CLOEXEC) != 0) {
    close(report[0]);
    close(report[1]);
    close(terminal);
    close(master);
    return RunOutOfResources;
  }

  std::vector<std::string> args = command.Args;
  args.insert(args.begin(), command.File);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  TKeeperCall keeper;
  keeper.Program = keeperProgram;
  keeper.Argv = {keeper.Program.data(), keeper.Run, keeper.Keep, keeper.Status, keeper.Id, nullptr};

  const pid_t child = fork();
  if (child == 0) {
    if (kept)
      RunKeeper(terminal, command.Dir.c_str(), command.File.c_str(), argv.data(), report[1],
                status[1], keeper);
    RunChild(terminal, command.Dir.c_str(), command.File.c_str(), argv.data(), report[1]);
  }
  const int forkError = errno;
  close(terminal);
  close(report[1]);
  if (kept) close(status[1]);
  const auto fail = [&](int result) {
    close(report[0]);
    if (kept) close(status[0]);
    close(master);
    return result;
  };
  if (child < 0)
    return fail(forkError == ENOMEM || forkError == EAGAIN ? RunOutOfMemory : RunOtherFailure);
  pid_t server = child;
  if (kept) {
    // The child only made the keeper, and is gone at once.
    int how = 0;
    while (waitpid(child, &how, 0) < 0 && errno == EINTR) {
    }
    TReport id{0, 0, 0};
    if (!ReadReport(report[0], id)) return fail(RunOtherFailure);
    if (id.Id <= 0) return fail(StartFailure(id.Errno, false));
    server = id.Id;
  }
  TReport failure{0, 0, 0};
  if (ReadReport(report[0], failure)) {
    if (!kept) {
      int how = 0;
      while (waitpid(child, &how, 0) < 0 && errno == EINTR) {
      }
    }
    return fail(StartFailure(failure.Errno, failure.ChangingDir != 0));
  }
  close(report[0]);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  if (kept) {
    fcntl(status[0], F_SETFL, fcntl(status[0], F_GETFL) | O_NONBLOCK);
    Status = status[0];
  }
  Terminal = master;
  Id = server;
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
  if (Status >= 0) {
    // The keeper's word; without one (the keeper gone), the end once the server has gone.
    TKeptEnd kept{0, 0};
    ssize_t got;
    while ((got = read(Status, &kept, sizeof kept)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof kept))
      End = TProcessEnd{kept.Signalled != 0, kept.Code};
    else if (got < 0 && errno == EAGAIN)
      return std::nullopt;
    else if (kill(static_cast<pid_t>(Id), 0) == 0 || errno != ESRCH)
      return std::nullopt;
    else
      End = TProcessEnd{false, -1};
    return End;
  }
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
  TReleasedProcess released;
  released.Output = Terminal;
  released.Id = Id;
  released.Status = Status;
  Status = -1;
  Terminal = -1;
  Id = 0;
  Close();
  return released;
}

void TServerProcess::Close() {
  if (Terminal >= 0) close(Terminal);
  Terminal = -1;
  // A server that ended is reaped, so that no zombie stays behind (a kept one by its keeper).
  if (Id != 0 && !End) Ended();
  if (Status >= 0) close(Status);
  Status = -1;
  Id = 0;
}

#endif
