// The server's reading of a line: its commands and words, what each command does, and numbers.
#include "core/text/UServerLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The values of each command's words, a command per inner list.
std::vector<std::vector<std::string>> ValuesOf(const TServerLine& line) {
  std::vector<std::vector<std::string>> commands;
  for (const TServerCommand& command : line.Commands()) {
    commands.emplace_back();
    for (const TServerWord& word : line.Words(command)) commands.back().push_back(line.Value(word));
  }
  return commands;
}

TEST(ServerLine, splitsCommandsAndWordsAsTheServerReadsThem) {
  struct Case {
    std::string line;
    std::vector<std::vector<std::string>> commands;
    size_t comment;  // where "//" begins; npos for none
  };
  constexpr size_t None = std::string::npos;
  const std::vector<Case> cases = {
      {"", {}, None},
      {" \t ", {}, None},
      {"set\tfraglimit\t25", {{"set", "fraglimit", "25"}}, None},
      {"SET MAXPLAYERS 6", {{"SET", "MAXPLAYERS", "6"}}, None},
      {"AddMap MAP01;", {{"AddMap", "MAP01"}}, None},
      {"set motd \"m1\"; set email \"e1\"", {{"set", "motd", "m1"}, {"set", "email", "e1"}}, None},
      {"set motd \"a;b\" ;; x", {{"set", "motd", "a;b"}, {"x"}}, None},
      {"set dmflags 12 // 34", {{"set", "dmflags", "12"}}, 15},
      {"// exec x.cfg", {}, 0},
      {"\t// note", {}, 1},
      {"set website \"http://a//b\"", {{"set", "website", "http://a//b"}}, None},
      {"set website http://a", {{"set", "website", "http:"}}, 17},
      {"x\"y\"z", {{"x", "y", "z"}}, None},
      {"say \"a \\\"b\\\" \\\\ \\c\"", {{"say", "a \"b\" \\ \\c"}}, None},
      {"echo \"open; // x", {{"echo", "open; // x"}}, None},
      {"a\x01"
       "b\x7f\xe9",
       {{"a", "b\x7f\xe9"}},
       None},
      {"/ / x", {{"/", "/", "x"}}, None},
      {"\"\" 1", {{"", "1"}}, None},
  };
  TServerLine reading;  // one reader for every line, as a text's reader is used
  for (const Case& c : cases) {
    reading.Read(c.line);
    EXPECT_EQ(ValuesOf(reading), c.commands) << c.line;
    EXPECT_EQ(reading.CommentAt(), c.comment == None ? c.line.size() : c.comment) << c.line;
  }
}

TEST(ServerLine, wordsKnowTheirBytesInTheLine) {
  TServerLine reading;
  const std::string line = "  set \"dmflags\" 12; x";
  reading.Read(line);
  ASSERT_EQ(reading.Commands().size(), 2u);
  const TServerCommand& set = reading.Commands()[0];
  EXPECT_EQ(line.substr(set.Begin, set.End - set.Begin), "set \"dmflags\" 12");
  const TServerWord& name = reading.Words(set)[1];
  EXPECT_EQ(line.substr(name.Begin, name.End - name.Begin), "\"dmflags\"");
  EXPECT_EQ(reading.Raw(name), "dmflags");
  EXPECT_TRUE(name.Quoted);
  EXPECT_TRUE(reading.NameIs(name, "DMFLAGS"));
  EXPECT_FALSE(reading.NameIs(name, "dmflags2"));
}

TEST(ServerLine, readCommandTellsWhatEachCommandDoes) {
  struct Case {
    std::string line;
    TCommandKind kind;
    std::string name;
    std::string value;
  };
  using K = TCommandKind;
  const std::vector<Case> cases = {
      {"exec a.cfg b.cfg", K::Exec, "", ""},
      {"EXEC", K::Exec, "", ""},
      {"set hostname \"x y\"", K::Set, "hostname", "x y"},
      {"Set my_var abc", K::Set, "my_var", "abc"},
      {"set", K::RefusedSet, "", ""},
      {"set x", K::RefusedSet, "", ""},
      {"set x 1 2", K::RefusedSet, "", ""},
      {"hostname \"x\"", K::Assign, "hostname", "x"},
      {"sv_weaponstay 1 2", K::Assign, "sv_weaponstay", "1"},
      {"seta x 1", K::Assign, "seta", "x"},  // no command of the server's
      {"maxplayers", K::Query, "maxplayers", ""},
      {"alias go \"map map01; echo x\"", K::AliasDefine, "go", "map map01; echo x"},
      {"alias go", K::AliasRemove, "go", ""},
      {"alias", K::Command, "", ""},
      {"AddMap MAP01", K::Command, "", ""},
      {"echo hello", K::Command, "", ""},
      {"add_cvaroverride a 1", K::Command, "", ""},
  };
  TServerLine reading;
  for (const Case& c : cases) {
    reading.Read(c.line);
    ASSERT_EQ(reading.Commands().size(), 1u) << c.line;
    const TCommandReading r = ReadCommand(reading, reading.Commands()[0]);
    EXPECT_EQ(r.Kind, c.kind) << c.line;
    EXPECT_EQ(r.Name ? reading.Value(*r.Name) : "", c.name) << c.line;
    EXPECT_EQ(r.Value ? reading.Value(*r.Value) : "", c.value) << c.line;
  }
}

// The quick reading of the filters splits a line as the full reading does, or declines it: a
// line with an escape, or of more than four commands. Lines of up to 64 bytes are read from
// bit masks of their bytes, from the text or from a copy when the text ends too soon after
// them; longer ones byte by byte.
TEST(ServerLine, simpleReading_splitsAsTheFullReadingOrDeclines) {
  const std::vector<std::string> pieces = {
      "set",
      "a",
      "Ab",
      "1",
      " ",
      " ",
      "\t",
      ";",
      "; ",
      "//",
      "/",
      "\"",
      "\"q r\"",
      "\"a;b\"",
      "\"c//d\"",
      "\\",
      "\\\"",
      "\\\\",
      "\"e\\\"f\"",
      "\"g\\\\\"",
      "\"h\\i\"",
      "x\"y",
      "\x01",
      "\xe9",
      "long_words_take_a_line_past_its_first_sixty_four_bytes"};
  std::mt19937 random(20261223);
  TServerLine reading;
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    const int count = static_cast<int>(random() % 16);
    for (int k = 0; k < count; ++k) line += pieces[random() % pieces.size()];
    reading.Read(line);
    bool escaped = false;
    for (const TServerCommand& command : reading.Commands())
      for (const TServerWord& word : reading.Words(command)) escaped = escaped || word.Escaped;
    const bool simpleLine = !escaped && reading.Commands().size() <= TSimpleLine::MostCommands;
    // The line alone, and with room to read 64 bytes from its start.
    const std::string roomy = line + std::string(64, 'z');
    for (const std::string_view text : {std::string_view(line), std::string_view(roomy)}) {
      const std::string_view view = text.substr(0, line.size());
      TSimpleLine simple;
      const bool read =
          ReadSimpleLine(view, 0, simple, text.size() > line.size() ? text.end() : nullptr);
      ASSERT_EQ(read, simpleLine) << line;
      if (!read) continue;
      ASSERT_EQ(simple.Count, reading.Commands().size()) << line;
      for (size_t c = 0; c < simple.Count; ++c) {
        const auto words = reading.Words(reading.Commands()[c]);
        ASSERT_EQ(simple.Commands[c].Count, words.size()) << line;
        for (size_t w = 0; w < std::min<size_t>(3, words.size()); ++w) {
          ASSERT_EQ(simple.Commands[c].Word(w), reading.Raw(words[w])) << line;
          ASSERT_EQ(simple.Commands[c].Word(w).data(), view.data() + words[w].ValueBegin) << line;
        }
      }
    }
  }
}

TEST(ServerLine, linesOfOneKind) {
  EXPECT_TRUE(IsCommentLine(" \t//x"));
  EXPECT_FALSE(IsCommentLine("/ /x"));
  EXPECT_FALSE(IsCommentLine("x // y"));
  EXPECT_TRUE(IsBlankLine(""));
  EXPECT_TRUE(IsBlankLine(" \t\x01"));
  EXPECT_FALSE(IsBlankLine(" ;"));
  EXPECT_FALSE(IsBlankLine("\xa0"));
  EXPECT_TRUE(MayHoldExec("x; ExEc y"));
  EXPECT_FALSE(MayHoldExec("exe c"));
  // Long lines are searched eight bytes at a time: the word is found at every offset, and
  // letters with their high bit set are no match.
  for (size_t at = 0; at + 4 <= 30; ++at) {
    std::string line(30, '.');
    EXPECT_FALSE(MayHoldExec(line.replace(at, 4, "exe\xe3"))) << at;
    EXPECT_FALSE(MayHoldExec(line.replace(at, 4, "\xe5xec"))) << at;
    EXPECT_TRUE(MayHoldExec(line.replace(at, 4, "eXeC"))) << at;
  }
  EXPECT_FALSE(MayHoldExec(std::string(40, 'e')));
}

TEST(ServerLine, serverNumberReadsAsStrtolWithBaseZeroClamped) {
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"", 0},
      {"x", 0},
      {"278564", 278564},
      {"  \t+12x", 12},
      {"0x10", 16},
      {"0X1f", 31},
      {"0x", 0},
      {"0xg", 0},
      {"010", 8},
      {"09", 0},
      {"12.5e3", 12},
      {"-5", 0},
      {"-0x10", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999999", 2147483647},
      {"0xFFFFFFFF", 2147483647},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(ServerNumber(text), number) << text;
}

}  // namespace
