// The watched server: start, output to log and sink, Stop's steps, the restart rule.
#include "core/run/UServerConsole.h"

#include <charconv>
#include <initializer_list>
#include <utility>

#include "core/run/ULaunch.h"
#include "core/run/URunParams.h"
#include "core/run/UServerStart.h"
#include "core/text/UConst.h"
#include "core/text/ULetterCase.h"

namespace {

// The whole text must be one decimal number: from_chars stops at the first other character, so
// "12x", " 5" and "+5" give nothing, as do an empty text and a value too large for int. A minus
// sign is read, so callers check the range themselves.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The pieces are views. Temporary strings such as Seconds(...) live until the end of the calling
// expression, long enough to be copied here.
std::string Concat(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text.append(piece);
  return text;
}

// Rounds up to whole seconds: 3000 ms gives 3, 1500 ms gives (1500 + 999) / 1000 = 2, and 1 ms
// gives 1 rather than 0.
std::string Seconds(TMillis time) { return std::to_string((time.count() + 999) / 1000); }

// Blanks around the word and semicolons after it are cut off, so "  quit ; " matches. A line of
// only blanks and semicolons has no last character to find and is no quit.
bool IsQuit(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  const size_t last = line.find_last_not_of(" \t;");
  return last != std::string_view::npos && last >= first &&
         LowerAZ(line.substr(first, last - first + 1)) == "quit";
}

}  // namespace

// "5/10" gives Count 5 and Minutes 10. "5/10/2" fails, because everything after the first slash
// must be a number.
std::optional<TRestartRule> ParseRestartRule(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<int> count = Number(text.substr(0, slash));
  const std::optional<int> minutes = Number(text.substr(slash + 1));
  if (!count || !minutes || *count < 0 || *minutes < 1) return std::nullopt;
  return TRestartRule{*count, *minutes};
}

// The order decides: an asked-for end wins over all else, and a failed start is named as such even
// when the limit is reached too. With 5/10, a sixth end while five restarts lie in the window
// gives up; a Count of 0 gives up at the first.
TRestartChoice ChooseRestart(bool restartOn, bool endAsked, const TProcessEnd& end, TMillis upTime,
                             TMillis earlyEnd, size_t restartsInWindow, const TRestartRule& rule) {
  if (!restartOn || endAsked) return TRestartChoice::Stay;
  // For a signalled end Code holds the signal's number, not an exit status, so it is left out of
  // this test.
  if (!end.Signalled && end.Code == 255 && upTime < earlyEnd) return TRestartChoice::FailedStart;
  if (restartsInWindow >= static_cast<size_t>(rule.Count)) return TRestartChoice::GiveUp;
  return TRestartChoice::Restart;
}

int ServerPort(const TStartCommand& command) {
#ifdef _WIN32
  const std::vector<std::string> args = SplitWords(command.Params);
#else
  const std::vector<std::string>& args = command.Args;
#endif
  const std::optional<std::string> port = FirstOptionValue(args, "-port");
  const std::optional<int> number = port ? Number(*port) : std::nullopt;
  return number ? *number : Const::DefaultServerPort;
}

TServerConsole::TServerConsole(TStartCommand command, std::string logPath, TSink sink,
                               TConsoleTimes times)
    : StartCommand(std::move(command)), Sink(std::move(sink)), Times(times) {
  if (!logPath.empty()) LogOpen = Log.Open(logPath);
}

bool TServerConsole::IsActive() const {
  return Now == TConsoleState::Running || Now == TConsoleState::Stopping ||
         Now == TConsoleState::Waiting;
}

int TServerConsole::Start() {
  if (Now == TConsoleState::Running || Now == TConsoleState::Stopping) return RunStarted;
  Log.Start(ShownCommand(StartCommand));
  const int result = Process.Start(StartCommand, Host, Log.Path());
  // Cleared at every start, or an earlier Stop would make the new server's own death count as
  // asked for.
  EndAsked = StartAfterEnd = Terminated = HeardAnything = SaidQuiet = false;
  if (!IsStarted(result)) {
    std::string message(RunResultMessage(result));
    for (char& c : message)
      if (c == '\r') c = ' ';
    Say(message.empty() ? std::string(Const::MsgServerNotStarted) : message);
    // Pump does nothing in this state, so an automatic restart that fails to start is not tried
    // again.
    Now = TConsoleState::Ended;
    return result;
  }
  StartedAt = TConsoleClock::now();
  End.reset();
  Now = TConsoleState::Running;
  Say(StartedMessage(Process.ProcessId()));
  if (Process.Kind() == TConsoleKind::Pipes) Say(Const::MsgPipesOnly);
  if (!LogOpen && !Log.Path().empty()) Say(std::string(Const::MsgLogNotWritten).append(Log.Path()));
  return result;
}

bool TServerConsole::Send(std::string_view line) {
  if (Now != TConsoleState::Running && Now != TConsoleState::Stopping) return false;
  // A typed line shows on a line of its own: while the server is within one of its lines (a
  // prompt, or a line that arrives in parts), once that line ends.
  std::string shown = std::string(Const::ConsoleTypedMark).append(line).append("\n");
  if (AtLineStart)
    Emit(shown);
  else
    TypedLater += shown;
  // Only the flag is set: the state and Deadline stay as they are, so a typed quit starts no
  // countdown to Terminate.
  if (IsQuit(line)) EndAsked = true;
  return Process.Send(line);
}

void TServerConsole::Stop() {
  if (Now == TConsoleState::Waiting) {
    Say(Const::MsgRestartCalledOff);
    Now = TConsoleState::Ended;
    return;
  }
  if (Now != TConsoleState::Running) return;
  EndAsked = true;
  Process.Send(Const::ServerQuit);
  Say(Const::MsgStopping);
  Now = TConsoleState::Stopping;
  // Deadline serves one timer at a time, and Now tells which: the delay before a restart while
  // Waiting, a grace time while Stopping.
  Deadline = TConsoleClock::now() + Times.QuitGrace;
}

void TServerConsole::StopNow() {
  // From Waiting, Stop only calls the restart off and leaves Ended, so the next check returns.
  if (Now == TConsoleState::Running || Now == TConsoleState::Waiting) Stop();
  if (Now != TConsoleState::Stopping) return;
  if (Terminated) {
    Process.Kill();
    return;
  }
  Say(Const::MsgEndingNow);
  Process.Terminate();
  Terminated = true;
  Deadline = TConsoleClock::now() + Times.TerminateGrace;
}

void TServerConsole::Restart() {
  if (Now == TConsoleState::Running || Now == TConsoleState::Stopping) {
    // Ended looks at this flag before the restart rule, so the start follows although Stop marks
    // the end as asked for.
    StartAfterEnd = true;
    Stop();
    return;
  }
  Start();
}

void TServerConsole::Pump(int waitMs, size_t maxBytes) {
  const auto now = TConsoleClock::now();
  if (Now == TConsoleState::Waiting) {
    if (now >= Deadline) Start();
    return;
  }
  if (Now != TConsoleState::Running && Now != TConsoleState::Stopping) return;

  std::string bytes;
  Process.Read(bytes, waitMs, maxBytes);
  if (!bytes.empty()) {
    HeardAnything = true;
    Emit(bytes);
  }
  if (const std::optional<TProcessEnd> end = Process.Ended()) {
    // What the server printed last is still on the way: all of it comes before its end.
    for (int round = 0; round < 64; ++round) {
      bytes.clear();
      const bool more = Process.Read(bytes, 0, maxBytes);
      Emit(bytes);
      // The 64 rounds bound the loop: a child of the server that goes on writing cannot hold Pump
      // here.
      if (!more || bytes.empty()) break;
    }
    Ended(*end);
    return;
  }
  // The clock is read again because Read may have waited up to waitMs.
  const auto after = TConsoleClock::now();
  if (!HeardAnything && !SaidQuiet && after - StartedAt >= Times.Quiet) {
    SaidQuiet = true;
    Say(Const::MsgServerQuiet);
  }
  // With the default times, Terminate comes 5 s after Stop and Kill 2 s later, repeated every 2 s
  // until the end is seen.
  if (Now == TConsoleState::Stopping && after >= Deadline) {
    if (!Terminated) {
      Say(Concat({Const::MsgQuitIgnored, Seconds(Times.QuitGrace), Const::MsgQuitIgnoredEnd}));
      Process.Terminate();
      Terminated = true;
      Deadline = after + Times.TerminateGrace;
    } else {
      Process.Kill();
      Deadline = after + Times.TerminateGrace;
    }
  }
}

void TServerConsole::Ended(const TProcessEnd& end) {
  End = end;
  EndedAt = TimeStamp();
  const auto now = TConsoleClock::now();
  const auto upTime = std::chrono::duration_cast<TMillis>(now - StartedAt);
  Say(EndMessage(end));
  // Restarts are appended in time order, so dropping expired ones from the front leaves just those
  // within the window.
  const auto window = std::chrono::minutes(Rule.Minutes);
  while (!Restarts.empty() && now - Restarts.front() >= window) Restarts.pop_front();
  // This must come before Start, which returns at once while the state is Running or Stopping.
  Now = TConsoleState::Ended;
  if (StartAfterEnd) {
    Start();
    return;
  }
  switch (ChooseRestart(RestartOn, EndAsked, end, upTime, Times.EarlyEnd, Restarts.size(), Rule)) {
    case TRestartChoice::Stay:
      return;
    case TRestartChoice::FailedStart:
      Say(Concat({Const::MsgFailedStart, Seconds(Times.EarlyEnd), Const::MsgFailedStartEnd}));
      return;
    case TRestartChoice::GiveUp:
      Say(Concat({Const::MsgGiveUp, std::to_string(Rule.Count), Const::MsgRestartsIn,
                  std::to_string(Rule.Minutes), Const::MsgMinutes, "."}));
      return;
    case TRestartChoice::Restart:
      // Added before the message, so that its number counts this restart: the first reads 1.
      Restarts.push_back(now);
      Say(Concat({Const::MsgRestarting, Seconds(Times.RestartDelay), Const::MsgRestartNumber,
                  std::to_string(Restarts.size()), Const::MsgRestartOf, std::to_string(Rule.Count),
                  Const::MsgRestartIn, std::to_string(Rule.Minutes), Const::MsgMinutes, ")"}));
      Now = TConsoleState::Waiting;
      Deadline = now + Times.RestartDelay;
      return;
  }
}

TReleasedProcess TServerConsole::Release() {
  Now = TConsoleState::Idle;
  TReleasedProcess released = Process.Release();
  Emit(released.Last);
  // The line in progress will not end here any more, so a line break is put before the typed lines
  // still held back.
  if (!TypedLater.empty()) Emit("\n" + std::exchange(TypedLater, {}));
  return released;
}

void TServerConsole::Say(std::string_view line) { Emit(ConsoleNote(line, AtLineStart)); }

void TServerConsole::Emit(std::string_view bytes) {
  if (bytes.empty()) return;
  AtLineStart = bytes.back() == '\n';
  Log.Write(bytes);
  if (Sink) Sink(bytes);
  // The exchange empties TypedLater before the inner Emit runs, so the inner call finds nothing
  // left and the recursion ends.
  if (AtLineStart && !TypedLater.empty()) Emit(std::exchange(TypedLater, {}));
}
