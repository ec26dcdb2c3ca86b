// A server process that the program watches: started on a pseudo-terminal (on Windows with
// pipes), its console read as it comes, commands written to its standard input, its end learnt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/run/UServerCommand.h"

// How a process ended: its exit code, or the signal that killed it.
struct TProcessEnd {
  bool Signalled = false;
  int Code = 0;  // the exit code, or the signal's number
};

// The line a console shows for an end: "Server ended: exit code N" or "... killed by signal N".
std::string EndMessage(const TProcessEnd& end);

// What a process left running hands over: its terminal's handle and its id.
struct TReleasedProcess {
  intptr_t Output = -1;
  int64_t Id = 0;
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
  // the leader of its own session; its output arrives line by line, not in 4 KiB blocks.
  int Start(const TStartCommand& command);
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
  // outright (SIGKILL; on Windows both end it at once).
  void Terminate();
  void Kill();

  // POSIX: the descriptor that becomes readable when output arrives (-1 when none).
  int OutputDescriptor() const;
  // Gives up the process without ending it: the terminal's handle, no longer closed here, for
  // a relay that reads on; the end is then no longer learnt here.
  TReleasedProcess Release();

 private:
  void Close();

  int64_t Id = 0;
  std::optional<TProcessEnd> End;
  bool OutputEnded = false;
#ifdef _WIN32
  void* Process = nullptr;
  void* Input = nullptr;
  void* Output = nullptr;
#else
  int Terminal = -1;
#endif
};
