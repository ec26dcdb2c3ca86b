// A pseudo console's painting made plain: the sequences a console sends (as Wine's conhost
// sent them for a server's lines), and sequences cut between two reads.
#include "core/run/UTerminalText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TerminalText, keepsTheLinesOfAConsolesPainting) {
  struct Case {
    const char* name;
    std::string painted;
    std::string plain;
  };
  // Cursor steps to the right become spaces, so ESC[1C gives one and ESC[2C two, while ESC[K adds
  // nothing. ESC[5;1H breaks the line after "a", but its repeat before "c" stays on that row and
  // adds no break.
  const std::vector<Case> cases = {
      {"screen cleared, cursor hidden and shown around each character",
       "\x1b[2J\x1b[m\x1b[H\x1b[?25lo\x1b[?25h\x1b[?25lk\x1b[?25h\r\n", "ok\n"},
      {"a run of spaces as erase and cursor steps", "line\x1b[K\x1b[1C1\x1b[K\x1b[2Cwith",
       "line 1  with"},
      {"a title and a colour", "\x1b]0;zserv.exe\a\x1b[31mred\x1b[0m\r\n", "red\n"},
      {"a title ended by ST", "\x1b]0;t\x1b\\x", "x"},
      {"a move to another row breaks the line", "a\x1b[5;1Hb\x1b[5;1Hc", "a\nbc"},
      {"a move at a line's start adds nothing", "a\r\n\x1b[2;1Hb", "a\nb"},
      {"tab and UTF-8 pass, other controls go", "\tg\xc3\xa9\a\b\x7f\r\n", "\tg\xc3\xa9\n"},
      {"a huge step is bounded", "\x1b[999999999C", std::string(4096, ' ')},
      {"an overlong sequence is dropped whole", "\x1b[" + std::string(100, '1') + "mx", "x"},
      {"a character set choice", "\x1b(Bz", "z"},
  };
  for (const Case& c : cases) {
    // Each case needs a new object, since state lasts from one Plain call to the next.
    TTerminalText text;
    EXPECT_EQ(text.Plain(c.painted), c.plain) << c.name;
  }
}

TEST(TerminalText, readsASequenceCutBetweenTwoReads) {
  // The literal is split after \x07 because the hex escape would take the following d as another
  // digit.
  const std::string painted =
      "\x1b[?25lab\x1b[K\x1b[3Cc\x1b]0;title\x07"
      "d\r\n";
  // Cuts at 0 and at size() leave one half empty.
  for (size_t cut = 0; cut <= painted.size(); ++cut) {
    TTerminalText text;
    std::string plain = text.Plain(painted.substr(0, cut));
    // The same object must finish the sequence that the first half left open.
    plain += text.Plain(painted.substr(cut));
    EXPECT_EQ(plain, "ab   cd\n") << cut;
  }
}
