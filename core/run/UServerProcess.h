// A server process that the program watches: started on a pseudo-terminal (on Windows with
// pipes), its console read as it comes, commands written to its standard input, its end learnt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/run/UHostProtocol.h"
#include "core/run/UServerCommand.h"

// How a process ended: its exit code, or the signal that killed it.
struct TProcessEnd {
  bool Signalled = false;
  int Code = 0;  // the exit code, or the signal's number
};

// The line a console shows for an end: "Server ended: exit code N" or "... killed by signal N".
std::string EndMessage(const TProcessEnd& end);

// The end a server's keeper writes into its status pipe (POSIX).
struct TKeptEnd {
  int32_t Signalled;
  int32_t Code;
};

// The keeper's work (vostrel-cli run --keep FD PID, or a copy of this program where that
// cannot start): waits for its child serverId and writes its end into fd status. Answers 0.
int KeepServer(int status, int64_t serverId);

// What a process left running hands over: its terminal's handle and its id. On Windows a
// server with a host needs no relay (the host writes its log on); what came from it before
// the hand-over is Last.
struct TReleasedProcess {
  intptr_t Output = -1;
  int64_t Id = 0;
  int Status = -1;  // POSIX: the keeper's status pipe, which gives the server's end
  bool Hosted = false;
  std::string Last;
};

class TServerProcess {
 public:
  TServerProcess() = default;
  // Closes the handles; a server still running is left alone (on a terminal nobody reads
  // any more, which a POSIX server takes as a hang-up).
  ~TServerProcess();
  TServerProcess(const TServerProcess&) = delete;
  TServerProcess& operator=(const TServerProcess&) = delete;

  // Starts the command in its working directory and answers the result number of
  // UServerStart (RunStarted when it runs). POSIX: on a new pseudo-terminal without echo, as
  // the leader of its own session; its output arrives line by line, not in 4 KiB blocks. Its
  // parent is then its keeper, the program host (vostrel-cli) in a process of its own, so that
  // its end is learnt even after this program has gone (with no host: this program).
  // Windows: through the host program (vostrel-cli), which runs it on a pseudo console and
  // writes its log (log) once this program lets it go; with pipes of its own when there is
  // no host (host empty, or it cannot be started).
  int Start(const TStartCommand& command, const std::string& host = {},
            const std::string& log = {});
  // How its console comes: a terminal, a pseudo console, or pipes (a server's C runtime may
  // then hold its output back in blocks).
  TConsoleKind Kind() const { return ConsoleKind; }
  // Started, and its end not yet learnt.
  bool Running() const { return Id != 0 && !End; }
  int64_t ProcessId() const { return Id; }

  // Appends what the server printed, waiting up to waitMs for the first bytes and taking at
  // most maxBytes. False once nothing more can come (the server and every holder of its
  // terminal or pipe gone).
  bool Read(std::string& into, int waitMs, size_t maxBytes);
  // Writes one command line to the server's standard input. Control characters (line breaks
  // among them) are left out, so that one line typed stays one command.
  bool Send(std::string_view line);
  // The end, once the process has ended (asked without waiting).
  std::optional<TProcessEnd> Ended();
  // Asks the system to end the server (POSIX: SIGTERM to its process group), or ends it
  // outright (SIGKILL; on Windows both end it at once, with exit code 1).
  void Terminate();
  void Kill();

  // POSIX: the descriptor that becomes readable when output arrives (-1 when none).
  int OutputDescriptor() const;
  // Gives up the process without ending it: the terminal's handle, no longer closed here, for
  // a relay that reads on (Windows: its host reads on); the end is then no longer learnt here.
  TReleasedProcess Release();

 private:
  void Close();

  int64_t Id = 0;
  std::optional<TProcessEnd> End;
  bool OutputEnded = false;
  TConsoleKind ConsoleKind = TConsoleKind::Terminal;
#ifdef _WIN32
  std::optional<int> StartHosted(const TStartCommand& command, const std::string& host,
                                 const std::string& log);
  int StartDirect(const TStartCommand& command);

  void* Process = nullptr;  // the server's, or its host's, whose exit code is the server's
  void* Server = nullptr;   // the server's own, for ending it (null: Process is the server)
  void* Input = nullptr;
  void* Output = nullptr;
  std::string Early;  // what came with the host's first line
  bool Hosted = false;
#else
  int Terminal = -1;
  int Status = -1;  // the keeper's status pipe, when it has one
#endif
};
