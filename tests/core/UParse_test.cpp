// The line grammar: command word and argument of every kind of line.
#include "core/text/UParse.h"

#include <gtest/gtest.h>

namespace {

struct TLineCase {
  // Argument is the expected text without its quotes. An empty Command or Argument means the line
  // has none.
  std::string Line, Command, Argument;
};

TEST(UParse, CommandAndArgumentOfEveryKindOfLine) {
  // An unquoted argument runs to the end of the line, so trailing spaces and a // note stay in it,
  // but a quote ends it: hello "world" gives "hello " with its space. Leading spaces are dropped
  // before the command, a leading tab is not.
  const TLineCase cases[] = {
      {"exec \"a b.cfg\"", "exec", "a b.cfg"},
      {"exec foo.cfg", "exec", "foo.cfg"},
      {"exec foo.cfg  ", "exec", "foo.cfg  "},
      {"exec foo.cfg // note", "exec", "foo.cfg // note"},
      {"exec\"x.cfg\"", "exec", "x.cfg"},
      {"exec \"open", "exec", "open"},
      {"exec", "exec", ""},
      {"EXEC foo.cfg", "EXEC", "foo.cfg"},
      {"  // comment", "// comment", ""},
      {"//", "//", ""},
      {"/ / x", "/ / x", "/ x"},
      {"sv_hostname \"My Server\"", "sv_hostname", "My Server"},
      {"sv_hostname \"My Server\" // main", "sv_hostname", "My Server"},
      {"sv_motd hello \"world\"", "sv_motd", "hello "},
      {"  maxplayers 8", "maxplayers", "8"},
      {"\"quoted\" rest", "", "quoted"},
      {"\tsv_x 1", "\tsv_x", "1"},
      {"   ", "", ""},
      {"", "", ""},
      {"/", "/", ""},
      {"a\xff\x80 \"\xe9\"", "a\xff\x80", "\xe9"},
  };
  for (const TLineCase& c : cases) {
    EXPECT_EQ(CommandOf(c.Line), c.Command) << "line: [" << c.Line << "]";
    EXPECT_EQ(ArgumentOf(c.Line), c.Argument) << "line: [" << c.Line << "]";
  }
}

}  // namespace
