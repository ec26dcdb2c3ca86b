// The command of a server start and the way it is shown: shell quoting read back by a real
// shell, and the Windows form of the executable and the parameter string.
#include "core/run/UServerCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include "support/ShellWords.h"
#endif

using Words = std::vector<std::string>;

TEST(ShellQuoted, quotesWhatAShellWouldReadOtherwise) {
  struct Case {
    std::string word;
    std::string quoted;
  };
  const std::vector<Case> cases = {
      {"+exec", "+exec"},
      {"/home/op/doom/zserv", "/home/op/doom/zserv"},
      {"-port=10666,x:y@z%", "-port=10666,x:y@z%"},
      {"", "''"},
      {"/my configs/a b.cfg", "'/my configs/a b.cfg'"},
      {"it's", "'it'\\''s'"},
      {"'", "''\\'''"},
      {"$HOME", "'$HOME'"},
      {"\"My Server\"", "'\"My Server\"'"},
      {"a\\b", "'a\\b'"},
      {"~/wads/x.wad", "'~/wads/x.wad'"},
      {"*.wad", "'*.wad'"},
      {"a;b&c|d", "'a;b&c|d'"},
      {"`id`", "'`id`'"},
      {"tab\there", "'tab\there'"},
      {"line\nbreak", "'line\nbreak'"},
      {"Caf\xC3\xA9.cfg", "'Caf\xC3\xA9.cfg'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellQuoted(c.word), c.quoted) << c.word;
#ifndef _WIN32
  // The real shell gives each word back unchanged.
  std::string line;
  Words words;
  for (const Case& c : cases) {
    line.append(" ").append(c.quoted);
    words.push_back(c.word);
  }
  EXPECT_EQ(ShellWords(line), words);
#endif
}

TEST(CommandLine, showsTheExecutableAndWhatItGets) {
  EXPECT_EQ(PosixCommandLine("/doom dir/zserv", {"+exec", "/cfg/a b.cfg", "-file", "x.wad"}),
            "'/doom dir/zserv' +exec '/cfg/a b.cfg' -file x.wad");
  EXPECT_EQ(PosixCommandLine("/doom/zserv", {}), "/doom/zserv");
  struct Case {
    std::string file;
    std::string params;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"zserv.exe", " +exec C:\\cfg\\a.cfg", "zserv.exe +exec C:\\cfg\\a.cfg"},
      {"my server.exe", " +exec a.cfg", "\"my server.exe\" +exec a.cfg"},
      {"bin\\zserv.exe", "  +exec a.cfg ", "bin\\zserv.exe  +exec a.cfg "},
      {"", " +exec a.cfg", "\"\" +exec a.cfg"},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowsCommandLine(c.file, c.params), c.line) << c.file;
}

TEST(ServerCommand, holdsWhatThisPlatformStarts) {
  const TRunChoices choices{{"+map map01"}, {"-port 10666"}, {"my wad.wad"}, "/cfg/a b.cfg"};
  const TLaunch launch = LaunchOf("doom/", "zserv", choices);
  const TStartCommand command = ServerCommand(launch);
  EXPECT_EQ(command.Dir, "doom/");
#ifdef _WIN32
  // The file the settings check found; the names with spaces quoted for the C runtime.
  EXPECT_EQ(command.File, "doom/zserv");
  EXPECT_EQ(command.Params, " -cfg \"/cfg/a b.cfg\" +map map01 -port 10666 -file \"my wad.wad\"");
  EXPECT_EQ(ShownCommand(command), WindowsCommandLine("doom/zserv", command.Params));
#else
  // Made absolute against the current folder, as the start runs it after changing folder.
  EXPECT_EQ(command.File, (std::filesystem::current_path() / "doom/zserv").string());
  EXPECT_EQ(command.Args, LaunchArguments(launch));
  Words words = command.Args;
  words.insert(words.begin(), command.File);
  EXPECT_EQ(ShellWords(ShownCommand(command)), words);
#endif
}
