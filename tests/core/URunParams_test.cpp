// The launch of the run dialog's choices: its words, the arguments and the parameter string.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run/ULaunch.h"

using Words = std::vector<std::string>;

// Each argument once, the configuration first after -cfg, the PWADs last.
TEST(LaunchArguments, namesTheFileFirstAndPassesEachArgumentOnce) {
  struct Case {
    std::string name;
    // Filled by position: lines, arguments, PWADs, configuration. Lines and arguments are split
    // into words, while PWADs and the configuration stay whole, so "+map  map01" gives two words
    // and "my wad.wad" one.
    TRunChoices choices;
    Words args;
  };
  const std::vector<Case> cases = {
      {"nothing checked", {{}, {}, {}, "C:\\cfg\\a.cfg"}, {"-cfg", "C:\\cfg\\a.cfg"}},
      {"one of each", {{"L"}, {"A"}, {"W"}, "F"}, {"-cfg", "F", "L", "A", "-file", "W"}},
      {"empty line", {{""}, {}, {}, "F"}, {"-cfg", "F"}},
      {"two PWADs", {{}, {}, {"W1", "W2"}, "F"}, {"-cfg", "F", "-file", "W1", "-file", "W2"}},
      {"an option and its value stay two words",
       {{"+map  map01"}, {"-port 10666"}, {"my wad.wad"}, "my cfg/a.cfg"},
       {"-cfg", "my cfg/a.cfg", "+map", "map01", "-port", "10666", "-file", "my wad.wad"}},
  };
  // The folder and executable given to LaunchOf must not turn up among the arguments.
  for (const Case& c : cases)
    EXPECT_EQ(LaunchArguments(LaunchOf("doom/", "zserv", c.choices)), c.args) << c.name;
}

TEST(FirstOptionValue, takesTheFirstOccurrenceInAnyCase) {
  // The name matches in any case, so -IWAD at index 2 wins over the later -iwad, and its value is
  // the word after it.
  const Words args = {"-cfg", "a.cfg", "-IWAD", "doom2.wad", "-iwad", "tnt.wad", "-port"};
  EXPECT_EQ(FirstOptionValue(args, "-iwad"), "doom2.wad");
  // As the last word, -port has no value after it, which gives the same result as an option that
  // is absent.
  EXPECT_EQ(FirstOptionValue(args, "-port"), std::nullopt);
  EXPECT_EQ(FirstOptionValue(args, "-warp"), std::nullopt);
}

TEST(MemoLines, aFinalBreakAddsNoLineAndAnEmptyMemoHasNone) {
  EXPECT_EQ(MemoLines(""), Words{});
  EXPECT_EQ(MemoLines("a"), Words{"a"});
  EXPECT_EQ(MemoLines("a\n"), Words{"a"});
  // A break ends a line instead of separating two, so a lone break is one empty line where empty
  // text is none.
  EXPECT_EQ(MemoLines("\n"), Words{""});
  // The parentheses keep the macro from taking the commas within the braces as its own.
  EXPECT_EQ(MemoLines("a\n\nb"), (Words{"a", "", "b"}));
  // The pair \r\n is one break, and a lone \r is one too. The first final \n ends "c", the second
  // ends an empty line, which is kept.
  EXPECT_EQ(MemoLines("a\r\nb\rc\n\n"), (Words{"a", "b", "c", ""}));
}

TEST(SplitWords, splitsAtSpacesAndQuotesGroupAWord) {
  struct Case {
    std::string line;
    Words words;
  };
  // Quotes join with the text they touch, and an empty pair still makes a word. A backslash is
  // dropped only before a quote, which it makes literal: a\"b stays one word, and c\d keeps its
  // backslash.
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
      {"+set hostname \"say \\\"hi\\\"\"", {"+set", "hostname", "say \"hi\""}},
      {"a\\\"b c\\d", {"a\"b", "c\\d"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitWords(c.line), c.words) << c.line;
}

TEST(LaunchOf, splitsLinesAndArgumentsAndKeepsNamesWhole) {
  const TRunChoices choices{{"+map map01", "", "//reset"},
                            {"-port 10666"},
                            {"wads/my wad.wad", "b.wad"},
                            "/home/op/my configs/a.cfg"};
  const TLaunch launch = LaunchOf("doom/", "zserv", choices);
  EXPECT_EQ(launch.ServerDir, "doom/");
  EXPECT_EQ(launch.ServerExe, "zserv");
  EXPECT_EQ(launch.ConfigFile, "/home/op/my configs/a.cfg");
  EXPECT_EQ(launch.Pwads, (Words{"wads/my wad.wad", "b.wad"}));
  // The empty line leaves no word behind, and "//reset" is passed on, not dropped as a comment.
  EXPECT_EQ(launch.Args, (Words{"+map", "map01", "//reset", "-port", "10666"}));
}

// The C runtime reads 2n backslashes before a quote as n and the quote as a delimiter, 2n+1 as n
// and a literal quote; backslashes elsewhere stand for themselves.
TEST(QuotedForCommandLine, quotesWhereTheRuntimeWouldSplitAndEscapesQuotes) {
  // In the last case one backslash stands before a quote: it is doubled and a third escapes the
  // quote. In "D:\x y\" the final backslash is doubled so that the closing quote still delimits.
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

TEST(LaunchParameters, quotesEachArgumentWhereTheRuntimeWouldSplitIt) {
  const TRunChoices choices{{"+sv_hostname \"My Server\""},
                            {"-port 10666"},
                            {"C:\\wads\\my wad.wad", "b.wad"},
                            "C:\\my configs\\a b.cfg"};
  // The quotes typed around My Server are removed by the splitting and put back for its space. The
  // leading space lets the string follow the executable's name directly.
  EXPECT_EQ(LaunchParameters(LaunchOf("", "", choices)),
            " -cfg \"C:\\my configs\\a b.cfg\" +sv_hostname \"My Server\" -port 10666"
            " -file \"C:\\wads\\my wad.wad\" -file b.wad");
  EXPECT_EQ(LaunchParameters(LaunchOf("", "", {{}, {}, {}, "a.cfg"})), " -cfg a.cfg");
}
