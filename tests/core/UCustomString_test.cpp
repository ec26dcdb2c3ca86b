// Line functions: counting, taking, joining and repeating lines; folding; folder parts.
#include "core/text/UCustomString.h"

#include <gtest/gtest.h>

#include "core/text/ULetterCase.h"

namespace {

// Pins down how text is divided into lines and put back together, along with a few string helpers.
// Lines are numbered from 1 and separated by line feeds, so a text with n of them has n + 1 lines,
// the last possibly empty. LineCount, LineAt and SplitLines have to agree on this, and one test
// compares them over the same texts. Joining always writes CR LF, whereas reading also accepts a
// bare LF.
struct TLineAtCase {
  std::string Text;
  int N;
  std::string Line;
};

TEST(UCustomString, LineCountCountsLineFeeds) {
  EXPECT_EQ(LineCount(""), 1);
  // Two line feeds give three lines, the third being empty; a CR alone adds none.
  EXPECT_EQ(LineCount("a\r\nb\r\n"), 3);
  EXPECT_EQ(LineCount("ab\ncd\nef"), 3);
  EXPECT_EQ(LineCount("abc\r"), 1);
}

TEST(UCustomString, LineAtGivesEachLineWithoutItsEnd) {
  const TLineAtCase cases[] = {
      {"", 1, ""},
      {"a\r\nb\r\n", 1, "a"},
      {"a\r\nb\r\n", 2, "b"},
      {"a\r\nb\r\n", 3, ""},
      {"a\r\nb\r\n", 4, ""},
      {"abc\r", 1, "abc\r"},  // no LF: the whole text, the CR included
      {"\r\nx", 1, ""},
      {"\nx", 1, ""},
      {"x\r\n\r\ny", 2, ""},
      {"x\r\n\r\ny", 3, "y"},
      {"a\rb\r\nc", 1, "a\rb"},   // line 1 drops only the CR of its CR LF
      {"c\r\na\rb\r\n", 2, "a"},  // a later line stops at its first CR
      // Bare LF line ends lose nothing and never run on.
      {"ab\ncd\nef", 1, "ab"},
      {"ab\ncd\nef", 2, "cd"},
      {"ab\ncd\nef", 3, "ef"},
      {"ab\ncd\n", 3, ""},
      {"\xff\x80\r\n\x1a", 2, "\x1a"},
  };
  for (const TLineAtCase& c : cases) {
    EXPECT_EQ(LineAt(c.Text, c.N), c.Line) << "line " << c.N << " of [" << c.Text << "]";
  }
}

TEST(UCustomString, SplitLinesEqualsLineAtForEveryLine) {
  const std::string texts[] = {"",      "a\r\nb\r\n",  "ab\ncd\nef",
                               "abc\r", "\r\n\r\n",    "a\rb\r\nc",
                               "\n",    "x\r\ny\nz\r", "  a\r\n\r\n  b"};
  for (const std::string& text : texts) {
    const auto lines = SplitLines(text);
    // Must stop the test on a mismatch, because the loop below indexes lines up to LineCount.
    ASSERT_EQ(static_cast<int>(lines.size()), LineCount(text)) << text;
    for (int n = 1; n <= LineCount(text); ++n)
      EXPECT_EQ(lines[n - 1], LineAt(text, n)) << "line " << n << " of [" << text << "]";
  }
}

TEST(UCustomString, AppendAndPrependJoinWithCrLfAndDropLeadingEmptyLines) {
  std::string t;
  // An empty text takes the new line without a break, so an empty first line leaves no trace.
  AppendLine(t, "");
  EXPECT_EQ(t, "");
  AppendLine(t, "x");
  EXPECT_EQ(t, "x");
  AppendLine(t, "y");
  EXPECT_EQ(t, "x\r\ny");
  // Once there is text, an empty line does count and shows as a trailing CR LF.
  AppendLine(t, "");
  EXPECT_EQ(t, "x\r\ny\r\n");

  std::string p = "x";
  PrependLine(p, "y");
  EXPECT_EQ(p, "y\r\nx");
  std::string empty;
  PrependLine(empty, "");
  EXPECT_EQ(empty, "");
}

TEST(UCustomString, RepeatFoldAndLineEnds) {
  EXPECT_EQ(RepeatStr("  ", 0), "");
  EXPECT_EQ(RepeatStr("  ", -1), "");
  EXPECT_EQ(RepeatStr("  ", 3), "      ");
  // Only a to z change; the byte E4 passes through as it is.
  EXPECT_EQ(UpperAZ("DmFlags2 \xe4z_"), "DMFLAGS2 \xe4Z_");
  // CR LF is one break, but LF followed by CR is two, hence the empty line between d and e.
  EXPECT_EQ(UniformLineEnds("a\nb\rc\r\nd\n\re"), "a\r\nb\r\nc\r\nd\r\n\r\ne");
  EXPECT_EQ(UniformLineEnds("\r"), "\r\n");
}

TEST(UCustomString, FolderPartEndsAtTheLastSeparatorOrColon) {
  EXPECT_EQ(FolderPart("C:\\Games\\Tools\\editor.exe"), "C:\\Games\\Tools\\");
  // A drive without a backslash still counts as the folder, so folder plus file name gives back
  // the whole path.
  EXPECT_EQ(FolderPart("C:editor.exe"), "C:");
  EXPECT_EQ(FolderPart("/usr/games/zserv"), "/usr/games/");
  EXPECT_EQ(FolderPart("server.cfg"), "");
  EXPECT_EQ(FolderPart("?"), "");
}

}  // namespace
