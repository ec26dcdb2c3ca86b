// The routing pane's view: lines from the bytes, caret and selection, copy, find, keys and
// mouse, and the text that assistive tools read.
#include "gui/URouteView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>

#include "core/text/ULineEnds.h"
#include "gui/UHighlight.h"
#include "gui/UNulMark.h"

namespace {

using TPos = TRouteView::TPos;

struct TViewFixture {
  TRouteView View;
  explicit TViewFixture(const std::string& bytes, TTextEncoding encoding = TTextEncoding::Utf8) {
    Show(bytes, encoding);
    View.resize(400, 200);
  }
  void Show(const std::string& bytes, TTextEncoding encoding = TTextEncoding::Utf8) {
    auto shared = std::make_shared<const std::string>(bytes);
    View.SetText(shared, std::make_shared<const std::vector<uint32_t>>(LineStartsOf(*shared)),
                 encoding);
  }
};

TEST(URouteView, Text_readsAsThePaneDidInEitherEncodingAndCopiesAnySelection) {
  TViewFixture f("[server.cfg]\r\nsv_hostname \"M\xC3\xBCller\"\r\n\tmaxplayers 8\r\nlast");
  EXPECT_EQ(f.View.LineCount(), 4);
  EXPECT_EQ(f.View.LineText(1), QString::fromUtf8("sv_hostname \"M\xC3\xBCller\""));
  EXPECT_EQ(f.View.LineText(2), "\tmaxplayers 8");
  EXPECT_EQ(f.View.LineText(9), "");

  f.View.SelectAll();
  f.View.Copy();
  const QString whole =
      QString::fromUtf8("[server.cfg]\nsv_hostname \"M\xC3\xBCller\"\n\tmaxplayers 8\nlast");
  EXPECT_EQ(QApplication::clipboard()->text(), whole);
  f.View.SetCaret({1, 14});
  f.View.SetCaret({2, 3}, true);
  EXPECT_EQ(f.View.SelectedText(), QString::fromUtf8("\xC3\xBCller\"\n\tma"));
  f.View.SetCaret({0, 1}, true);  // a selection made backwards reads the same way round
  EXPECT_EQ(f.View.SelectedText(), QString::fromUtf8("server.cfg]\nsv_hostname \"M"));

  // Latin-1: one character a byte, as the pane shows a file that is not UTF-8.
  f.Show("a\xFC\r\nb", TTextEncoding::Latin1);
  EXPECT_EQ(f.View.LineText(0), QString::fromLatin1("a\xFC"));
  f.View.SelectAll();
  EXPECT_EQ(f.View.SelectedText(), QString::fromLatin1("a\xFC\nb"));
  EXPECT_EQ(f.View.Caret(), (TPos{1, 1}));  // a new text puts caret and selection back at the top
  f.Show("");
  EXPECT_EQ(f.View.LineCount(), 1);
  EXPECT_FALSE(f.View.HasSelection());
}

TEST(URouteView, Find_wrapsAroundAndHonoursCaseAndWholeWords) {
  TViewFixture f("map MAP01\r\naddmap map02\r\n// maps\r\nmap MAP03");
  struct TCase {
    TPos From;
    QString Needle;
    TRouteView::TFind How;
    bool Found;
    TPos Start, End;
  } cases[] = {
      {{0, 0}, "map", {}, true, {0, 0}, {0, 3}},
      {{0, 3}, "map", {}, true, {0, 4}, {0, 7}},
      {{0, 3}, "map", {true, false, false}, true, {1, 3}, {1, 6}},    // case
      {{0, 3}, "map", {false, true, false}, true, {3, 0}, {3, 3}},    // whole words only
      {{3, 3}, "map", {false, true, false}, true, {0, 0}, {0, 3}},    // wraps to the top
      {{1, 0}, "map", {false, false, true}, true, {0, 4}, {0, 7}},    // backwards
      {{0, 0}, "MAP03", {false, false, true}, true, {3, 4}, {3, 9}},  // backwards, wrapping
      {{0, 0}, "nowhere", {}, false, {0, 0}, {0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Needle.toStdString() + " from " + std::to_string(c.From.Line) + ":" +
                 std::to_string(c.From.Col));
    f.View.SetCaret(c.From);
    EXPECT_EQ(f.View.Find(c.Needle, c.How), c.Found);
    if (!c.Found) continue;
    EXPECT_EQ(f.View.SelectionStart(), c.Start);
    EXPECT_EQ(f.View.SelectionEnd(), c.End);
  }
  // The only match, found again from itself, is found again.
  f.Show("one map here");
  EXPECT_TRUE(f.View.Find("map", {}));
  EXPECT_TRUE(f.View.Find("map", {}));
  EXPECT_EQ(f.View.SelectionStart(), (TPos{0, 4}));
}

TEST(URouteView, KeysAndMouse_moveTheCaretSelectAndOpenTheLine) {
  TViewFixture f("first\r\nsecond line\r\nthird");
  f.View.show();
  QSignalSpy opened(&f.View, &TRouteView::LineActivated);
  QTest::keyClick(&f.View, Qt::Key_Down);
  QTest::keyClick(&f.View, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(f.View.SelectedText(), "second line");
  QTest::keyClick(&f.View, Qt::Key_Right);
  EXPECT_EQ(f.View.Caret(), (TPos{2, 0}));
  QTest::keyClick(&f.View, Qt::Key_Return);
  QTest::keyClick(&f.View, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(f.View.Caret(), (TPos{2, 5}));
  QTest::keyClick(&f.View, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(f.View.SelectionEnd(), (TPos{2, 5}));

  QTest::mouseDClick(f.View.viewport(), Qt::LeftButton, {}, f.View.CharacterRect({1, 3}).center());
  QTest::mouseDClick(f.View.viewport(), Qt::LeftButton, {}, QPoint(20, 10 * f.View.LineHeight()));
  ASSERT_EQ(opened.count(), 2);  // the click below the last line opens nothing
  EXPECT_EQ(opened[0][0].toInt(), 2);
  EXPECT_EQ(opened[1][0].toInt(), 1);
}

// Pixels of exactly this colour within a part of a picture.
int PixelsOf(const QImage& image, const QRect& part, const QColor& colour) {
  int count = 0;
  for (int y = part.top(); y <= part.bottom(); ++y)
    for (int x = part.left(); x <= part.right(); ++x)
      count += image.valid(x, y) && image.pixel(x, y) == colour.rgb() ? 1 : 0;
  return count;
}

// A NUL is one character of the text that takes its mark's columns on screen, and is painted as
// the mark, not as a glyph of the font.
TEST(URouteView, Nul_isOneCharacterShownAsItsMark) {
  TViewFixture f(std::string("set\0x 1\r\nplain\r\n\0\0", 19));
  f.View.show();
  EXPECT_EQ(f.View.LineText(0), QString("set") + QChar(0) + "x 1");
  const int cw = f.View.CharacterRect({0, 1}).left() - f.View.CharacterRect({0, 0}).left();
  const QRect nul = f.View.CharacterRect({0, 3});
  EXPECT_EQ(f.View.CharacterRect({0, 4}).left() - nul.left(), NulColumns * cw);
  // A click on the mark's right part puts the caret after it; Left steps over it as one.
  QTest::mouseClick(f.View.viewport(), Qt::LeftButton, {},
                    QPoint(nul.left() + NulColumns * cw * 3 / 4, nul.center().y()));
  EXPECT_EQ(f.View.Caret(), (TPos{0, 4}));
  QTest::keyClick(&f.View, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(f.View.SelectedText(), QString(QChar(0)));

  f.View.SetCaret({2, 0});
  const QImage shown = f.View.viewport()->grab().toImage();
  const QColor mark = ErrorColour(f.View.palette());
  const QRect first(nul.left(), nul.top(), NulColumns * cw, nul.height());
  EXPECT_GT(PixelsOf(shown, first, mark), first.width() * first.height() / 3);
  const QRect second = f.View.CharacterRect({2, 0});  // two marks side by side
  EXPECT_GT(PixelsOf(shown, second.translated(NulColumns * cw, 0), mark), 0);
  EXPECT_EQ(PixelsOf(shown, f.View.CharacterRect({1, 2}).adjusted(-20, 0, 20, 0), mark), 0);
}

TEST(URouteView, Accessibility_offersTheTextCaretAndSelectionReadOnly) {
  TViewFixture f("ab\r\n\r\nM\xC3\xBC\xF0\x9F\x98\x80x\r\nend");
  f.View.show();
  QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(&f.View);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->role(), QAccessible::EditableText);
  EXPECT_TRUE(pane->state().readOnly);
  QAccessibleTextInterface* text = pane->textInterface();
  ASSERT_NE(text, nullptr);
  const QString whole = QString::fromUtf8("ab\n\nM\xC3\xBC\xF0\x9F\x98\x80x\nend");
  EXPECT_EQ(text->characterCount(), whole.size());
  EXPECT_EQ(text->text(0, text->characterCount()), whole);
  // Every offset maps to a place and back; the text from any character on reads as the whole's.
  for (int offset = 0; offset <= whole.size(); ++offset) {
    EXPECT_EQ(f.View.OffsetOf(f.View.PosOf(offset)), offset) << offset;
    if (offset < whole.size() && whole[offset].isLowSurrogate()) continue;  // inside a character
    EXPECT_EQ(text->text(offset, whole.size()), whole.mid(offset)) << offset;
  }
  text->setSelection(0, 1, 5);
  EXPECT_EQ(f.View.SelectedText(), "b\n\nM");
  int start = 0, end = 0;
  text->selection(0, &start, &end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 5);
  EXPECT_EQ(text->cursorPosition(), 5);
  text->setCursorPosition(whole.size());
  EXPECT_EQ(f.View.Caret(), (TPos{3, 3}));
  EXPECT_EQ(text->selectionCount(), 0);
  EXPECT_EQ(text->textAtOffset(5, QAccessible::LineBoundary, &start, &end),
            QString::fromUtf8("M\xC3\xBC\xF0\x9F\x98\x80x\n"));
  EXPECT_EQ(start, 4);
  EXPECT_EQ(text->textAtOffset(whole.size() - 1, QAccessible::LineBoundary, &start, &end), "end");
}

}  // namespace
