// The relay: a double fork that hands the terminal over, and the loop that reads it on.
#include "core/run/URelay.h"

#include <optional>

#include "core/run/UConsoleLog.h"
#include "core/text/UConst.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>
#endif

#ifdef _WIN32

// The host of a hosted server writes its log on: there is nothing to start.
bool StartRelay(const std::string&, const TReleasedProcess& server, const std::string&) {
  return server.Hosted;
}

int RelayConsole(int, int64_t, const std::string&, int) { return 0; }

#else

bool StartRelay(const std::string& cli, const TReleasedProcess& server, const std::string& log) {
  const int fd = static_cast<int>(server.Output);
  if (fd < 0 || server.Id <= 0) return false;
  std::vector<std::string> args = {cli,
                                   "run",
                                   "--relay",
                                   std::to_string(fd),
                                   std::to_string(server.Id),
                                   log,
                                   std::to_string(server.Status)};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;

  // fork, setsid, fork again: the relay is adopted by the system and outlives the editor.
  const pid_t middle = fork();
  if (middle < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (middle == 0) {
    setsid();
    if (fork() == 0) {
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
      }
      fcntl(fd, F_SETFD, 0);  // the terminal and the status pipe stay open across the exec
      if (server.Status >= 0) fcntl(server.Status, F_SETFD, 0);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execv(cli.c_str(), argv.data());
      const char failed = 1;
      ssize_t ignored = write(report[1], &failed, 1);
      (void)ignored;
    }
    _exit(0);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  char failed = 0;
  ssize_t got;
  while ((got = read(report[0], &failed, 1)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  return got == 0;
}

namespace {

// The keeper's word on the server's end, waited for up to waitMs.
std::optional<TProcessEnd> KeptEnd(int status, int waitMs) {
  if (status < 0) return std::nullopt;
  pollfd wait{status, POLLIN, 0};
  if (poll(&wait, 1, waitMs) <= 0) return std::nullopt;
  TKeptEnd end{0, 0};
  if (read(status, &end, sizeof end) != static_cast<ssize_t>(sizeof end)) return std::nullopt;
  return TProcessEnd{end.Signalled != 0, end.Code};
}

}  // namespace

int RelayConsole(int fd, int64_t processId, const std::string& log, int status) {
  if (!isatty(fd)) return 2;
  // Nobody reads the relay's own streams; a hang-up of a terminal is no reason to stop.
  signal(SIGHUP, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  TConsoleLog file;
  file.Open(log);
  std::vector<char> buffer(65536);
  bool atLineStart = true;
  for (;;) {
    pollfd wait{fd, POLLIN, 0};
    const int ready = poll(&wait, 1, 1000);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      const ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n > 0) {
        file.Write(std::string_view(buffer.data(), static_cast<size_t>(n)));
        atLineStart = buffer[static_cast<size_t>(n) - 1] == '\n';
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      break;  // EIO: the terminal's last other holder has gone
    }
    if (kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH) break;
  }
  // The keeper writes the end once it has reaped the server, just after its terminal closed.
  const std::optional<TProcessEnd> end = KeptEnd(status, 5000);
  file.Write(ConsoleNote(end ? EndMessage(*end) : std::string(Const::MsgRelayEnded), atLineStart));
  return 0;
}

#endif
