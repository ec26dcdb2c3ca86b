// vostrel-cli run and unit: the real program on the fake console server, with its settings
// and the last start's choices beside it; the unit's text in-process.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/UCli.h"
#include "core/run/ULastStart.h"
#include "core/settings/UIni.h"
#include "core/text/UConst.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

namespace {

#ifdef _WIN32
// The same name goes into vsl.ini as servexe and onto the copy of the fake server, so the two must
// agree.
constexpr const char* ServerName = "zserv.exe";
constexpr const char* CliName = "vostrel-cli.exe";
#else
constexpr const char* ServerName = "zserv";
constexpr const char* CliName = "vostrel-cli";
#endif

// The program's streams are text streams on Windows, which write each LF as CR LF.
std::string WithoutCr(std::string text) {
  // Every CR goes, not just those before an LF, so expected texts are written with LF alone.
  std::erase(text, '\r');
  return text;
}

// A copy of the program with its own vsl.ini (the fake server as the executable) and a DOOM
// directory holding the configuration.
class CliRunTest : public ::testing::Test {
 protected:
  // Runs before each test with new directories, so no state.ini, log or starts file carries over
  // from another test.
  void SetUp() override {
    Exe = Bin.Path(CliName);
    std::filesystem::copy_file(VOSTREL_CLI, NativePath(Exe));
    Bin.Write("vsl.ini", "doomdir \"" + Doom.Dir() + "\"\r\nservexe \"" + ServerName + "\"\r\n");
    std::filesystem::copy_file(VOSTREL_FAKE_CONSOLE, NativePath(Doom.Path(ServerName)));
    Cfg = Doom.Write("server.cfg", "hostname \"x\"\n");
  }
  // Call this before the program starts; the options lie in the DOOM directory, next to the
  // server's copy.
  void FakeOptions(std::string_view options) const { Doom.Write("fake-console.txt", options); }

  struct TRun {
    int Status;
    std::string Out;
    std::string Err;
  };
  // The typed text is the program's whole standard input, empty by default. Each call uses the
  // same files again, so both streams are copied into the result before a later call replaces
  // them.
  TRun Run(const std::vector<std::string>& args, std::string_view typed = {}) const {
    const std::string in = Out.Write("in", typed);
    TRun run;
    run.Status = RunProgram(Exe, args, Out.Path("out"), Out.Path("err"), in);
    run.Out = WithoutCr(TTempDir::Read(Out.Path("out")));
    run.Err = WithoutCr(TTempDir::Read(Out.Path("err")));
    return run;
  }

  // Bin holds the program and its settings, Doom the server with its configuration, log and count
  // of starts, and Out the redirected streams.
  TTempDir Bin;
  TTempDir Doom;
  TTempDir Out;
  std::string Exe;
  std::string Cfg;
};

}  // namespace

TEST_F(CliRunTest, runsTheLastStartPassesTheConsoleBothWaysAndLogsIt) {
  TRunChoices last;
  last.CheckedArgs = {"-port 10700"};
  last.AddArgLines = {"+typed"};  // what was typed is not kept
  // The choices must be saved before the run, as the program takes them from the state.ini beside
  // it.
  ASSERT_TRUE(SaveLastStart(Bin.Path("state.ini"), last));
  FakeOptions("--lines 2 --rate 20");
  const TRun run = Run({"run", Cfg}, "maplist\nquit\n");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("args: -cfg " + Cfg + " -port 10700"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("line 2"), std::string::npos);
  EXPECT_NE(run.Out.find("echo: maplist"), std::string::npos);
  EXPECT_NE(run.Out.find(std::string(Const::MsgServerExited) + "0"), std::string::npos);
  const std::string log = WithoutCr(TTempDir::Read(Doom.Path("server.console.log")));
  // The log has to hold the program's whole output as one unbroken piece; text before or after it
  // is allowed.
  EXPECT_NE(log.find(run.Out), std::string::npos);
}

TEST_F(CliRunTest, exitsWithTheServersStatusAfterItsRestarts) {
  FakeOptions("--lines 1 --exit 3");
  const TRun once = Run({"run", Cfg});
  EXPECT_EQ(once.Status, 3);
  // Each start of the server adds one line to this file, so its content counts the starts.
  EXPECT_EQ(TTempDir::Read(Doom.Path("starts")), "start\n");

  // With "1/10" the server is started once and restarted once. Those two starts join the one from
  // the run above, which makes three lines.
  const TRun restarted = Run({"run", Cfg, "--restart", "1/10"});
  EXPECT_EQ(restarted.Status, 3) << restarted.Out << restarted.Err;
  EXPECT_EQ(TTempDir::Read(Doom.Path("starts")), "start\nstart\nstart\n");
  EXPECT_NE(restarted.Out.find(Const::MsgGiveUp), std::string::npos);
}

TEST_F(CliRunTest, refusesWhatItCannotRun) {
  // In turn: no file, a restart value without its slash, an unknown option, and a second file for
  // unit.
  const std::vector<std::vector<std::string>> usage = {
      {"run"}, {"run", Cfg, "--restart", "5"}, {"run", Cfg, "--bogus"}, {"unit", Cfg, "x.cfg"}};
  for (const auto& args : usage) {
    const TRun run = Run(args);
    EXPECT_EQ(run.Status, 2) << args.back();
    EXPECT_EQ(run.Err, Const::CliUsage) << args.back();
  }
  // Settings without servexe: the command line is now valid, yet the status is still 2, so the
  // message tells the cases apart.
  Bin.Write("vsl.ini", "doomdir \"" + Doom.Dir() + "\"\r\n");
  const TRun noServer = Run({"run", Cfg});
  EXPECT_EQ(noServer.Status, 2);
  // Searching backwards from position 0 matches at the start only, which leaves the message free
  // to go on after the constant.
  EXPECT_EQ(noServer.Err.rfind(Const::CliNoServer, 0), 0u) << noServer.Err;
}

#ifndef _WIN32
namespace {

// The program started in the background on the configuration, its output in a file.
pid_t StartRun(const std::string& exe, const std::string& cfg, const std::string& out) {
  // The argument pointers lead into these strings, so the vector must stay unchanged until the
  // spawn returns.
  std::vector<std::string> all = {exe, "run", cfg};
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0600);
  pid_t child = 0;
  // Failure gives 0, which callers must rule out before signalling: kill with process 0 would
  // reach the test's own process group.
  if (posix_spawn(&child, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) child = 0;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// Polls about every 10 ms, up to 1000 times, so it gives up after some ten seconds. Callers only
// EXPECT the result, so that after a timeout they still signal the child and wait for it.
bool WaitForText(const std::string& file, std::string_view text) {
  for (int i = 0; i < 1000; ++i) {
    if (TTempDir::Read(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

TEST_F(CliRunTest, ctrlCStopsTheServerWithItsQuit) {
  FakeOptions("--lines 1");
  const pid_t child = StartRun(Exe, Cfg, Out.Path("out"));
  ASSERT_GT(child, 0);
  // The server's first line shows that it is running, so the signal meets a started server and not
  // the program's own start.
  EXPECT_TRUE(WaitForText(Out.Path("out"), "line 1"));
  kill(child, SIGINT);
  int status = 0;
  waitpid(child, &status, 0);
  // Read after the wait, when the program has ended and its output is complete.
  const std::string out = TTempDir::Read(Out.Path("out"));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find(Const::MsgStopping), std::string::npos) << out;
  EXPECT_EQ(out.find(Const::MsgQuitIgnored), std::string::npos) << out;
}

// A second Ctrl+C does not wait out the seconds given to the server's own quit (whose end
// would say that it did not quit within them).
TEST_F(CliRunTest, aSecondCtrlCEndsTheServerAtOnce) {
  FakeOptions("--lines 1 --ignore-quit");
  const pid_t child = StartRun(Exe, Cfg, Out.Path("out"));
  ASSERT_GT(child, 0);
  EXPECT_TRUE(WaitForText(Out.Path("out"), "line 1"));
  kill(child, SIGINT);
  // The second signal waits until the first is seen to be handled; two pending signals of one kind
  // could merge into one.
  EXPECT_TRUE(WaitForText(Out.Path("out"), Const::MsgStopping));
  kill(child, SIGINT);
  int status = 0;
  waitpid(child, &status, 0);
  const std::string out = TTempDir::Read(Out.Path("out"));
  // The program exits by itself with the shell's number for a termination by SIGTERM, 128 + 15 =
  // 143; it is not killed by the signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << out;
  EXPECT_NE(out.find(Const::MsgEndingNow), std::string::npos) << out;
  EXPECT_EQ(out.find(Const::MsgQuitIgnored), std::string::npos) << out;
}
#endif

#ifndef _WIN32
// A unit is for systemd, on Linux.
TEST(CliUnit, runsTheToolWithRestartsInTheDoomDirQuotedForSystemd) {
  TTempDir ini;
  // Fresh settings in an empty folder keep the unit's text independent of any vsl.ini beside the
  // test program.
  GlobalIni = ClassIni();
  GlobalIni.SetFolder(ini.Dir());
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  // The first case shows the defaults: a separator added to the directory and restarts of 5/10,
  // left to the tool since systemd gets Restart=no. In the second, % becomes %%, $ becomes $$ and
  // the quote gets a backslash inside ExecStart, while WorkingDirectory keeps its space unquoted.
  const std::vector<Case> cases = {
      {{"unit", "/srv/doom/a.cfg", "--doomdir", "/srv/doom"},
       {"WorkingDirectory=/srv/doom/\n",
        " run \"/srv/doom/a.cfg\" --doomdir \"/srv/doom/\" --restart 5/10\n", "Restart=no\n"}},
      {{"unit", "/srv/my doom/100%$x\".cfg", "--doomdir", "/srv/my doom/", "--restart", "2/3"},
       {"WorkingDirectory=/srv/my doom/\n",
        " run \"/srv/my doom/100%%$$x\\\".cfg\" --doomdir \"/srv/my doom/\" --restart 2/3\n"}},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli(c.args, out, err), 0) << err.str();
    const std::string unit = out.str();
    for (const std::string& line : c.lines)
      EXPECT_NE(unit.find(line), std::string::npos) << line << "\n" << unit;
    // The program's path differs between machines, so just the opening of the line is checked here
    // and its arguments in the cases.
    EXPECT_NE(unit.find("\nExecStart=\""), std::string::npos) << unit;
    EXPECT_NE(unit.find("# Run it as the user "), std::string::npos) << unit;
  }
  // The settings object is shared by the whole test program, so it must not keep pointing at this
  // test's folder.
  GlobalIni = ClassIni();
}
#endif
