// The echo of typed lines taken out of a console's text: whole lines only, oldest first, text
// cut anywhere, and the server's own lines untouched.
#include "core/run/UEchoFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EchoFilter, leavesOutTheEchoOfEachLineSentAndNothingElse) {
  struct Case {
    const char* name;
    std::vector<std::string> sent;
    std::string text;
    std::string passed;
  };
  const std::vector<Case> cases = {
      {"nothing sent", {}, "maplist\nline\n", "maplist\nline\n"},
      {"the echo, then the answer", {"maplist"}, "maplist\necho: maplist\n", "echo: maplist\n"},
      {"the server's own line first", {"maplist"}, "line 7\nmaplist\nx\n", "line 7\nx\n"},
      {"a line that only begins alike", {"map"}, "maplist\nmap\n", "maplist\n"},
      {"a longer line", {"say hi"}, "say hi there\n", "say hi there\n"},
      {"two sent, in order", {"a", "b"}, "a\nb\nc\n", "c\n"},
      {"each echo once", {"players"}, "players\nplayers\n", "players\n"},
      {"an empty line sent", {""}, "\nnext\n", "next\n"},
  };
  for (const Case& c : cases) {
    TEchoFilter filter;
    for (const std::string& line : c.sent) filter.Sent(line);
    EXPECT_EQ(filter.Pass(c.text), c.passed) << c.name;
  }
}

TEST(EchoFilter, holdsOnlyWhatMayStillBeTheEcho) {
  const std::string text = "line 1\nmaplist\necho: maplist\n";
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    TEchoFilter filter;
    filter.Sent("maplist");
    std::string passed = filter.Pass(text.substr(0, cut));
    passed += filter.Pass(text.substr(cut));
    EXPECT_EQ(passed, "line 1\necho: maplist\n") << cut;
  }
  // A prompt that is no echo shows at once, without its line's end.
  TEchoFilter filter;
  filter.Sent("quit");
  EXPECT_EQ(filter.Pass("> "), "> ");
  EXPECT_EQ(filter.Pass("qu"), "");
  EXPECT_EQ(filter.Pass("it\n"), "");
  // What was held when the text ends is not lost.
  filter.Sent("status");
  EXPECT_EQ(filter.Pass("stat"), "");
  EXPECT_EQ(filter.Rest(), "stat");
}
