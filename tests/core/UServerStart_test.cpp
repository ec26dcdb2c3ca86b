// The server start for real: a fake server script records its arguments and directory.
#include "core/run/UServerStart.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/text/UConst.h"
#include "core/text/UNativeName.h"
#include "support/FakeServer.h"
#include "support/ScopedState.h"
#include "support/TempDir.h"

using Words = std::vector<std::string>;

namespace {

// Goes through LaunchOf and ServerCommand, so the tests cover how the choices become arguments as
// well as the start itself.
TStartResult Start(const std::string& doomDir, const std::string& servExe,
                   const TRunChoices& choices) {
  return StartServer(ServerCommand(LaunchOf(doomDir, servExe, choices)));
}

}  // namespace

// Each case starts a process and then reads the files it leaves in the doom folder: its arguments,
// its current directory and its process id.
TEST(StartServer, runsTheFileInTheDoomDirWithTheArgumentVector) {
  struct Case {
    std::string name;
    TRunChoices choices;
    Words args;
  };
  // The expected order is fixed: -cfg and the config first, then the words of the first two lists,
  // then a separate -file before each PWAD. An entry of the first list is split into words, so an
  // empty one adds no argument, and in a quoted word the outer quotes go and \" becomes a plain
  // quote. Paths are passed whole; the one ending in a backslash matters on Windows, where a
  // backslash before a closing quote would escape that quote.
  const std::vector<Case> cases = {
      {"nothing checked", {{}, {}, {}, "/cfg/a.cfg"}, {"-cfg", "/cfg/a.cfg"}},
      {"one of each", {{"L"}, {"A"}, {"W"}, "F"}, {"-cfg", "F", "L", "A", "-file", "W"}},
      {"two PWADs", {{}, {}, {"W1", "W2"}, "F"}, {"-cfg", "F", "-file", "W1", "-file", "W2"}},
      {"empty line", {{""}, {}, {}, "F"}, {"-cfg", "F"}},
      {"path with spaces", {{}, {}, {}, "/my configs/a b.cfg"}, {"-cfg", "/my configs/a b.cfg"}},
      {"a quoted word with a quote inside",
       {{"+set hostname \"say \\\"hi\\\" now\""}, {}, {}, "F"},
       {"-cfg", "F", "+set", "hostname", "say \"hi\" now"}},
      {"Windows paths with spaces and quotes",
       {{}, {}, {"C:\\wads\\my \"best\".wad", "D:\\x y\\"}, "C:\\my configs\\a b.cfg"},
       {"-cfg", "C:\\my configs\\a b.cfg", "-file", "C:\\wads\\my \"best\".wad", "-file",
        "D:\\x y\\"}},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so the records of an earlier start cannot be taken for this
    // one's.
    TTempDir doom;
    InstallServer(doom, ServerFile("zserv"));
    const TStartResult start = Start(doom.Dir(), ServerFile("zserv"), c.choices);
    EXPECT_EQ(start.Result, RunStarted) << c.name;
    EXPECT_EQ(RecordedArgs(doom), c.args) << c.name;
    // The canonical path is compared because a temporary folder may be reached through a symbolic
    // link, while a process sees its resolved directory. The newline belongs to the recorded text.
    EXPECT_EQ(AwaitFile(doom.Path("cwd")), NameOfPath(std::filesystem::canonical(doom.Root)) + "\n")
        << c.name;
    // The id returned must be that of the server itself, not of some process in between. stoll
    // stops at a line end after the digits.
    EXPECT_EQ(start.ProcessId, std::stoll(AwaitFile(doom.Path("pid")))) << c.name;
  }
}

#ifndef _WIN32
// POSIX only: the process tree the start leaves behind.
TEST(StartServer, serverIsDetachedAndLeavesNoChildBehind) {
  TTempDir doom;
  InstallServer(doom, "zserv");
  ASSERT_EQ(Start(doom.Dir(), "zserv", {{}, {}, {}, "a.cfg"}).Result, RunStarted);
  // The server's parent must be some process other than this test.
  EXPECT_NE(std::stol(AwaitFile(doom.Path("ppid"))), static_cast<long>(getpid()));
  int status = 0;
  // With WNOHANG, waitpid gives 0 while a child still runs and the child's id once it has ended.
  // Only a process with no children at all gets -1 with ECHILD, so this rules out both a running
  // child and a zombie. It also means no other test may leave a child in this process.
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}
#endif

TEST(StartServer, relativeDoomDirAndServerInASubfolder) {
  TTempDir doom;
  InstallServer(doom, ServerFile("bin/zserv"));
  // The folder's bare name has meaning only from its parent. A start that entered the folder first
  // and then resolved the same relative path again would look for the folder inside itself.
  const std::string relative = doom.Root.filename().string() + "/";
  // Declared outside the block so that the scoped current path ends before the checks read the
  // records.
  int result = 0;
  {
    const TScopedCurrentPath above(doom.Root.parent_path());
    result = Start(relative, ServerFile("bin/zserv"), {{}, {}, {}, "a.cfg"}).Result;
  }
  EXPECT_EQ(result, RunStarted);
  EXPECT_EQ(RecordedArgs(doom), (Words{"-cfg", "a.cfg"}));
}

TEST(StartServer, emptyDoomDirIsTheCurrentFolder) {
  TTempDir doom;
  InstallServer(doom, ServerFile("zserv"));
  int result = 0;
  {
    // With no folder given, the server file must be found from the current folder, which is the
    // doom folder for this block only.
    const TScopedCurrentPath inside(doom.Root);
    result = Start("", ServerFile("zserv"), {{}, {}, {}, "a.cfg"}).Result;
  }
  EXPECT_EQ(result, RunStarted);
  EXPECT_EQ(RecordedArgs(doom), (Words{"-cfg", "a.cfg"}));
}

TEST(StartServer, failuresGiveTheResultOfTheirCause) {
  TTempDir doom;
#ifndef _WIN32
  // Readable but without execute permission, which must be told apart from a missing file.
  InstallServer(doom, "noexec", FakeServerScript, std::filesystem::perms::owner_read);
#endif
  // The text has no #! line and is no program image, so the system cannot load it. The start must
  // report that rather than hand the file to a shell.
  InstallServer(doom, ServerFile("garbage"), "not a program\n");
  std::filesystem::create_directories(NativePath(doom.Path("folder")));
  const TRunChoices choices{{}, {}, {}, "a.cfg"};
  struct Case {
    std::string dir;
    std::string exe;
    int result;
    std::string_view message;
  };
#ifdef _WIN32
  // The shell opens a folder in a window and knows no execute permission; a folder that does
  // not exist is a file it does not find.
  const std::vector<Case> cases = {
      {doom.Dir(), "missing.exe", RunFileNotFound, Const::MsgRunNotFound},
      {doom.Path("gone\\"), "zserv.exe", RunFileNotFound, Const::MsgRunNotFound},
      {doom.Dir(), "garbage.exe", RunBadFormat, Const::MsgRunBadFormat},
      {doom.Dir(), "?", RunFileNotFound, Const::MsgRunNotFound},
  };
#else
  // A missing file in an existing folder and a missing folder give different results, while a
  // folder named as the server counts as access denied, like a file without execute permission.
  const std::vector<Case> cases = {
      {doom.Dir(), "missing", RunFileNotFound, Const::MsgRunNotFound},
      {doom.Path("gone/"), "zserv", RunPathNotFound, Const::MsgRunPathNotFound},
      {doom.Dir(), "noexec", RunAccessDenied, Const::MsgRunAccessDenied},
      {doom.Dir(), "folder", RunAccessDenied, Const::MsgRunAccessDenied},
      {doom.Dir(), "garbage", RunBadFormat, Const::MsgRunBadFormat},
      {doom.Dir(), "?", RunFileNotFound, Const::MsgRunNotFound},
  };
#endif
  for (const Case& c : cases) {
    const TStartResult start = Start(c.dir, c.exe, choices);
    EXPECT_EQ(start.Result, c.result) << c.exe;
    // A failed start gives process id 0, the value StartedMessage takes as unknown.
    EXPECT_EQ(start.ProcessId, 0) << c.exe;
    EXPECT_EQ(RunResultMessage(start.Result), c.message) << c.exe;
  }
  // A PATH search would find this; the start never searches.
#ifdef _WIN32
  EXPECT_EQ(Start(doom.Dir(), "cmd.exe", choices).Result, RunFileNotFound);
#else
  EXPECT_EQ(Start(doom.Dir(), "sh", choices).Result, RunFileNotFound);
#endif
}

TEST(RunResultMessage, namesTheShellsFailuresOnly) {
  const std::vector<std::pair<int, std::string_view>> table = {{0, Const::MsgRunOutOfResources},
                                                               {2, Const::MsgRunNotFound},
                                                               {3, Const::MsgRunPathNotFound},
                                                               {5, Const::MsgRunAccessDenied},
                                                               {8, Const::MsgRunOom},
                                                               {11, Const::MsgRunBadFormat},
                                                               {26, Const::MsgRunShare},
                                                               {27, Const::MsgRunAssocIncomplete},
                                                               {31, Const::MsgRunNoAssoc},
                                                               {32, Const::MsgRunDllNotFound}};
  for (const auto& [result, message] : table) EXPECT_EQ(RunResultMessage(result), message);
  // An empty message does not mean success: RunOtherFailure is as silent as RunStarted, so a
  // caller has to look at the result itself.
  for (const int silent : {1, 28, 29, 30, 33, 42, RunOtherFailure, RunStarted})
    EXPECT_EQ(RunResultMessage(silent), "") << silent;
}

TEST(StartedMessage, namesTheProcessWhenKnown) {
  EXPECT_EQ(StartedMessage(1234), "Server started (process 1234)");
  // Without a known id the whole parenthesis is left out, so 0 is not shown as a process number.
  EXPECT_EQ(StartedMessage(0), "Server started");
}
