// Crossing between the core's bytes and the panes: encodings, line breaks and caret offsets.
#include "gui/UQtText.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

namespace {

TEST(UQtText, EncodingOf_validUtf8OnlyIsUtf8) {
  struct TCase {
    const char* Bytes;
    TTextEncoding Encoding;
  } cases[] = {
      {"plain ascii", TTextEncoding::Utf8},
      {"M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80", TTextEncoding::Utf8},
      {"M\xFCller", TTextEncoding::Latin1},
      {"\xC3", TTextEncoding::Latin1},              // cut short
      {"\xC0\xAF", TTextEncoding::Latin1},          // overlong
      {"\xED\xA0\x80", TTextEncoding::Latin1},      // a surrogate
      {"\xF4\x90\x80\x80", TTextEncoding::Latin1},  // above U+10FFFF
      {"\x80", TTextEncoding::Latin1},
      // The pane's own line and paragraph separators would not come back as they were.
      {"a\xE2\x80\xA8"
       "b",
       TTextEncoding::Latin1},
      {"a\xE2\x80\xA9"
       "b",
       TTextEncoding::Latin1},
  };
  for (const TCase& c : cases) EXPECT_EQ(EncodingOf(c.Bytes), c.Encoding) << c.Bytes;
}

TEST(UQtText, PaneText_roundTripsBytesInTheirEncoding) {
  const std::string samples[] = {"",
                                 "a 1\r\nb 2",
                                 "a 1\r\n",
                                 "\r\n\r\n",
                                 "x\xA0y\xFF\r\n\x01\t",
                                 "\xC3\xA9t\xC3\xA9 \xC2\xA0 \xF0\x9F\x98\x80\r\nz",
                                 "\xEF\xBB\xBF"
                                 "bom",
                                 "a\xE2\x80\xA8"
                                 "b\r\nc\xE2\x80\xA9"};
  QPlainTextEdit pane;
  for (const std::string& bytes : samples) {
    const TTextEncoding encoding = EncodingOf(bytes);
    SetPaneBytes(pane, bytes, encoding);
    EXPECT_EQ(PaneBytes(pane, encoding), bytes);
    SetPaneBytes(pane, bytes, encoding, true);
    EXPECT_EQ(PaneBytes(pane, encoding), bytes);
  }
  EXPECT_EQ(ToPane("a\rb\nc\r\nd", TTextEncoding::Utf8), "a\nb\nc\nd");
  EXPECT_EQ(
      FromPane(QString::fromUtf8("\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xA9"), TTextEncoding::Latin1),
      "??\xE9");
}

TEST(UQtText, Caret_countsBreaksAsTwoAndCharactersAsTheirBytes) {
  const std::string bytes = "\xC3\xA9 1\r\n\xF0\x9F\x98\x80x\r\nz";  // é 1 ¶ 😀x ¶ z
  const QString text = ToPane(bytes, TTextEncoding::Utf8);
  struct TCase {
    int Pane;
    int32_t Offset;
  } cases[] = {{0, 0}, {1, 2}, {3, 4}, {4, 6}, {6, 10}, {7, 11}, {8, 13}, {9, 14}};
  for (const TCase& c : cases) {
    EXPECT_EQ(CaretOffsetOf(text, c.Pane, TTextEncoding::Utf8), c.Offset) << c.Pane;
    EXPECT_EQ(PanePositionOf(bytes, c.Offset, TTextEncoding::Utf8), c.Pane) << c.Offset;
  }
  // Offsets inside a character or a line break land before it; past the end at the end.
  EXPECT_EQ(PanePositionOf(bytes, 1, TTextEncoding::Utf8), 0);
  EXPECT_EQ(PanePositionOf(bytes, 5, TTextEncoding::Utf8), 3);
  EXPECT_EQ(PanePositionOf(bytes, 999, TTextEncoding::Utf8), 9);
  EXPECT_EQ(CaretOffsetOf(ToPane("\xE9\r\nb", TTextEncoding::Latin1), 3, TTextEncoding::Latin1), 4);
}

TEST(UQtText, Messages_showLoneCrAsLineBreak) {
  EXPECT_EQ(MessageToQt("Could not save File!\r/x/\xFC.cfg"),
            QString::fromUtf8("Could not save File!\n/x/\xC3\xBC.cfg"));
  EXPECT_EQ(PathFromQt(PathToQt("/d/\xC3\xBC.cfg")), "/d/\xC3\xBC.cfg");
}

}  // namespace
