// vostrel-cli run and unit: the server of the last start watched from a shell, and the
// systemd unit that runs it so.
#include "cli/UCliRun.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "core/run/ULastStart.h"
#include "core/run/URelay.h"
#include "core/run/UServerConsole.h"
#include "core/run/UServerHost.h"
#include "core/run/UServerStart.h"
#include "core/settings/UIni.h"
#include "core/settings/UState.h"
#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UNativeName.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace {

constexpr int ExitUsage = 2;
constexpr TRestartRule UnitRule{5, 10};

// A call of run or unit: FILE [--doomdir DIR] [--restart N/M], options before or after FILE.
struct TRunCall {
  std::string File;
  std::optional<std::string> DoomDir;
  std::optional<TRestartRule> Rule;
};

std::optional<TRunCall> ParseRunCall(const std::vector<std::string>& args) {
  TRunCall call;
  bool hasFile = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--doomdir" && hasValue) {
      call.DoomDir = args[++i];
    } else if (arg == "--restart" && hasValue) {
      call.Rule = ParseRestartRule(args[++i]);
      if (!call.Rule) return std::nullopt;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return std::nullopt;
    } else if (hasFile) {
      return std::nullopt;
    } else {
      call.File = arg;
      hasFile = true;
    }
  }
  if (!hasFile || call.File.empty() || HoldsLineBreak(call.File)) return std::nullopt;
  if (call.DoomDir && (call.DoomDir->empty() || HoldsLineBreak(*call.DoomDir))) return std::nullopt;
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(NativePath(call.File), ec);
  if (!ec) call.File = NameOfPath(absolute);
  return call;
}

// The call with the settings read; nothing after a usage error (the usage shown).
std::optional<TRunCall> ReadRunCall(const std::vector<std::string>& args, std::ostream& err) {
  std::optional<TRunCall> call = ParseRunCall(args);
  if (!call) {
    err << Const::CliUsage;
    return std::nullopt;
  }
  GlobalIni.ReadSettingsFile();
  return call;
}

// The start the Run dialog made last, on FILE; nothing (after a message) when the settings
// name no server.
std::optional<TStartCommand> CommandFor(const TRunCall& call, std::ostream& err) {
  const std::string doomDir = CliDoomDir(call.DoomDir, call.File);
  if (GlobalIni.ServExe == Unset || GlobalIni.ServExe.empty()) {
    err << Const::CliNoServer << GlobalIni.IniFile() << '\n';
    return std::nullopt;
  }
  TRunChoices choices = LoadLastStart(StateFilePath(GlobalIni.IniFile()));
  choices.RunFileName = call.File;
  return ServerCommand(LaunchOf(doomDir, GlobalIni.ServExe, choices));
}

// Ctrl+C (and a service's stop) is Stop: the server's quit, then the process ended; each
// further one hurries that on, as a shell user expects of a second Ctrl+C.
std::atomic<int> StopsAsked{0};

#ifdef _WIN32
BOOL WINAPI OnConsoleBreak(DWORD) {
  ++StopsAsked;
  return TRUE;
}
void CatchStop() { SetConsoleCtrlHandler(OnConsoleBreak, TRUE); }
#else
void OnStopSignal(int) { ++StopsAsked; }
void CatchStop() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}
#endif

// The lines typed on standard input, read on a thread of their own, since a blocking read
// is the one way that works on every system's console; the thread is left blocked at exit.
class TTypedLines {
 public:
  TTypedLines() {
    std::thread([] {
      char buffer[4096];
      while (std::fgets(buffer, sizeof buffer, stdin)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::lock_guard<std::mutex> lock(Lock);
        Lines.push_back(std::move(line));
      }
    }).detach();
  }
  std::deque<std::string> Take() {
    std::lock_guard<std::mutex> lock(Lock);
    return std::exchange(Lines, {});
  }

 private:
  // Shared with the detached thread, which may outlive this object at exit: kept static.
  static inline std::mutex Lock;
  static inline std::deque<std::string> Lines;
};

int StatusOf(const std::optional<TProcessEnd>& end) {
  if (!end) return 1;
  return end->Signalled ? 128 + end->Code : end->Code;
}

// A word of a unit's ExecStart in double quotes, with systemd's escapes: a backslash and a
// quote escaped, "%" and "$" doubled, so that no path turns into a specifier or a variable.
std::string UnitWord(std::string_view word) {
  std::string quoted = "\"";
  for (const char c : word) {
    if (c == '\\' || c == '"') quoted.push_back('\\');
    if (c == '%' || c == '$') quoted.push_back(c);
    quoted.push_back(c);
  }
  return quoted + "\"";
}

// A path setting of a unit takes no quotes; only its specifiers need doubling.
std::string UnitPath(std::string_view path) {
  std::string text;
  for (const char c : path) {
    if (c == '%') text.push_back('%');
    text.push_back(c);
  }
  return text;
}

std::string OwnProgram() {
#ifdef _WIN32
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return NameBytes(std::wstring_view(path, n));
#else
  std::error_code ec;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("vostrel-cli") : NameOfPath(path);
#endif
}

std::string UserName() {
#ifdef _WIN32
  const char* name = std::getenv("USERNAME");
  return name ? name : "";
#else
  const passwd* entry = getpwuid(geteuid());
  return entry && entry->pw_name ? entry->pw_name : "";
#endif
}

}  // namespace

int RunServerCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::optional<TRunCall> call = ReadRunCall(args, err);
  if (!call) return ExitUsage;
  const std::optional<TStartCommand> command = CommandFor(*call, err);
  if (!command) return ExitUsage;

  const auto write = [&out](std::string_view bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
  };
  TServerConsole console(*command, ConsoleLogPath(call->File, FolderPart(GlobalIni.IniFile())),
                         write);
  console.SetHost(OwnProgram());
  if (call->Rule) {
    console.SetRestartOn(true);
    console.SetRestartRule(*call->Rule);
  }
  CatchStop();
  const int result = console.Start();
  if (!IsStarted(result)) return ExitUsage;
  TTypedLines typed;
  int stopsDone = 0;
  while (console.IsActive()) {
    for (const int asked = StopsAsked; stopsDone < asked; ++stopsDone) {
      if (stopsDone == 0)
        console.Stop();
      else
        console.StopNow();
    }
    for (const std::string& line : typed.Take()) console.Send(line);
    console.Pump(50);
  }
  return StatusOf(console.LastEnd());
}

int RunRelayCli(const std::vector<std::string>& args) {
  if (args.size() < 2 || args[0] != "run") return -1;
  if (args[1] == "--keep" && args.size() == 4) {
#ifdef _WIN32
    return ExitUsage;
#else
    const int status = std::atoi(args[2].c_str());
    const long long pid = std::atoll(args[3].c_str());
    if (status < 3 || pid <= 0) return ExitUsage;
    return KeepServer(status, pid);
#endif
  }
  if (args[1] != "--relay" || args.size() != 6) return -1;
  const int fd = std::atoi(args[2].c_str());
  const long long pid = std::atoll(args[3].c_str());
  const int status = std::atoi(args[5].c_str());
  if (fd < 3 || pid <= 0) return ExitUsage;
  return RelayConsole(fd, pid, args[4], status >= 3 ? status : -1);
}

bool RunHostCli(const std::vector<std::string>& args, int& status) {
#ifndef _WIN32
  (void)args;
  (void)status;
  return false;  // a POSIX server runs on a terminal of this program's own
#else
  if (args.size() != 8 || args[0] != "run" || args[1] != "--host") return false;
  const long long commands = std::atoll(args[2].c_str());
  const long long output = std::atoll(args[3].c_str());
  if (commands <= 0 || output <= 0) {
    status = ExitUsage;
    return true;
  }
  TStartCommand command;
  command.Dir = args[5];
  command.File = args[6];
  command.Params = args[7];
  status =
      HostServer(static_cast<intptr_t>(commands), static_cast<intptr_t>(output), args[4], command);
  return true;
#endif
}

int PrintUnit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::optional<TRunCall> call = ReadRunCall(args, err);
  if (!call) return ExitUsage;
  const std::string doomDir = CliDoomDir(call->DoomDir, call->File);
  const TRestartRule rule = call->Rule.value_or(UnitRule);
  const std::string user = UserName();
  const std::string name = call->File.substr(FolderPart(call->File).size());
  out << "# " << Const::AppTitle << ": the ZDaemon server on " << call->File << "\n"
      << "# Install as /etc/systemd/system/NAME.service; vostrel-cli restarts the server.\n"
      << "# Run it as the user "
      << (user.empty() ? std::string("who owns the DOOM directory") : user)
      << ", who owns its settings (state.ini, vsl.ini) and its log.\n"
      << "[Unit]\n"
      << "Description=ZDaemon server on " << UnitPath(name) << "\n"
      << "After=network-online.target\n"
      << "Wants=network-online.target\n\n"
      << "[Service]\n"
      << "Type=simple\n";
  if (!user.empty()) out << "User=" << UnitPath(user) << "\n";
  out << "WorkingDirectory=" << UnitPath(doomDir) << "\n"
      << "ExecStart=" << UnitWord(OwnProgram()) << " run " << UnitWord(call->File) << " --doomdir "
      << UnitWord(doomDir) << " --restart " << rule.Count << "/" << rule.Minutes << "\n"
      << "Restart=no\n"
      << "KillMode=mixed\n"
      << "TimeoutStopSec=15\n\n"
      << "[Install]\n"
      << "WantedBy=multi-user.target\n";
  return 0;
}
