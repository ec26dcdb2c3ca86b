// AbsoluteCfgPath and the two clean-up filters, DeleteComments and DeleteDoubles.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/route/URouteCfg.h"
#include "core/text/UCustomString.h"
#include "core/text/UParse.h"
#include "support/JoinCrLf.h"
#include "support/TempDir.h"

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
       {"[a.cfg]", "[b.cfg]", "[ERROR: File not found! - b.cfg]"}},
      {{"maxplayers 8", "MAXPLAYERS 16"},
       {"maxplayers 8", "MAXPLAYERS 16"},
       {"maxplayers 8", "MAXPLAYERS 16"}},
      {{"// same", "// same"}, {}, {"// same", "// same"}},
      {{"  // comment", "//", "/ / x", "\t// x"},
       {"/ / x", "\t// x"},
       {"  // comment", "//", "/ / x", "\t// x"}},
      {{"a 1", "   ", "b 2", "  ", "c 3", "    "},
       {"a 1", "   ", "b 2", "  ", "c 3", "    "},
       {"a 1", "b 2", "  ", "c 3"}},
      {{"", "", "a 1", "", "b 2"}, {"a 1", "", "b 2"}, {"a 1", "", "b 2"}},
      {{"", "a 1", "b 2"}, {"a 1", "b 2"}, {"", "a 1", "b 2"}},
      {{""}, {}, {}},
      {{"[C:\\ZD\\my server.cfg]", "x 1", "[C:\\ZD\\my other.cfg]"},
       {"[C:\\ZD\\my server.cfg]", "x 1", "[C:\\ZD\\my other.cfg]"},
       {"x 1", "[C:\\ZD\\my other.cfg]"}},
  };
  for (const FilterCase& c : cases) {
    const std::string text = JoinCrLf(c.input);
    EXPECT_EQ(DeleteComments(text), JoinCrLf(c.withoutComments)) << "DeleteComments of " << text;
    EXPECT_EQ(DeleteDoubles(text), JoinCrLf(c.withoutDoubles)) << "DeleteDoubles of " << text;
  }
}

// The server's own form "set NAME VALUE" sets NAME; map rotation and cvar overrides add
// entries and are never dropped.
TEST(Filters, DeleteDoubles_setAddmapAndOverrides_followTheServersMeaning) {
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      {{"set hostname \"a\"", "set hostname \"b\"", "hostname \"c\""}, {"hostname \"c\""}},
      {{"hostname \"c\"", "  set   hostname \"b\""}, {"  set   hostname \"b\""}},
      {{"set hostname\"x\"", "hostname y"}, {"hostname y"}},
      {{"set maxplayers 32", "set hostname \"x\"", "set dmflags 278564"},
       {"set maxplayers 32", "set hostname \"x\"", "set dmflags 278564"}},
      {{"set", "set x 1", "set"}, {"set x 1", "set"}},
      {{"SET x 1", "x 2", "Set x 3"}, {"SET x 1", "x 2", "Set x 3"}},
      {{"addmap \"map01\"", "addmap \"map02\"", "addmap \"map01\"", "maplist 1", "maplist 2"},
       {"addmap \"map01\"", "addmap \"map02\"", "addmap \"map01\"", "maplist 2"}},
      {{"add_cvaroverride a 1", "add_cvaroverride a 1", "Addmap x", "Addmap y"},
       {"add_cvaroverride a 1", "add_cvaroverride a 1", "Addmap y"}},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(DeleteDoubles(JoinCrLf(input)), JoinCrLf(expected)) << JoinCrLf(input);
}

// The filters taken literally: LineAt walks and a comparison with every retained line.
std::string LiteralDeleteComments(const std::string& text) {
  std::string result;
  for (int i = 1; i <= LineCount(text); ++i) {
    const std::string line = LineAt(text, i);
    if (CommandOf(line).substr(0, 2) != "//") AppendLine(result, line);
  }
  return result;
}

std::string LiteralDeleteDoubles(const std::string& text) {
  std::string result;
  for (int i = LineCount(text); i >= 1; --i) {
    const std::string line = LineAt(text, i);
    const std::string c = CommandOf(line);
    int count = 0;
    for (int j = 1; j <= LineCount(result); ++j) count += CommandOf(LineAt(result, j)) == c;
    if (count == 0 || c.substr(0, 2) == "//") PrependLine(result, line);
  }
  return result;
}

TEST(Filters, randomTexts_matchTheLineByLineAlgorithmsAndLineSplits) {
  const std::vector<std::string> pieces = {
      "a 1",  "a 2",    "b",    "  a 3", "",      " ",    "   ",  "\"q\" x", "// c", "  //c",
      "/ /d", "\t// e", "x\"y", "[h i]", "[h j]", "\r\n", "\r\n", "\r\n",    "\n",   "\r"};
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
