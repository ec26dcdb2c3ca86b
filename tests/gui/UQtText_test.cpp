// Crossing between the core's bytes and the panes: encodings, line breaks and caret offsets.
#include "gui/UQtText.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QStringDecoder>
#include <random>
#include <string_view>

namespace {

// The conversions in their plain forms, a whole pass for each step: line ends first, then the
// encoding. The one-pass conversions must give the same for any input.
QString ToPaneInSteps(std::string_view bytes, TTextEncoding encoding) {
  // Holds the bytes with each line end as a single LF: "a\r\r\nb" becomes "a\n\nb", for the first
  // CR stands alone and the second takes the LF with it.
  std::string feeds;
  for (size_t i = 0; i < bytes.size(); ++i) {
    feeds.push_back(bytes[i] == '\r' ? '\n' : bytes[i]);
    // Skips the LF of a CR LF pair, which would otherwise give a second break. The length is
    // checked first, so a CR as the last byte reads nothing beyond the end.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
  }
  if (encoding == TTextEncoding::Latin1) return QString::fromLatin1(feeds);
  // By default the decoder swallows a leading byte order mark. With the flag it stays in the text
  // as U+FEFF, so its three bytes can be written back.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return utf8(QByteArrayView(feeds));
}

std::string FromPaneInSteps(const QString& text, TTextEncoding encoding) {
  std::string out;
  if (encoding == TTextEncoding::Utf8) {
    QString unified = text;
    unified.replace(QChar(0x2029), u'\n').replace(QChar(0x2028), u'\n');
    // Going byte by byte is sound here: in UTF-8 the bytes of a longer character are all 0x80 or
    // above, so a '\n' is a real line feed.
    for (const char c : unified.toUtf8()) {
      if (c == '\n') out.push_back('\r');
      out.push_back(c);
    }
    return out;
  }
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // The separators are above 0xFF, so they must be caught before the range check, or they would
    // end as '?' instead of a line break.
    if (c == u'\n' || c == 0x2028 || c == 0x2029) {
      out.append("\r\n");
    } else if (c <= 0xFF) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('?');
      // A surrogate pair is one character and gives one '?', so its second half is skipped. A lone
      // surrogate gives a '?' of its own.
      if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    }
  }
  return out;
}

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
  // The line breaks here are all CR LF, because FromPane writes each break that way and a lone CR
  // or LF would not come back as it was. The last sample has the bytes of the pane's separators.
  // It is taken as Latin-1, where they are ordinary characters and survive.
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
  // One pane serves all samples, so each call must also replace whatever the sample before it left
  // behind.
  QPlainTextEdit pane;
  for (const std::string& bytes : samples) {
    const TTextEncoding encoding = EncodingOf(bytes);
    SetPaneBytes(pane, bytes, encoding);
    EXPECT_EQ(PaneBytes(pane, encoding), bytes);
    // The same bytes are put in again with the last argument set; what is read back must not
    // depend on it.
    SetPaneBytes(pane, bytes, encoding, true);
    EXPECT_EQ(PaneBytes(pane, encoding), bytes);
  }
  EXPECT_EQ(ToPane("a\rb\nc\r\nd", TTextEncoding::Utf8), "a\nb\nc\nd");
  SetPaneBytes(pane, "a 1\r\nb", TTextEncoding::Utf8);
  // The comparison is with the pane's form of the text, so the break is a bare LF although the
  // bytes had CR LF.
  EXPECT_TRUE(PaneShows(pane, "a 1\nb"));
  // Near misses: another last character, a break too many, a text cut short and no text at all.
  for (const char* other : {"a 1\nc", "a 1\nb\n", "a 1\n", ""})
    EXPECT_FALSE(PaneShows(pane, other)) << other;
  pane.clear();
  EXPECT_TRUE(PaneShows(pane, ""));
  // The euro sign and the emoji give one '?' each, though the emoji takes two UTF-16 units; é fits
  // in Latin-1 as the byte E9.
  EXPECT_EQ(
      FromPane(QString::fromUtf8("\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xA9"), TTextEncoding::Latin1),
      "??\xE9");
}

// Random texts from pieces that meet at every kind of edge: line ends of each kind, long ASCII
// runs, valid and broken UTF-8, byte order marks, the pane's own breaks, lone surrogates.
TEST(UQtText, OnePassConversions_agreeWithTheStepByStepForms) {
  // Neighbouring pieces can join into something new: "\r" before "\n" becomes one line end, and
  // "\xE2\x82" before "\x80" becomes the valid character U+2080.
  const std::string_view bytePieces[] = {"a",
                                         " set x 1",
                                         "0123456789abcdefghij",
                                         "\r",
                                         "\n",
                                         "\r\n",
                                         "\t",
                                         "\xC3\xA9",
                                         "\xE2\x80\xA8",
                                         "\xE2\x80\xA9",
                                         "\xEF\xBB\xBF",
                                         "\xF0\x9F\x98\x80",
                                         "\xC3",
                                         "\x80",
                                         "\xFF",
                                         "\xED\xA0\x80",
                                         "\xE2\x82",
                                         "\xC0\xAF"};
  // 0xD83D followed directly by 0xDE00 is an emoji; in other places the two are lone surrogates.
  const char16_t unitPieces[] = {u'a',   u' ',   u'\n',  0x2028, 0x2029, 0xE9, 0x20AC,
                                 0xD83D, 0xDE00, 0xFEFF, 0x7F,   0x80,   0xFF, 0x100};
  // The fixed seed repeats the same texts on each run, so a failure can be reproduced with the
  // same standard library.
  std::mt19937 random(18);
  const auto pick = [&random](size_t count) {
    return std::uniform_int_distribution<size_t>(0, count - 1)(random);
  };
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    QString text;
    // Draws 0 to 39 pieces, so empty input is among the rounds too.
    for (size_t n = pick(40); n > 0; --n) {
      bytes += bytePieces[pick(std::size(bytePieces))];
      // About one piece in four gets 16 ASCII characters before it, which also parts surrogates
      // that would have met.
      if (pick(4) == 0) text += QStringLiteral("plain ascii run ");
      text += QChar(unitPieces[pick(std::size(unitPieces))]);
    }
    const TTextEncoding chosen = EncodingOf(bytes);
    // DocumentToPane chooses the encoding and converts in one call; it must agree with EncodingOf
    // followed by the plain conversion.
    const TPaneText document = DocumentToPane(bytes);
    EXPECT_EQ(document.Encoding, chosen) << bytes;
    EXPECT_EQ(document.Text, ToPaneInSteps(bytes, chosen)) << bytes;
    // Both encodings are tried whatever EncodingOf chose, so broken bytes are decoded as UTF-8 too
    // and must give the same text as the plain form.
    for (const TTextEncoding encoding : {TTextEncoding::Utf8, TTextEncoding::Latin1}) {
      EXPECT_EQ(ToPane(bytes, encoding), ToPaneInSteps(bytes, encoding)) << bytes;
      EXPECT_EQ(FromPane(text, encoding), FromPaneInSteps(text, encoding)) << text.toStdString();
    }
  }
}

TEST(UQtText, Caret_countsBreaksAsTwoAndCharactersAsTheirBytes) {
  const std::string bytes = "\xC3\xA9 1\r\n\xF0\x9F\x98\x80x\r\nz";  // é 1 ¶ 😀x ¶ z
  const QString text = ToPane(bytes, TTextEncoding::Utf8);
  struct TCase {
    int Pane;
    int32_t Offset;
  } cases[] = {{0, 0}, {1, 2}, {3, 4}, {4, 6}, {6, 10}, {7, 11}, {8, 13}, {9, 14}};
  // Goes both ways through each pair. The emoji takes four bytes but two pane positions, so 4 and
  // 6 match offsets 6 and 10. Position 5, between its surrogates, is not in the table.
  for (const TCase& c : cases) {
    EXPECT_EQ(CaretOffsetOf(text, c.Pane, TTextEncoding::Utf8), c.Offset) << c.Pane;
    EXPECT_EQ(PanePositionOf(bytes, c.Offset, TTextEncoding::Utf8), c.Pane) << c.Offset;
  }
  // Offsets inside a character or a line break land before it; past the end at the end.
  EXPECT_EQ(PanePositionOf(bytes, 1, TTextEncoding::Utf8), 0);
  // Offset 5 lies between CR and LF, so the caret goes before the break, at position 3.
  EXPECT_EQ(PanePositionOf(bytes, 5, TTextEncoding::Utf8), 3);
  EXPECT_EQ(PanePositionOf(bytes, 999, TTextEncoding::Utf8), 9);
  // In Latin-1 the é is one byte: 1 for it, 2 for the break and 1 for b make 4. In UTF-8 it would
  // be 5.
  EXPECT_EQ(CaretOffsetOf(ToPane("\xE9\r\nb", TTextEncoding::Latin1), 3, TTextEncoding::Latin1), 4);
}

TEST(UQtText, Messages_showLoneCrAsLineBreak) {
  // The byte FC is not valid UTF-8, yet it must appear as ü, its Latin-1 meaning.
  EXPECT_EQ(MessageToQt("Could not save File!\r/x/\xFC.cfg"),
            QString::fromUtf8("Could not save File!\n/x/\xC3\xBC.cfg"));
  EXPECT_EQ(PathFromQt(PathToQt("/d/\xC3\xBC.cfg")), "/d/\xC3\xBC.cfg");
}

}  // namespace
