// The watched server for real, on the fake console server: its output in order and in the
// log, a command that reaches it, Stop, Restart and the restart rule; and the rule's table.
#include "core/run/UServerConsole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/run/URelay.h"
#include "core/run/URunParams.h"
#include "core/run/UServerStart.h"
#include "core/text/UConst.h"
#include "support/FakeConsole.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <unistd.h>

#include "support/AsOrdinaryUser.h"
#endif

using namespace std::chrono_literals;

namespace {

// Short waits, so that a test of Stop and restarts takes a second, not a minute.
TConsoleTimes QuickTimes() {
  TConsoleTimes times;
  times.RestartDelay = 50ms;
  times.QuitGrace = 300ms;
  times.TerminateGrace = 300ms;
  times.EarlyEnd = 2000ms;
  return times;
}

// The tool that hosts a server, as the editor and vostrel-cli run give it: on Windows it runs
// the server on a pseudo console, on POSIX it keeps it (its parent, which learns its end).
std::string Host() { return VOSTREL_CLI; }

// Everything the console gave, and the console on it.
struct TWatched {
  std::string Seen;
  TServerConsole Console;
  TWatched(const TStartCommand& command, const std::string& log, TConsoleTimes times = QuickTimes())
      : Console(
            command, log, [this](std::string_view bytes) { Seen.append(bytes); }, times) {
    Console.SetHost(Host());
  }

  // Pumps until the condition holds or the time has gone (a pseudo console under a loaded
  // Wine paints 100,000 lines slowly).
  template <class Condition>
  bool PumpUntil(Condition done, std::chrono::seconds limit = 20s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Console.Pump(20);
    }
    return true;
  }
  bool PumpUntilEnded(std::chrono::seconds limit = 20s) {
    return PumpUntil([this] { return Console.State() == TConsoleState::Ended; }, limit);
  }
};

size_t Count(const std::string& text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(ChooseRestart, restartsOnlyAnEndNobodyAskedForWithinTheLimit) {
  const TRestartRule rule{5, 10};
  struct Case {
    const char* name;
    bool on, asked;
    TProcessEnd end;
    TMillis upTime;
    size_t restarts;
    TRestartChoice choice;
  };
  const std::vector<Case> cases = {
      {"restarts off", false, false, {true, 11}, 60000ms, 0, TRestartChoice::Stay},
      {"Stop or a typed quit", true, true, {false, 1}, 60000ms, 0, TRestartChoice::Stay},
      {"a crash", true, false, {true, 11}, 60000ms, 0, TRestartChoice::Restart},
      {"status 0 unasked", true, false, {false, 0}, 60000ms, 4, TRestartChoice::Restart},
      {"255 at start", true, false, {false, 255}, 9999ms, 0, TRestartChoice::FailedStart},
      {"255 later", true, false, {false, 255}, 10000ms, 0, TRestartChoice::Restart},
      {"signal 255 is no status", true, false, {true, 255}, 10ms, 0, TRestartChoice::Restart},
      {"the limit reached", true, false, {true, 11}, 60000ms, 5, TRestartChoice::GiveUp},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseRestart(c.on, c.asked, c.end, c.upTime, 10000ms, c.restarts, rule), c.choice)
        << c.name;
}

TEST(ParseRestartRule, takesCountSlashMinutes) {
  EXPECT_EQ(ParseRestartRule("5/10")->Count, 5);
  EXPECT_EQ(ParseRestartRule("5/10")->Minutes, 10);
  EXPECT_EQ(ParseRestartRule("0/1")->Count, 0);
  for (const char* bad : {"", "5", "5/", "/10", "5/0", "-1/10", "5/10x", "a/b", "5//10"})
    EXPECT_FALSE(ParseRestartRule(bad)) << bad;
}

TEST(ServerPort, isTheFirstPortArgumentElseTheDefault) {
  TTempDir doom;
  EXPECT_EQ(ServerPort(FakeConsoleCommand(doom, {"+exec", "a.cfg"})), 10666);
  EXPECT_EQ(ServerPort(FakeConsoleCommand(doom, {"-port", "10700", "-PORT", "10701"})), 10700);
  EXPECT_EQ(ServerPort(FakeConsoleCommand(doom, {"-port", "x"})), 10666);
  EXPECT_EQ(ServerPort(FakeConsoleCommand(doom, {"-port"})), 10666);
}

TEST(ServerConsole, showsAFastStreamWholeAndInOrderAndLogsIt) {
  TTempDir doom;
  const std::string log = doom.Path("a.console.log");
  TWatched watched(FakeConsoleCommand(doom, {"--lines", "100000", "--exit", "0"}), log);
#ifdef _WIN32
  // Wine's pseudo console paints each character apart and takes minutes for this stream on a
  // loaded machine: the stream is shown through pipes here, the hosted console elsewhere.
  watched.Console.SetHost({});
#endif
  ASSERT_EQ(watched.Console.Start(), RunStarted);
  ASSERT_TRUE(watched.PumpUntilEnded(120s));

  std::string expected;
  for (int i = 1; i <= 100000; ++i) expected += "line " + std::to_string(i) + "\n";
  std::string seen = watched.Seen;
  seen.erase(std::remove(seen.begin(), seen.end(), '\r'), seen.end());
  const size_t first = seen.find("line 1\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(seen.substr(first, expected.size()), expected);
  EXPECT_NE(seen.find(std::string(Const::MsgServerExited) + "0\n"), std::string::npos);

  // The log: the start's heading with the command, then the very same console.
  const std::string logged = TTempDir::Read(log);
  EXPECT_EQ(logged.rfind(Const::ConsoleLogHeading, 0), 0u);
  EXPECT_NE(logged.find(ShownCommand(watched.Console.Command())), std::string::npos);
  EXPECT_NE(logged.find(watched.Seen), std::string::npos);
}

TEST(ServerConsole, aCommandReachesTheServerAndStopQuitsIt) {
  TTempDir doom;
  // Time enough for the quit to go through a host and a pseudo console on a loaded machine.
  TConsoleTimes times = QuickTimes();
  times.QuitGrace = 10s;
  TWatched watched(FakeConsoleCommand(doom, {"--lines", "1"}), "", times);
  ASSERT_EQ(watched.Console.Start(), RunStarted);
  ASSERT_TRUE(watched.PumpUntil([&] { return watched.Seen.find("line 1") != std::string::npos; }));
  EXPECT_TRUE(watched.Console.Send("maplist"));
  // On a terminal (or a pseudo console) the answer comes at once, not at the end in a 4 KiB
  // block, and the typed line shows once, not echoed back.
  ASSERT_TRUE(
      watched.PumpUntil([&] { return watched.Seen.find("echo: maplist") != std::string::npos; }));
  EXPECT_NE(watched.Seen.find("> maplist\n"), std::string::npos);
  EXPECT_EQ(Count(watched.Seen, "maplist"), 2u) << watched.Seen;
  EXPECT_EQ(watched.Seen.find(Const::MsgPipesOnly), std::string::npos);
  watched.Console.Stop();
  ASSERT_TRUE(watched.PumpUntilEnded());
  EXPECT_NE(watched.Seen.find("echo: maplist"), std::string::npos);
  EXPECT_EQ(watched.Console.LastEnd()->Signalled, false);
  EXPECT_EQ(watched.Console.LastEnd()->Code, 0);
  EXPECT_EQ(watched.Seen.find(Const::MsgQuitIgnored), std::string::npos);
}

// A line typed while the server is within a line of its own (a prompt, or a line that comes in
// parts) shows once that line ends, never inside it.
TEST(ServerConsole, aTypedLineShowsAfterTheServersLineInProgress) {
  TTempDir doom;
  TConsoleTimes times = QuickTimes();
  times.QuitGrace = 10s;
  TWatched watched(FakeConsoleCommand(doom, {"--lines", "1", "--prompt", "ready:"}), "", times);
  ASSERT_EQ(watched.Console.Start(), RunStarted);
  ASSERT_TRUE(watched.PumpUntil([&] { return watched.Seen.find("ready:") != std::string::npos; }));
  EXPECT_TRUE(watched.Console.Send("maplist"));
  ASSERT_TRUE(
      watched.PumpUntil([&] { return watched.Seen.find("> maplist\n") != std::string::npos; }));
  EXPECT_EQ(watched.Seen.find("ready:>"), std::string::npos) << watched.Seen;
  EXPECT_LT(watched.Seen.find("ready:"), watched.Seen.find("> maplist\n")) << watched.Seen;
  watched.Console.Stop();
  ASSERT_TRUE(watched.PumpUntilEnded());
}

TEST(ServerConsole, stopEndsAServerThatIgnoresQuit) {
  TTempDir doom;
  TWatched watched(FakeConsoleCommand(doom, {"--lines", "1", "--ignore-quit"}), "");
  ASSERT_EQ(watched.Console.Start(), RunStarted);
  watched.Console.Pump(100);
  watched.Console.Stop();
  ASSERT_TRUE(watched.PumpUntilEnded());
  EXPECT_NE(watched.Seen.find(Const::MsgQuitIgnored), std::string::npos);
#ifndef _WIN32
  EXPECT_TRUE(watched.Console.LastEnd()->Signalled);
  EXPECT_NE(watched.Seen.find(std::string(Const::MsgServerKilled) + "15"), std::string::npos);
#endif
}

TEST(ServerConsole, restartsADeadServerUpToTheLimitThenGivesUp) {
  TTempDir doom;
  TConsoleTimes times = QuickTimes();
  times.EarlyEnd = 0ms;
  TWatched watched(FakeConsoleCommand(doom, {"--lines", "1", "--exit", "3"}), "", times);
  watched.Console.SetRestartOn(true);
  watched.Console.SetRestartRule({2, 10});
  ASSERT_EQ(watched.Console.Start(), RunStarted);
  ASSERT_TRUE(
      watched.PumpUntil([&] { return watched.Seen.find(Const::MsgGiveUp) != std::string::npos; }));
  EXPECT_EQ(TTempDir::Read(doom.Path("starts")), "start\nstart\nstart\n");
  EXPECT_EQ(Count(watched.Seen, Const::MsgRestarting), 2u);
  EXPECT_NE(watched.Seen.find("(restart 2 of 2 in 10 minutes)"), std::string::npos);
  EXPECT_EQ(watched.Console.State(), TConsoleState::Ended);
}

TEST(ServerConsole, doesNotRestartAServerThatFailsAtStartWith255) {
  TTempDir doom;
  TWatched watched(FakeConsoleCommand(doom, {"--lines", "1", "--exit", "255"}), "");
  watched.Console.SetRestartOn(true);
  ASSERT_EQ(watched.Console.Start(), RunStarted);
  ASSERT_TRUE(watched.PumpUntilEnded());
  EXPECT_NE(watched.Seen.find(std::string(Const::MsgServerExited) + "255"), std::string::npos);
  EXPECT_NE(watched.Seen.find(Const::MsgFailedStart), std::string::npos);
  EXPECT_EQ(TTempDir::Read(doom.Path("starts")), "start\n");
}

TEST(ServerConsole, restartStopsAndStartsAgainAndNeitherIsRestartedAsADeath) {
  TTempDir doom;
  TWatched watched(FakeConsoleCommand(doom, {"--lines", "1"}), "");
  watched.Console.SetRestartOn(true);
  ASSERT_EQ(watched.Console.Start(), RunStarted);
  // Under way (its start counted) before it is restarted.
  ASSERT_TRUE(watched.PumpUntil([&] { return watched.Seen.find("line 1") != std::string::npos; }));
  watched.Console.Restart();
  ASSERT_TRUE(watched.PumpUntil([&] {
    return Count(watched.Seen, Const::MsgServerStarted) == 2 &&
           watched.Console.State() == TConsoleState::Running;
  }));
  EXPECT_EQ(watched.Seen.find(Const::MsgRestarting), std::string::npos);
  // A typed quit ends it for good.
  watched.Console.Send("quit");
  ASSERT_TRUE(watched.PumpUntilEnded());
  EXPECT_EQ(TTempDir::Read(doom.Path("starts")), "start\nstart\n");
}

#ifndef _WIN32
TEST(ServerConsole, namesTheSignalOfACrashAndRestartsIt) {
  TTempDir doom;
  TWatched watched(FakeConsoleCommand(doom, {"--lines", "1"}), "");
  watched.Console.SetRestartOn(true);
  ASSERT_EQ(watched.Console.Start(), RunStarted);
  watched.Console.Send("crash");
  ASSERT_TRUE(watched.PumpUntil([&] { return Count(watched.Seen, Const::MsgServerStarted) == 2; }));
  EXPECT_NE(watched.Seen.find(std::string(Const::MsgServerKilled) + "11\n"), std::string::npos);
  watched.Console.Stop();
  ASSERT_TRUE(watched.PumpUntilEnded());
}
#endif

TEST(ServerConsole, aMissingServerIsReportedAndNothingRuns) {
  TTempDir doom;
  TStartCommand command = FakeConsoleCommand(doom, {});
  command.File = doom.Path("no-such-server");
  TWatched watched(command, "");
  EXPECT_EQ(watched.Console.Start(), RunFileNotFound);
  EXPECT_EQ(watched.Console.State(), TConsoleState::Ended);
  EXPECT_NE(watched.Seen.find("DOOM server application not found. Try"), std::string::npos);
}

TEST(ConsoleLog, rollsOverAtItsLimitKeepingOneOldFile) {
  TTempDir dir;
  const std::string path = dir.Path("a.console.log");
  TConsoleLog log;
  ASSERT_TRUE(log.Open(path, 100));
  log.Write(std::string(60, 'a'));
  log.Write(std::string(60, 'b'));  // over the limit only after it
  log.Write("c");
  log.Write(std::string(120, 'd'));
  log.Write("e");
  EXPECT_EQ(TTempDir::Read(path), "e");
  EXPECT_EQ(TTempDir::Read(path + ".1"), "c" + std::string(120, 'd'));
}

TEST(ConsoleLog, appendsToWhatAnEarlierStartWrote) {
  TTempDir dir;
  const std::string path = dir.Write("a.console.log", "earlier\n");
  {
    TConsoleLog log;
    ASSERT_TRUE(log.Open(path));
    log.Start("zserv +exec a.cfg");
  }
  const std::string logged = TTempDir::Read(path);
  EXPECT_EQ(logged.rfind("earlier\n==== ", 0), 0u);
  EXPECT_NE(logged.find(" Server started: zserv +exec a.cfg\n"), std::string::npos);
}

TEST(ConsoleLogPath, isBesideTheConfigurationElseInTheFallback) {
  TTempDir dir;
  dir.Write("cfg/server.cfg", "");
  EXPECT_EQ(ConsoleLogPath(dir.Path("cfg/server.cfg"), dir.Dir()),
            dir.Path("cfg/server.console.log"));
  EXPECT_EQ(ConsoleLogPath(dir.Path("missing/x.cfg"), dir.Path("settings")),
            dir.Path("settings/x.console.log"));
#ifndef _WIN32
  // A folder the user may not write (a system's configurations): the settings' folder.
  dir.Write("locked/server.cfg", "");
  std::filesystem::permissions(
      dir.Path("locked"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(AsOrdinaryUser([&] { return ConsoleLogPath(dir.Path("locked/server.cfg"), "/s/"); }),
            "/s/server.console.log");
#endif
}

TEST(ServerConsole, saysSoWhenItsLogCannotBeWrittenAndRunsOn) {
  TTempDir doom;
  TWatched watched(FakeConsoleCommand(doom, {"--lines", "1", "--exit", "0"}),
                   doom.Path("no-such-folder/a.console.log"));
  ASSERT_EQ(watched.Console.Start(), RunStarted);
  ASSERT_TRUE(watched.PumpUntilEnded());
  EXPECT_NE(watched.Seen.find(std::string(Const::MsgLogNotWritten) +
                              doom.Path("no-such-folder/a.console.log")),
            std::string::npos);
  EXPECT_NE(watched.Seen.find("line 1"), std::string::npos);
}

// What the editor does for a server it leaves running: the relay (on Windows the server's
// host) writes the log on after the console, and with it the editor's side, has gone, and
// ends it with the server's end.
TEST(Relay, aServerLeftRunningLivesOnWithItsLog) {
  TTempDir doom;
  const std::string log = doom.Path("a.console.log");
  {
    TWatched watched(FakeConsoleCommand(doom, {"--lines", "30", "--rate", "20", "--exit", "4"}),
                     log);
    ASSERT_EQ(watched.Console.Start(), RunStarted);
    ASSERT_TRUE(
        watched.PumpUntil([&] { return watched.Seen.find("line 2\n") != std::string::npos; }));
    const TReleasedProcess server = watched.Console.Release();
    EXPECT_GT(server.Id, 0);
    ASSERT_TRUE(StartRelay(VOSTREL_CLI, server, log));
#ifndef _WIN32
    close(static_cast<int>(server.Output));
    close(server.Status);
#endif
  }
  const std::string endLine = std::string(Const::MsgServerExited) + "4\n";
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (TTempDir::Read(log).find(endLine) == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(20ms);
  std::string logged = TTempDir::Read(log);
  std::erase(logged, '\r');
  // Every line once, in order, across the hand-over.
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\n";
  EXPECT_NE(logged.find(lines), std::string::npos) << logged;
  EXPECT_NE(logged.find(endLine), std::string::npos) << logged;
}

// Without its host a server still runs: on Windows on pipes of the console's own (which the
// console says, since its output may come late), on POSIX as the console's own child; with a
// host that cannot be started, a copy of this program keeps it. Its end is learnt all the same.
TEST(ServerConsole, withoutItsHostAServerRunsAndItsEndIsLearnt) {
  TTempDir doom;
  for (const std::string& host : {std::string(), doom.Path("no-such-host")}) {
    TWatched watched(FakeConsoleCommand(doom, {"--lines", "2", "--exit", "5"}), "");
    watched.Console.SetHost(host);
    ASSERT_EQ(watched.Console.Start(), RunStarted) << host;
    ASSERT_TRUE(watched.PumpUntilEnded()) << host;
    EXPECT_NE(watched.Seen.find("line 2"), std::string::npos) << host;
    EXPECT_EQ(watched.Console.LastEnd()->Code, 5) << host;
#ifdef _WIN32
    EXPECT_NE(watched.Seen.find(Const::MsgPipesOnly), std::string::npos) << host;
#endif
  }
}
