// The find bar: finding in either pane with its options, wrapping around, and replacing in the
// editor, all of it in one undo step.
#include "gui/UFindBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "core/text/ULineEnds.h"
#include "gui/URouteView.h"

namespace {

// A window with both panes and the bar, shown and active with the focus in the editor. The members
// are built in this order because the bar takes references to the two panes and all three are
// children of Window, which also deletes them.
struct TFindFixture {
  QWidget Window;
  QPlainTextEdit* Editor = new QPlainTextEdit(&Window);
  TRouteView* Routing = new TRouteView(&Window);
  TFindBar* Bar = new TFindBar(*Editor, *Routing, &Window);

  explicit TFindFixture(const QString& text) {
    Editor->setPlainText(text);
    Window.show();
    // A widget has the keyboard focus only in the active window, and the tests check the focus and
    // the bar chooses its pane by it.
    QApplication::setActiveWindow(&Window);
    Editor->setFocus();
  }
  QString Selected() const { return Editor->textCursor().selectedText(); }
  // Without a selection this is the cursor's position, so a search that finds nothing is expected
  // at its starting point.
  int At() const { return Editor->textCursor().selectionStart(); }
};

TEST(UFindBar, Find_nextPreviousOptionsAndWrappingInTheEditor) {
  TFindFixture f("map MAP01\naddmap map02\n// maps\nmap MAP03");
  f.Bar->Open();
  EXPECT_TRUE(f.Bar->isVisible());
  EXPECT_TRUE(f.Bar->EdFind->hasFocus());
  // Positions count from 0 and a line end takes one: MAP01 is at 4, the map in addmap at 13, map02
  // at 17, the last line at 31 and MAP03 at 35. From 3, "map" finds 4; with case it finds 13; as a
  // whole word it passes MAP01, addmap and maps and finds 31.
  struct TCase {
    int From;
    const char* Needle;
    bool Case, Word, Backward;
    bool Found;
    int At;
    const char* Status;
  } cases[] = {
      {0, "map", false, false, false, true, 0, ""},
      {3, "map", false, false, false, true, 4, ""},
      {3, "map", true, false, false, true, 13, ""},
      {3, "map", false, true, false, true, 31, ""},
      {32, "map", false, true, false, true, 0, "Continued from the other end"},
      {10, "MAP", true, false, true, true, 4, ""},
      {0, "MAP03", false, false, true, true, 35, "Continued from the other end"},
      {5, "nowhere", false, false, false, false, 5, "Not found"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Needle) + " from " + std::to_string(c.From));
    QTextCursor cursor = f.Editor->textCursor();
    // This also drops the selection left by the row before, so each search starts at From alone.
    cursor.setPosition(c.From);
    f.Editor->setTextCursor(cursor);
    f.Bar->EdFind->setText(c.Needle);
    f.Bar->CbCase->setChecked(c.Case);
    f.Bar->CbWord->setChecked(c.Word);
    EXPECT_EQ(f.Bar->FindNext(c.Backward), c.Found);
    EXPECT_EQ(f.At(), c.At);
    EXPECT_EQ(f.Bar->LbStatus->text(), c.Status);
  }
  // Enter finds on, Escape closes and gives the editor the focus back.
  f.Bar->CbCase->setChecked(false);
  // As a whole word "map0" would match nothing, since a digit follows it everywhere.
  f.Bar->CbWord->setChecked(false);
  f.Bar->EdFind->setText("map0");
  // The last row left the cursor at 5, inside MAP01, so the next match is map02 at 17.
  QTest::keyClick(f.Bar->EdFind, Qt::Key_Return);
  EXPECT_EQ(f.Selected(), "map0");
  EXPECT_EQ(f.At(), 17);
  QTest::keyClick(f.Bar->EdFind, Qt::Key_Escape);
  EXPECT_FALSE(f.Bar->isVisible());
  EXPECT_TRUE(f.Editor->hasFocus());
}

TEST(UFindBar, Replace_oneAtATimeOrAllInOneUndoStep) {
  TFindFixture f("maxplayers 8\nsv_maxclients 8\nMaxplayers 9");
  f.Bar->Open();
  f.Bar->EdFind->setText("maxplayers");
  f.Bar->EdReplace->setText("maxclients");
  f.Bar->ReplaceOne();  // the first press finds, the next replaces what it found
  EXPECT_EQ(f.Selected(), "maxplayers");
  // Replaces the selected match and goes on to the next. Case is not asked for, so Maxplayers is
  // found too.
  f.Bar->ReplaceOne();
  EXPECT_EQ(f.Editor->toPlainText(), "maxclients 8\nsv_maxclients 8\nMaxplayers 9");
  EXPECT_EQ(f.Selected(), "Maxplayers");

  f.Bar->EdFind->setText("8");
  f.Bar->EdReplace->setText("16");
  f.Bar->CbWord->setChecked(true);
  EXPECT_EQ(f.Bar->ReplaceAll(), 2);
  EXPECT_EQ(f.Editor->toPlainText(), "maxclients 16\nsv_maxclients 16\nMaxplayers 9");
  EXPECT_EQ(f.Bar->LbStatus->text(), "2 replaced");
  // One undo brings back both numbers, while the earlier single replacement stays, being a step of
  // its own.
  f.Editor->undo();
  EXPECT_EQ(f.Editor->toPlainText(), "maxclients 8\nsv_maxclients 8\nMaxplayers 9");

  // A read-only editor (a file that is no text) is searched, never changed.
  f.Editor->setReadOnly(true);
  f.Bar->Open();
  EXPECT_FALSE(f.Bar->EdReplace->isEnabled());
  // The text still holds two matches for "8", so the 0 comes from the editor being read-only.
  EXPECT_EQ(f.Bar->ReplaceAll(), 0);
}

TEST(UFindBar, Find_inTheRoutingPaneWhenItHasTheFocus) {
  TFindFixture f("x");
  auto bytes =
      std::make_shared<const std::string>("[a.cfg]\r\nmap MAP01\r\n  [b.cfg]\r\n  map MAP02");
  // The line starts are computed from the very bytes that are passed along, and must belong to
  // them.
  f.Routing->SetText(bytes, std::make_shared<const std::vector<uint32_t>>(LineStartsOf(*bytes)),
                     TTextEncoding::Utf8);
  // Must come before Open: the fixture gave the focus to the editor, and the bar searches the pane
  // that has it.
  f.Routing->setFocus();
  f.Bar->Open();
  EXPECT_FALSE(f.Bar->EdReplace->isEnabled());
  f.Bar->EdFind->setText("map0");
  EXPECT_TRUE(f.Bar->FindNext());
  EXPECT_EQ(f.Routing->SelectedText(), "MAP0");
  EXPECT_TRUE(f.Bar->FindNext());
  // Line and column count from 0: the fourth line has two blanks, then map and a blank, so MAP02
  // begins at column 6.
  EXPECT_EQ(f.Routing->SelectionStart(), (TRouteView::TPos{3, 6}));
  EXPECT_TRUE(f.Bar->FindNext());
  EXPECT_EQ(f.Bar->LbStatus->text(), "Continued from the other end");
  f.Bar->Close();
  EXPECT_TRUE(f.Routing->hasFocus());
}

}  // namespace
