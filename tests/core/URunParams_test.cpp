// The parameter string of a server start and its split into an argument vector.
#include "core/run/URunParams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using Words = std::vector<std::string>;

TEST(ParameterString, buildsTheSixStagesInOrder) {
  struct Case {
    std::string name;
    TRunChoices choices;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"nothing checked", {{}, {}, {}, "C:\\cfg\\a.cfg"}, " +exec C:\\cfg\\a.cfg"},
      {"one of each", {{"L"}, {"A"}, {"W"}, "F"}, " L A +exec F -file W A L"},
      {"empty line", {{""}, {}, {}, "F"}, "  +exec F "},
      {"two PWADs", {{}, {}, {"W1", "W2"}, "F"}, " +exec F -file W1 -file W2"},
      {"nothing quoted",
       {{"+map  map01"}, {"-port 10666"}, {"my wad.wad"}, "my cfg/a.cfg"},
       " +map  map01 -port 10666 +exec my cfg/a.cfg -file my wad.wad -port 10666 +map  map01"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParameterString(c.choices), c.expected) << c.name;
}

TEST(MemoLines, aFinalBreakAddsNoLineAndAnEmptyMemoHasNone) {
  EXPECT_EQ(MemoLines(""), Words{});
  EXPECT_EQ(MemoLines("a"), Words{"a"});
  EXPECT_EQ(MemoLines("a\n"), Words{"a"});
  EXPECT_EQ(MemoLines("\n"), Words{""});
  EXPECT_EQ(MemoLines("a\n\nb"), (Words{"a", "", "b"}));
  EXPECT_EQ(MemoLines("a\r\nb\rc\n\n"), (Words{"a", "b", "c", ""}));
}

TEST(SplitWords, splitsAtSpacesAndQuotesGroupAWord) {
  struct Case {
    std::string line;
    Words words;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"   ", {}},
      {"+map map01", {"+map", "map01"}},
      {"  -port   10666  ", {"-port", "10666"}},
      {"+sv_hostname \"My Server\"", {"+sv_hostname", "My Server"}},
      {"a\"b c\"d", {"ab cd"}},
      {"-x \"\" y", {"-x", "", "y"}},
      {"\"unclosed quote runs on", {"unclosed quote runs on"}},
      {"tab\tstays", {"tab\tstays"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitWords(c.line), c.words) << c.line;
}

TEST(ArgumentVector, keepsNamesWholeAndSplitsLinesAndArguments) {
  const TRunChoices choices{{"+map map01", "", "//reset"},
                            {"-port 10666"},
                            {"wads/my wad.wad", "b.wad"},
                            "/home/op/my configs/a.cfg"};
  EXPECT_THAT(ArgumentVector(choices),
              testing::ElementsAre("+map", "map01", "//reset", "-port", "10666", "+exec",
                                   "/home/op/my configs/a.cfg", "-file", "wads/my wad.wad", "-file",
                                   "b.wad", "-port", "10666", "+map", "map01", "//reset"));
  EXPECT_EQ(ArgumentVector({{}, {}, {}, "a.cfg"}), (Words{"+exec", "a.cfg"}));
}

// The C runtime reads 2n backslashes before a quote as n and the quote as a delimiter, 2n+1 as n
// and a literal quote; backslashes elsewhere stand for themselves.
TEST(QuotedForCommandLine, quotesWhereTheRuntimeWouldSplitAndEscapesQuotes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.cfg", "a.cfg"},
      {"C:\\zd\\a.cfg", "C:\\zd\\a.cfg"},
      {"C:\\my configs\\a b.cfg", "\"C:\\my configs\\a b.cfg\""},
      {"tab\there", "\"tab\there\""},
      {"my \"best\".wad", "\"my \\\"best\\\".wad\""},
      {"D:\\x y\\", "\"D:\\x y\\\\\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
  };
  for (const auto& [arg, quoted] : cases) EXPECT_EQ(QuotedForCommandLine(arg), quoted) << arg;
}

TEST(WindowsParameterString, quotesTheFileNamesOnlyAndKeepsEverythingElseAsTyped) {
  const TRunChoices choices{{"+sv_hostname \"My Server\""},
                            {"-port 10666"},
                            {"C:\\wads\\my wad.wad", "b.wad"},
                            "C:\\my configs\\a b.cfg"};
  EXPECT_EQ(WindowsParameterString(choices),
            " +sv_hostname \"My Server\" -port 10666 +exec \"C:\\my configs\\a b.cfg\""
            " -file \"C:\\wads\\my wad.wad\" -file b.wad -port 10666 +sv_hostname \"My Server\"");
  EXPECT_EQ(WindowsParameterString({{}, {}, {}, "a.cfg"}), ParameterString({{}, {}, {}, "a.cfg"}));
}
