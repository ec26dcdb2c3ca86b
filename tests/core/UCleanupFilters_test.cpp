// AbsoluteCfgPath and the two clean-up filters, DeleteComments and DeleteDoubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/effective/UDeleteComments.h"
#include "core/effective/UDeleteDoubles.h"
#include "core/effective/UEngine.h"
#include "core/route/URouteCfg.h"
#include "core/text/UCustomString.h"
#include "core/text/ULineReader.h"
#include "core/text/UServerFacts.h"
#include "core/text/UServerLine.h"
#include "support/JoinCrLf.h"
#include "support/TempDir.h"
#include "support/WalkKept.h"

namespace {

class DoomDirTest : public ::testing::Test {
 protected:
  TTempDir Doom;
};

TEST_F(DoomDirTest, AbsoluteCfgPath_joinsOnlyRelativePathsOntoTheDoomDir) {
  const std::string doom = Doom.Dir();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"maps.cfg", doom + "maps.cfg"},
      {"My Maps\\a b.cfg", doom + "My Maps\\a b.cfg"},
      {"../up/x.cfg", doom + "../up/x.cfg"},
      {"\\cfg\\x.cfg", "\\cfg\\x.cfg"},
      {"/etc/x.cfg", "/etc/x.cfg"},
      {"D:\\x.cfg", "D:\\x.cfg"},
      {"sub:x.cfg", "sub:x.cfg"},
  };
  for (const auto& [path, expected] : cases)
    EXPECT_EQ(AbsoluteCfgPath(path, Doom.Dir()), expected) << path;
}

// The ten-line routing of two real files, filtered.
TEST_F(DoomDirTest, Filters_workedExample_leaveTheEffectiveConfiguration) {
  Doom.Write("server.cfg",
             "// defaults\r\nsv_hostname \"Old\"\r\nmaxplayers 8\r\nexec maps.cfg\r\n"
             "sv_hostname \"My Server\"\r\n// end\r\n");
  Doom.Write("maps.cfg", "// maps\nmaxplayers 16\nmap map01\n");
  const std::string routing =
      BuildRouting(TTempDir::Read(Doom.Path("server.cfg")), Doom.Path("server.cfg"), Doom.Dir());
  const std::vector<std::string> lines = {
      "[" + Doom.Path("server.cfg") + "]", "// defaults", "sv_hostname \"Old\"", "maxplayers 8",
      "  [" + Doom.Path("maps.cfg") + "]", "  // maps",   "  maxplayers 16",     "  map map01",
      "sv_hostname \"My Server\"",         "// end"};
  ASSERT_EQ(routing, JoinCrLf(lines));
  auto pick = [&](std::vector<int> numbers) {
    std::vector<std::string> picked;
    for (int n : numbers) picked.push_back(lines[n - 1]);
    return JoinCrLf(picked);
  };
  EXPECT_EQ(DeleteComments(routing), pick({1, 3, 4, 5, 7, 8, 9}));
  EXPECT_EQ(DeleteDoubles(routing), pick({1, 2, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(DeleteDoubles(DeleteComments(routing)), pick({1, 5, 7, 8, 9}));
}

struct FilterCase {
  std::vector<std::string> input;
  std::vector<std::string> withoutComments;
  std::vector<std::string> withoutDoubles;
};

TEST(Filters, caseTable) {
  const std::vector<FilterCase> cases = {
      {{"[a.cfg]", "[ERROR: File not found! - a.cfg]", "[b.cfg]",
        "[ERROR: File not found! - b.cfg]"},
       {"[a.cfg]", "[ERROR: File not found! - a.cfg]", "[b.cfg]",
        "[ERROR: File not found! - b.cfg]"},
       {"[a.cfg]", "[ERROR: File not found! - a.cfg]", "[b.cfg]",
        "[ERROR: File not found! - b.cfg]"}},
      {{"maxplayers 8", "MAXPLAYERS 16"}, {"maxplayers 8", "MAXPLAYERS 16"}, {"MAXPLAYERS 16"}},
      {{"// same", "// same"}, {}, {"// same", "// same"}},
      {{"  // comment", "//", "/ / x", "\t// x"},
       {"/ / x"},
       {"  // comment", "//", "/ / x", "\t// x"}},
      {{"a 1", "   ", "b 2", "  ", "c 3", "    "},
       {"a 1", "   ", "b 2", "  ", "c 3", "    "},
       {"a 1", "b 2", "  ", "c 3"}},
      {{"", "", "a 1", "", "b 2"}, {"a 1", "", "b 2"}, {"a 1", "", "b 2"}},
      {{"", "a 1", "b 2"}, {"a 1", "b 2"}, {"", "a 1", "b 2"}},
      {{""}, {}, {}},
      {{"[C:\\ZD\\my server.cfg]", "x 1", "[C:\\ZD\\my other.cfg]"},
       {"[C:\\ZD\\my server.cfg]", "x 1", "[C:\\ZD\\my other.cfg]"},
       {"[C:\\ZD\\my server.cfg]", "x 1", "[C:\\ZD\\my other.cfg]"}},
      {{"[C:\\ZD\\a.cfg]", "addmap x", "[C:\\ZD\\a.cfg]", "addmap x",
        "[ERROR: Too many recursions!]", "[ERROR: Too many recursions!]"},
       {"[C:\\ZD\\a.cfg]", "addmap x", "[C:\\ZD\\a.cfg]", "addmap x",
        "[ERROR: Too many recursions!]", "[ERROR: Too many recursions!]"},
       {"[C:\\ZD\\a.cfg]", "addmap x", "[C:\\ZD\\a.cfg]", "addmap x",
        "[ERROR: Too many recursions!]"}},
      {{"\t", "a 1", " \t ", "\t//x"}, {"\t", "a 1", " \t "}, {"a 1", " \t ", "\t//x"}},
  };
  for (const FilterCase& c : cases) {
    const std::string text = JoinCrLf(c.input);
    EXPECT_EQ(DeleteComments(text), JoinCrLf(c.withoutComments)) << "DeleteComments of " << text;
    EXPECT_EQ(DeleteDoubles(text), JoinCrLf(c.withoutDoubles)) << "DeleteDoubles of " << text;
  }
}

// DeleteDoubles reads lines as the server does: a line goes only when every command of it is
// overridden later.
TEST(Filters, DeleteDoubles_dropsALineOnlyWhenEverythingItDoesIsOverridden) {
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      // One setting in all its forms: "set", any letter case, tabs, a quoted name, ";", "//".
      {{"set hostname \"a\"", "HOSTNAME \"b\"", "Set\tHostName\t\"c\"", "set \"hostname\" d;",
        "hostname e // last"},
       {"hostname e // last"}},
      {{"set hostname\"x\"", "  set   hostname y"}, {"  set   hostname y"}},
      {{"SET x 1", "x 2", "Set x 3"}, {"Set x 3"}},
      {{"maxplayers 8;", "maxplayers 16 // more"}, {"maxplayers 16 // more"}},
      {{"a 1 // c", "a 2 c"}, {"a 2 c"}},  // "NAME a b" sets the first value
      // Several commands on a line: it stays while one of them still counts.
      {{"set a 1; set b 2", "set a 3"}, {"set a 1; set b 2", "set a 3"}},
      {{"set a 1; set b 2", "set a 3", "b 4"}, {"set a 3", "b 4"}},
      {{"a 1; a 2", "b 1"}, {"a 1; a 2", "b 1"}},
      {{"set motd \"m1\"; set email \"e1\"", "set motd \"m2;x\""},
       {"set motd \"m1\"; set email \"e1\"", "set motd \"m2;x\""}},
      {{"set website \"http://a//b\"", "set website \"x\" // y"}, {"set website \"x\" // y"}},
      {{";", " ; ;", "a 1"}, {";", " ; ;", "a 1"}},
      {{"a 1;;", ";a 2;", " ; "}, {";a 2;", " ; "}},
      {{"a 1\t;\tb 2", "\ta 3", "b\t4"}, {"\ta 3", "b\t4"}},
      {{"a 1; b 2 // both", "A 3;B 4"}, {"A 3;B 4"}},
      {{"echo x; a 1", "a 2"}, {"echo x; a 1", "a 2"}},
      {{"a 1; addmap map01", "a 2"}, {"a 1; addmap map01", "a 2"}},
      {{"a 1; b 2; c 3", "a 4", "b 5", "c 6"}, {"a 4", "b 5", "c 6"}},
      {{"a 1; b 2; c 3", "a 4", "c 6"}, {"a 1; b 2; c 3", "a 4", "c 6"}},
      {{"a 1;b 2;c 3;d 4;e 5", "a 0", "b 0", "c 0", "d 0", "e 0"},
       {"a 0", "b 0", "c 0", "d 0", "e 0"}},
      {{"a 1;b 2;c 3;d 4;e 5", "a 0", "b 0", "c 0", "d 0"},
       {"a 1;b 2;c 3;d 4;e 5", "a 0", "b 0", "c 0", "d 0"}},
      {{"sv_hostname \"a name long enough to take the line past 64 bytes\"; a 1", "a 2",
        "sv_hostname x"},
       {"a 2", "sv_hostname x"}},
      // Quotes hide ";" and "//"; an escape is read in full, and ends no quote.
      {{"set motd \"a;b\" ; set email \"c//d\"", "motd x", "email y"}, {"motd x", "email y"}},
      {{"set motd \"a\\\"; b 1\"; c 2", "b 3", "c 3"},
       {"set motd \"a\\\"; b 1\"; c 2", "b 3", "c 3"}},
      {{"set motd \"a\\\"; b 1\"; c 2", "c 3", "motd m"}, {"c 3", "motd m"}},
      {{"motd \"x\\\\\"; c 2", "c 3"}, {"motd \"x\\\\\"; c 2", "c 3"}},
      {{"motd \"x\\\\\"; c 2", "c 3", "motd y"}, {"c 3", "motd y"}},
      {{"a \"open; b 2", "b 3"}, {"a \"open; b 2", "b 3"}},
      {{"a \"open; b 2", "a 3"}, {"a 3"}},
      // Never dropped: the server's other commands, queries and refused "set"s.
      {{"addmap \"map01\"", "AddMap MAP01;", "addmap map02", "add_cvaroverride a 1",
        "add_cvaroverride a 1", "maplist", "maplist", "echo hi", "echo hi"},
       {"addmap \"map01\"", "AddMap MAP01;", "addmap map02", "add_cvaroverride a 1",
        "add_cvaroverride a 1", "maplist", "maplist", "echo hi", "echo hi"}},
      {{"b", "b 1", "b", "b"}, {"b", "b 1", "b", "b"}},
      {{"set", "set x", "set x 1", "set x 2 3", "set"},
       {"set", "set x", "set x 1", "set x 2 3", "set"}},
      {{"seta x 1", "seta y 2"}, {"seta y 2"}},  // an unknown name counts as a setting
      // The server keeps the first value of a set-once variable and refuses what it does not
      // take: such a line overrides nothing, and stays.
      {{"maxclients 16", "MaxClients 8", "set maxclients 4"},
       {"maxclients 16", "MaxClients 8", "set maxclients 4"}},
      {{"maxteams 3", "maxteams 5", "joinable_teams 4", "set joinable_teams 16"},
       {"maxteams 3", "maxteams 5", "joinable_teams 4", "set joinable_teams 16"}},
      {{"maxteams 3", "maxteams 4", "joinable_teams 4", "joinable_teams 15"},
       {"maxteams 4", "joinable_teams 15"}},
      {{"cv_gmtime 1", "cv_gmtime 2", "cv_localtime 3"},
       {"cv_gmtime 1", "cv_gmtime 2", "cv_localtime 3"}},
      {{"maxteams 3; a 1", "a 2", "maxteams 4"}, {"a 2", "maxteams 4"}},
      {{"maxteams 9; a 1", "a 2", "maxteams 4"}, {"maxteams 9; a 1", "a 2", "maxteams 4"}},
      {{"set maxclients 8; a 1", "a 2", "maxclients 4"},
       {"set maxclients 8; a 1", "a 2", "maxclients 4"}},
      {{"a 1; set joinable_teams \"15\"", "joinable_teams 2; a 2"}, {"joinable_teams 2; a 2"}},
      // Flag variables are bits of their flags word.
      {{"sv_weaponstay 1", "sv_nomonsters 1", "dmflags 0"}, {"dmflags 0"}},
      {{"dmflags 4920324", "sv_nomonsters 0"}, {"dmflags 4920324", "sv_nomonsters 0"}},
      {{"sv_weaponstay 1", "sv_nomonsters 1", "SV_WEAPONSTAY 0"},
       {"sv_nomonsters 1", "SV_WEAPONSTAY 0"}},
      {{"sv_weaponstay 1", "set dmflags2 0", "dmflags3 0"},
       {"sv_weaponstay 1", "set dmflags2 0", "dmflags3 0"}},
      {{"sv_instatele 1", "Set DMFlags3 0"}, {"Set DMFlags3 0"}},
      {{"dmflags 1", "SET DMFlags 0;", "dmflags2 5", "dmflags"},
       {"SET DMFlags 0;", "dmflags2 5", "dmflags"}},
      {{"sv_weaponstay 0", "dmflags 5", "sv_weaponstay 1; dmflags 0"},
       {"sv_weaponstay 1; dmflags 0"}},
      {{"dmflags 0; sv_weaponstay 1", "dmflags 1"}, {"dmflags 1"}},
      {{"dmflags 0; sv_weaponstay 1"}, {"dmflags 0; sv_weaponstay 1"}},
      // Aliases: a definition is overridden by a later one unless the alias runs in between.
      {{"alias go \"map map01\"", "alias GO \"map map02\""}, {"alias GO \"map map02\""}},
      {{"alias go \"map map01\"", "go", "alias go \"map map02\"", "Go 5"},
       {"alias go \"map map01\"", "go", "alias go \"map map02\"", "Go 5"}},
      {{"alias go \"a\"", "alias go", "go 1", "go 2"}, {"alias go \"a\"", "alias go", "go 2"}},
      {{"b 1", "alias b \"echo x\"", "b 2"}, {"b 1", "alias b \"echo x\"", "b 2"}},
      {{"alias a \"x\"; alias b \"y\"", "alias a \"z\""},
       {"alias a \"x\"; alias b \"y\"", "alias a \"z\""}},
      {{"alias a \"x\"; alias b \"y\"", "alias a \"z\"", "alias b"},
       {"alias a \"x\"; alias b \"y\"", "alias a \"z\"", "alias b"}},
      {{"alias a \"x\"; alias b \"y\"", "alias a \"z\"; alias b \"w\""},
       {"alias a \"z\"; alias b \"w\""}},
      {{"alias", "alias"}, {"alias", "alias"}},
      // A mark above an alias run is decided as a mark: in its last place, a header also
      // where its block keeps a line.
      {{"alias go x", "  [ERROR: File not found! - ]", "b 1", "go",
        "  [ERROR: File not found! - ]"},
       {"alias go x", "b 1", "go", "  [ERROR: File not found! - ]"}},
      {{"alias go x", "[a.cfg]", "b 1", "[a.cfg]", "go", "b 2"},
       {"alias go x", "[a.cfg]", "go", "b 2"}},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(DeleteDoubles(JoinCrLf(input)), JoinCrLf(expected)) << JoinCrLf(input);
}

// The filters taken literally: LineAt walks, and each command compared with every command
// after it, as the server would run them.
bool LiteralIsComment(const std::string& line) {
  size_t p = 0;
  while (p < line.size() && static_cast<unsigned char>(line[p]) <= 32) ++p;
  return line.compare(p, 2, "//") == 0;
}

bool LiteralIsBlank(const std::string& line) {
  for (const char c : line)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

bool LiteralIsMark(const std::string& line) {
  const size_t p = line.find_first_not_of(' ');
  return p != std::string::npos && line[p] == '[' && line.back() == ']';
}

std::string Unindented(const std::string& line) {
  const size_t p = line.find_first_not_of(' ');
  return p == std::string::npos ? "" : line.substr(p);
}

std::string LiteralDeleteComments(const std::string& text) {
  std::string result;
  for (int i = 1; i <= LineCount(text); ++i) {
    const std::string line = LineAt(text, i);
    if (!LiteralIsComment(line)) AppendLine(result, line);
  }
  return result;
}

// One command of the text: its line, and what it does (always counts, sets a name, defines or
// runs an alias).
struct TLiteralCommand {
  int Line;
  enum { Counts, Sets, Defines, Runs } Does;
  std::string Name;  // lower case
};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Whether a value of a variable the server guards replaces the one before: only a value within
// the accepted range does; a set-once or write-protected variable keeps what it had.
bool LiteralReplaces(const std::string& name, const std::string& value) {
  if (name == "maxteams") return ServerSignedNumber(value) >= 2 && ServerSignedNumber(value) <= 4;
  if (name == "joinable_teams")
    return ServerSignedNumber(value) >= 2 && ServerSignedNumber(value) <= 15;
  return false;
}

// Every command of the text in order, aliases followed from the first line on.
std::vector<TLiteralCommand> LiteralCommands(const std::string& text) {
  std::vector<TLiteralCommand> commands;
  std::vector<std::string> aliases;
  for (int i = 1; i <= LineCount(text); ++i) {
    const std::string line = LineAt(text, i);
    if (LiteralIsMark(line)) continue;
    TServerLine reading;
    reading.Read(line);
    for (const TServerCommand& command : reading.Commands()) {
      const TCommandReading r = ReadCommand(reading, command);
      const std::string name = r.Name ? Lower(reading.Value(*r.Name)) : "";
      const bool alias = std::find(aliases.begin(), aliases.end(), name) != aliases.end();
      if (r.Kind == TCommandKind::AliasDefine) aliases.push_back(name);
      if (r.Kind == TCommandKind::AliasRemove) std::erase(aliases, name);
      if ((r.Kind == TCommandKind::Assign || r.Kind == TCommandKind::Query) && alias)
        commands.push_back({i, TLiteralCommand::Runs, name});
      else if ((r.Kind == TCommandKind::Set || r.Kind == TCommandKind::Assign) &&
               IsGuardedVariable(name) && !LiteralReplaces(name, reading.Value(*r.Value)))
        commands.push_back({i, TLiteralCommand::Counts, name});  // the value before stays
      else if (r.Kind == TCommandKind::Set || r.Kind == TCommandKind::Assign)
        commands.push_back({i, TLiteralCommand::Sets, name});
      else if (r.Kind == TCommandKind::AliasDefine)
        commands.push_back({i, TLiteralCommand::Defines, name});
      else
        commands.push_back({i, TLiteralCommand::Counts, name});
    }
  }
  return commands;
}

// Whether command k still has effect, given every command after it.
bool LiteralCounts(const std::vector<TLiteralCommand>& commands, size_t k) {
  const TLiteralCommand& c = commands[k];
  if (c.Does == TLiteralCommand::Counts || c.Does == TLiteralCommand::Runs) return true;
  const std::optional<TFlagVariable> flag = FlagVariableNamed(c.Name);
  for (size_t later = k + 1; later < commands.size(); ++later) {
    const TLiteralCommand& o = commands[later];
    if (c.Does == TLiteralCommand::Sets && o.Does == TLiteralCommand::Sets &&
        (o.Name == c.Name || (flag && o.Name == FlagsWordName(flag->Word))))
      return false;
    if (c.Does == TLiteralCommand::Defines && o.Name == c.Name) {
      if (o.Does == TLiteralCommand::Runs) return true;
      if (o.Does == TLiteralCommand::Defines) return false;
    }
  }
  return true;
}

// Two spaces of indentation a level of inclusion.
int LiteralLevel(const std::string& line) {
  const size_t p = line.find_first_not_of(' ');
  return static_cast<int>((p == std::string::npos ? line.size() : p) / 2);
}

bool LiteralIsHeader(const std::string& line) {
  return LiteralIsMark(line) && !Unindented(line).starts_with("[ERROR:");
}

// Whether a header (line i) has a line of its block among the lines kept after it: a line at
// its level or deeper (a header counts at the level of the file that included it) with no
// header between them at that line's level or less.
bool LiteralBlockKept(const std::string& text, int i, const std::vector<int>& keptAfter) {
  const int level = LiteralLevel(LineAt(text, i));
  for (const int p : keptAfter) {
    const std::string kept = LineAt(text, p);
    const int at = LiteralLevel(kept) - (LiteralIsHeader(kept) ? 1 : 0);
    if (at < level) continue;
    bool closed = false;
    for (int q = i + 1; q < p && !closed; ++q)
      closed = LiteralIsHeader(LineAt(text, q)) && LiteralLevel(LineAt(text, q)) <= at;
    if (!closed) return true;
  }
  return false;
}

std::string LiteralDeleteDoubles(const std::string& text) {
  const std::vector<TLiteralCommand> commands = LiteralCommands(text);
  std::string result;
  std::vector<int> keptAfter;  // the numbers of the lines kept so far
  for (int i = LineCount(text); i >= 1; --i) {
    const std::string line = LineAt(text, i);
    bool keep = true;
    if (LiteralIsBlank(line)) {
      // The empty result counts as one blank line; of the others only the last one stays.
      keep = !result.empty();
      for (int j = 1; keep && j <= LineCount(result); ++j)
        keep = !LiteralIsBlank(LineAt(result, j));
    } else if (LiteralIsMark(line)) {
      // A mark stays in its last place; a header also wherever a line of its block stays.
      for (int j = 1; keep && j <= LineCount(result); ++j)
        keep = Unindented(LineAt(result, j)) != Unindented(line);
      keep = keep || (LiteralIsHeader(line) && LiteralBlockKept(text, i, keptAfter));
    } else if (!LiteralIsComment(line)) {
      bool any = false;
      keep = false;
      for (size_t k = 0; k < commands.size(); ++k) {
        if (commands[k].Line != i) continue;
        any = true;
        keep = keep || LiteralCounts(commands, k);
      }
      keep = keep || !any;
    }
    if (keep) {
      PrependLine(result, line);
      keptAfter.push_back(i);
    }
  }
  return result;
}

TEST(Filters, randomTexts_matchTheLineByLineAlgorithmsAndLineSplits) {
  const std::vector<std::string> pieces = {"a 1",
                                           "A 2",
                                           "b",
                                           "  a 3",
                                           "",
                                           " ",
                                           "   ",
                                           "\"q\" x",
                                           "// c",
                                           "  //c",
                                           "/ /d",
                                           "\t// e",
                                           "x\"y",
                                           "[h i]",
                                           "[h j]",
                                           "  [h i]",
                                           "set a 4",
                                           "set a",
                                           "; ",
                                           " // a 5",
                                           "\t",
                                           "echo",
                                           "addmap m",
                                           "dmflags 0",
                                           "sv_weaponstay 1",
                                           "alias b",
                                           "alias a \"b\"",
                                           "\r\n",
                                           "\r\n",
                                           "\r\n",
                                           "\r\n",
                                           "\n",
                                           "\r"};
  std::mt19937 random(20261220);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 12);
    for (int k = 0; k < length; ++k) text += pieces[random() % pieces.size()];
    ASSERT_EQ(DeleteComments(text), LiteralDeleteComments(text)) << "text: " << text;
    ASSERT_EQ(DeleteComments(std::string(text)), LiteralDeleteComments(text)) << "text: " << text;
    const std::string crLf = UniformLineEnds(text);  // the in-place path
    ASSERT_EQ(DeleteComments(std::string(crLf)), LiteralDeleteComments(crLf)) << "text: " << crLf;
    ASSERT_EQ(DeleteDoubles(text), LiteralDeleteDoubles(text)) << "text: " << text;
    ASSERT_EQ(DeleteDoubles(DeleteDoubles(crLf)), DeleteDoubles(crLf)) << "text: " << crLf;
    // The lines each filter names as kept are the lines of its result (DeleteComments also in
    // place, on the CR LF text).
    // DeleteDoubles also in place, on either text, and with its lines joined by LF.
    for (const int filter : {0, 1, 2, 3, 4, 5}) {
      const std::string& input = filter == 2 || filter == 4 ? crLf : text;
      const std::string_view lineEnd = filter == 5 ? "\n" : "\r\n";
      std::vector<size_t> kept;
      const std::string result = filter == 0   ? DeleteDoubles(input, &kept)
                                 : filter == 1 ? DeleteComments(input, &kept)
                                 : filter == 2 ? DeleteComments(std::string(input), &kept)
                                               : DeleteDoubles(std::string(input), &kept, lineEnd);
      const std::vector<std::string_view> lines = SplitLines(input);
      std::string picked;
      for (size_t k = 0; k < kept.size(); ++k)
        picked += (k ? std::string(lineEnd) : "") + std::string(lines[kept[k]]);
      ASSERT_EQ(picked, result) << "filter " << filter << " of " << input;
      if (filter < 3) continue;
      std::vector<size_t> keptFromView;
      DeleteDoubles(input, &keptFromView);
      ASSERT_EQ(kept, keptFromView) << "filter " << filter << " of " << input;
    }
    for (const auto rules : {TLineReader::TRules::LineAtRules, TLineReader::TRules::EditorRules}) {
      const bool editor = rules == TLineReader::TRules::EditorRules;
      const std::string uniform = editor ? UniformLineEnds(text) : text;
      std::vector<std::string_view> lines;
      TLineReader reader(text, rules);
      for (std::string_view line; reader.Next(line);) lines.push_back(line);
      ASSERT_EQ(lines, SplitLines(uniform)) << (editor ? "editor" : "LineAt") << " rules: " << text;
    }
  }
}

}  // namespace

// Lines put together word by word, so that quoted words, escapes, ";", comments and the words
// the server singles out meet in every order: each form of DeleteDoubles gives the literal
// result, the lines it names as kept included.
TEST(Filters, randomCommandLines_DeleteDoublesMatchesTheLiteralFilter) {
  const std::vector<std::string> words = {
      "a", "A", "\"a\"", "b", "set", "SeT", "alias", "exec", "echo", "addmap", "dmflags",
      "sv_weaponstay", "DMFLAGS2", "sv_fullscreen", "1", "0", "\"x y\"", "\"e\\\"q\"", "\"b\\\\\"",
      "maxclients", "MAXTEAMS", "cv_gmtime", "3", "7", "\"open", "x\"y\"", "a/b", "[h]", "\"\"",
      // Lines past 64 bytes are read byte by byte, shorter ones from bit masks of their bytes.
      "a_name_long_enough_to_take_its_line_past_sixty_four_bytes"};
  const std::vector<std::string> gaps = {" ", " ", " ", "\t", ";", " // c ", "//", "; "};
  const std::vector<std::string> ends = {"\n", "\n", "\r\n", "\r"};
  std::mt19937 random(20261221);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int lines = 1 + static_cast<int>(random() % 8);
    for (int l = 0; l < lines; ++l) {
      if (random() % 4 == 0) text += "  ";
      const int count = static_cast<int>(random() % 5);
      for (int w = 0; w < count; ++w) {
        if (w > 0) text += random() % 3 ? std::string(" ") : gaps[random() % gaps.size()];
        text += words[random() % words.size()];
      }
      if (l + 1 < lines) text += ends[random() % ends.size()];
    }
    const std::string expected = LiteralDeleteDoubles(text);
    std::string expectedLf = expected;
    for (size_t at = expectedLf.find("\r\n"); at != std::string::npos;
         at = expectedLf.find("\r\n", at))
      expectedLf.erase(at, 1);
    ASSERT_EQ(DeleteDoubles(text), expected) << "text: " << text;
    const std::vector<std::string_view> split = SplitLines(text);
    for (const std::string_view lineEnd : {std::string_view("\n"), std::string_view("\r\n")}) {
      std::vector<size_t> kept;
      const std::string result = DeleteDoubles(std::string(text), &kept, lineEnd);
      ASSERT_EQ(result, lineEnd.size() == 1 ? expectedLf : expected) << "text: " << text;
      std::string picked;
      for (size_t k = 0; k < kept.size(); ++k)
        picked += (k ? std::string(lineEnd) : "") + std::string(split[kept[k]]);
      ASSERT_EQ(picked, result) << "text: " << text;
    }
  }
}

// Lines of several commands joined by ";", with tabs, trailing comments, quotes that hide ";"
// and "//", escapes, and the settings that the server guards or that are bits of a flags word:
// the lines the walk reads on its quick path stay as the full reading decides, and the result
// is the literal filter's.
TEST(Filters, linesOfSeveralCommands_stayAsTheFullReadingDecides) {
  const std::vector<std::string> commands = {
      "a 1",
      "A 2",
      "b 3",
      "set c 4",
      "SET a \"5\"",
      "c",
      "echo x",
      "addmap map01",
      "dmflags 0",
      "DMFLAGS 4",
      "sv_weaponstay 1",
      "maxteams 3",
      "maxteams 9",
      "set joinable_teams 15",
      "joinable_teams 1",
      "maxclients 8",
      "set",
      "set b",
      "\"a\" 6",
      "motd \"x;y\"",
      "motd \"a\\\"b\"",
      "motd \"x\\\\\"",
      "email \"c//d\"",
      "b\t7",
      "x\"open",
      "a_name_long_enough_to_take_its_line_past_sixty_four_bytes 1"};
  const std::vector<std::string> joints = {";", "; ", " ;\t", ";;", "\t;", " ; "};
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int lines = 1 + static_cast<int>(random() % 10);
    for (int l = 0; l < lines; ++l) {
      if (random() % 4 == 0) text += random() % 2 ? "  " : "\t";
      const int count = 1 + static_cast<int>(random() % 6);
      for (int c = 0; c < count; ++c) {
        if (c > 0) text += joints[random() % joints.size()];
        text += commands[random() % commands.size()];
      }
      if (random() % 4 == 0) text += " // c";
      if (l + 1 < lines) text += random() % 2 ? "\r\n" : "\n";
    }
    ASSERT_EQ(WalkKept(text, false), WalkKept(text, true)) << "text: " << text;
    ASSERT_EQ(DeleteDoubles(text), LiteralDeleteDoubles(text)) << "text: " << text;
  }
}

// A text of many pieces has its lines read on several threads at once (pieces of 4 KiB here,
// of 1 MiB in the program): the lines kept and their numbers are those of the one-thread
// filter, also where a piece defines an alias (the walk follows it over the pieces from there
// on) and with CR LF line ends.
TEST(Filters, DoublesInPieces_textsOfManyPiecesGiveTheOneThreadResult) {
  // Most lines with a number of their own in the name: many names, set more than once.
  struct TPiece {
    std::string Before;
    bool Numbered;
    std::string After;
  };
  const std::vector<TPiece> lines = {{"set a", true, " 1"},
                                     {"A", true, " 2"},
                                     {"  b", true, " \"x y\""},
                                     {"c", true, " 3 // c"},
                                     {"// comment", true, ""},
                                     {"", false, ""},
                                     {"   ", false, ""},
                                     {"[h ", true, "]"},
                                     {"  [h ", true, "]"},
                                     {"dmflags", false, " 4"},
                                     {"sv_weaponstay", false, " 1"},
                                     {"DMFLAGS2", false, " 8"},
                                     {"sv_fullscreen", false, " 0"},
                                     {"addmap m", true, ""},
                                     {"e\\\"q", true, " 5; f 6"},
                                     {"\"g\\\"h", true, "\" 7"},
                                     {"set d", true, ""},
                                     {"maxclients", false, " 8"},
                                     {"maxteams", false, " 3"},
                                     {"set maxteams", false, " 9"},
                                     {"echo x", true, ""}};
  std::mt19937 random(20261221);
  std::string base;
  while (base.size() < (size_t{200} << 10)) {
    const TPiece& piece = lines[random() % lines.size()];
    base += piece.Before;
    if (piece.Numbered) base += std::to_string(random() % 500);
    base += piece.After + "\n";
  }
  for (const int variant : {0, 1, 2}) {
    std::string text = base;
    if (variant == 1) text.insert(text.size() / 2, "alias a \"b 1\"\nb\n");
    const std::string_view lineEnd = variant == 2 ? "\r\n" : "\n";
    if (variant == 2) text = UniformLineEnds(text);
    std::vector<size_t> keptOne;
    const std::string one = DeleteDoubles(std::string_view(text), &keptOne, lineEnd);
    // Each line's origin tells its number: those kept are the lines that stay.
    TRouteOrigins origins{{"t.cfg"}, {}};
    const auto numbered = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (size_t line = 0; line < numbered; ++line)
      origins.Lines.push_back({0, static_cast<uint32_t>(line)});
    TEngineAsk ask;
    ask.Form = TEngineForm::DeleteDoubles;
    ask.Text = text;
    ask.TextOrigins = &origins;
    ask.LineEnd = lineEnd;
    const TEngineResult many = RunEngine(ask, {size_t{4} << 10, 4});
    EXPECT_EQ(many.Text, one) << "variant " << variant;
    EXPECT_EQ(many.Threads, 4U) << "variant " << variant;
    std::vector<size_t> keptMany;
    for (const TLineOrigin origin : many.Origins.Lines) keptMany.push_back(origin.Line);
    EXPECT_EQ(keptMany, keptOne) << "variant " << variant;
    EXPECT_LT(many.Text.size(), text.size() / 2) << "variant " << variant;
  }
}
