// One server under watch: its process and its log, Stop and Restart, and the restart of a
// server that dies. The editor's console window and vostrel-cli run both drive it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/run/UConsoleLog.h"
#include "core/run/UServerCommand.h"
#include "core/run/UServerProcess.h"

using TConsoleClock = std::chrono::steady_clock;
using TMillis = std::chrono::milliseconds;

// At most Count restarts within Minutes minutes.
struct TRestartRule {
  int Count = 5;
  int Minutes = 10;
};

// "N/M" as the command line gives it: N restarts (0 or more) in M minutes (1 or more).
std::optional<TRestartRule> ParseRestartRule(std::string_view text);

// How long the console waits: before a restart; for the server's own quit before it ends the
// process, and for that before it kills it; within which an end with status 255 is a failed
// start; and without any output before it says so.
struct TConsoleTimes {
  TMillis RestartDelay{3000};
  TMillis QuitGrace{5000};
  TMillis TerminateGrace{2000};
  TMillis EarlyEnd{10000};
  TMillis Quiet{10000};
};

// What follows an end the console did not ask for.
enum class TRestartChoice { Stay, Restart, FailedStart, GiveUp };

// The rule for an end: none when restarts are off or the end was asked for (Stop, a typed
// quit); none for status 255 within the first seconds (the server could not start: a port in
// use, a missing IWAD or configuration); none once rule.Count restarts lie within the window.
TRestartChoice ChooseRestart(bool restartOn, bool endAsked, const TProcessEnd& end, TMillis upTime,
                             TMillis earlyEnd, size_t restartsInWindow, const TRestartRule& rule);

enum class TConsoleState { Idle, Running, Stopping, Waiting, Ended };

// The port the server listens on: the value of the first "-port" argument (the server takes
// the first), else 10666.
int ServerPort(const TStartCommand& command);

class TServerConsole {
 public:
  // Receives the console's bytes: the server's output as it came and the console's own lines.
  using TSink = std::function<void(std::string_view bytes)>;

  TServerConsole(TStartCommand command, std::string logPath, TSink sink, TConsoleTimes times = {});

  // Starts the server and answers the result number (RunStarted when it runs); a failure's
  // message goes to the console as well.
  int Start();
  // A command line to the server, shown after "> ". A typed quit counts as a stop.
  bool Send(std::string_view line);
  // The server's quit; the process ended after QuitGrace if it is still there. A restart
  // that was waiting is called off.
  void Stop();
  // Stop without the wait for the server's own quit: the process is asked to end now (and
  // killed TerminateGrace later); asked again, killed at once. A second Ctrl+C in a shell.
  void StopNow();
  // Stop, then a start once it has ended; at once when it is not running.
  void Restart();
  // Windows: the program that hosts the server (vostrel-cli), so that it runs on a pseudo
  // console and can be left running; without one it runs on pipes.
  void SetHost(std::string program) { Host = std::move(program); }
  void SetRestartOn(bool on) { RestartOn = on; }
  bool IsRestartOn() const { return RestartOn; }
  void SetRestartRule(const TRestartRule& rule) { Rule = rule; }
  const TRestartRule& RestartRule() const { return Rule; }

  // Moves the console on: reads what arrived (waiting up to waitMs, at most maxBytes), notes
  // the end, and runs the timers of Stop and of a restart.
  void Pump(int waitMs, size_t maxBytes = size_t{1} << 20);

  TConsoleState State() const { return Now; }
  // Running, stopping or waiting to restart: the console holds its port.
  bool IsActive() const;
  int64_t ProcessId() const { return Process.ProcessId(); }
  const std::optional<TProcessEnd>& LastEnd() const { return End; }
  // When it ended, as TimeStamp gives it.
  const std::string& EndTime() const { return EndedAt; }
  const TStartCommand& Command() const { return StartCommand; }
  const std::string& LogPath() const { return Log.Path(); }
  // POSIX: the descriptor to wait on for output (-1 when none).
  int OutputDescriptor() const { return Process.OutputDescriptor(); }

  // Lets the running server go on without this console (for a relay); it is Idle then. What
  // came up to the hand-over is shown and logged first.
  TReleasedProcess Release();

 private:
  void Say(std::string_view line);
  void Emit(std::string_view bytes);
  void Ended(const TProcessEnd& end);
  void AfterEnd();

  TStartCommand StartCommand;
  std::string Host;
  TSink Sink;
  TConsoleTimes Times;
  TConsoleLog Log;
  TServerProcess Process;
  TConsoleState Now = TConsoleState::Idle;
  std::optional<TProcessEnd> End;
  std::string EndedAt;
  TRestartRule Rule;
  bool RestartOn = false;
  bool LogOpen = false;
  bool EndAsked = false;
  bool StartAfterEnd = false;
  bool Terminated = false;
  bool HeardAnything = false;
  bool SaidQuiet = false;
  bool AtLineStart = true;
  std::string TypedLater;  // typed lines to show once the server's line in progress ends
  TConsoleClock::time_point StartedAt;
  TConsoleClock::time_point Deadline;
  std::deque<TConsoleClock::time_point> Restarts;
};
