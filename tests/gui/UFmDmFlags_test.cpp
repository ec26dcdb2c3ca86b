// The DmFlags dialog driven for real: clicks on labels and in check boxes, typing, OK, Cancel,
// alone and through the main window's Tools commands.
#include "gui/UFmDmFlags.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include "core/dmflags/UDmFlagsTables.h"
#include "core/settings/UIni.h"
#include "gui/UFmMain.h"
#include "gui/support/FakeGuiUser.h"
#include "gui/support/Palettes.h"
#include "support/TempDir.h"

namespace {

class FmDmFlagsTest : public ::testing::Test {
 protected:
  FmDmFlagsTest() {
    Dialog.SetKind(1);
    Dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
  }

  QListWidget& List() { return *Dialog.findChild<QListWidget*>("FlagList"); }
  QLineEdit& Box() { return *Dialog.findChild<QLineEdit*>("EdFlags"); }
  QPushButton& Button(const char* name) { return *Dialog.findChild<QPushButton*>(name); }

  // A point on the item's label, well right of its check box.
  QPoint OnLabel(int item) {
    const QRect r = List().visualItemRect(List().item(item));
    return QPoint(r.left() + r.width() / 2, r.center().y());
  }
  // The centre of the item's check box, as the style draws it.
  QPoint InCheckBox(int item) {
    QStyleOptionViewItem option;
    option.initFrom(List().viewport());
    option.rect = List().visualItemRect(List().item(item));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = List().item(item)->text();
    return List()
        .style()
        ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &List())
        .center();
  }
  void Click(QPoint at) { QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, at); }

  std::vector<int> Checked() {
    std::vector<int> items;
    for (int i = 0; i < List().count(); ++i)
      if (List().item(i)->checkState() == Qt::Checked) items.push_back(i);
    return items;
  }

  TDmFlagsState CoreState() { return Dialog.State(); }

  TFmDmFlags Dialog;
};

}  // namespace

TEST_F(FmDmFlagsTest, layoutAndKinds) {
  EXPECT_EQ(Dialog.size(), QSize(412, 289));
  EXPECT_EQ(Dialog.minimumSize(), Dialog.maximumSize()) << "not resizable";
  EXPECT_EQ(List().geometry(), QRect(0, 0, 412, 249));
  EXPECT_EQ(Button("BtnOK").geometry(), QRect(8, 8, 97, 25));
  EXPECT_EQ(Button("BtnOK").text(), "OK");
  EXPECT_TRUE(Button("BtnOK").isDefault());
  EXPECT_EQ(Button("BtnC").geometry(), QRect(112, 8, 97, 25));
  EXPECT_EQ(Button("BtnC").text(), "&Cancel");
  EXPECT_EQ(Box().geometry(), QRect(304, 8, 97, 21));
  EXPECT_EQ(Box().maxLength(), 10) << "every 31-bit value fits";
  // Tab order: the list, OK, Cancel, the number.
  std::vector<QWidget*> order;
  for (QWidget* w = &List(); order.size() < 4; w = w->nextInFocusChain())
    if (w->focusPolicy() & Qt::TabFocus) order.push_back(w);
  EXPECT_EQ(order, (std::vector<QWidget*>{&List(), &Button("BtnOK"), &Button("BtnC"), &Box()}));

  const struct {
    uint8_t Kind;
    const char* Title;
    int Items;
    const char* FirstTip;
    const char* LastTip;
  } kinds[] = {
      {2, "DmFlags2", 31, "sv_telemissiles", "sv_brightskins"},
      {3, "DmFlags3", 4, "sv_instatele", "sv_noepisodereset"},
      {1, "DmFlags", 31, "sv_nohealth", "sv_multikeybinds"},
  };
  for (const auto& k : kinds) {
    Dialog.SetKind(k.Kind);
    EXPECT_EQ(Dialog.windowTitle(), k.Title);
    const auto labels = FlagLabels(k.Kind);
    ASSERT_EQ(List().count(), k.Items);
    for (int i = 0; i < List().count(); ++i) {
      EXPECT_EQ(List().item(i)->text().toStdString(), labels[static_cast<size_t>(i)]);
      // Each item's tooltip names the server's variable of its bit.
      EXPECT_EQ(List().item(i)->toolTip().toStdString(),
                FlagVariableOf(k.Kind, static_cast<size_t>(i)));
    }
    EXPECT_EQ(List().item(0)->toolTip(), k.FirstTip);
    EXPECT_EQ(List().item(k.Items - 1)->toolTip(), k.LastTip);
    EXPECT_TRUE(Checked().empty());
  }
  // The 31 items scroll; the last one can be brought into view and clicked.
  List().scrollToItem(List().item(30));
  const QRect last = List().visualItemRect(List().item(30));
  EXPECT_GE(last.top(), 0);
  EXPECT_LE(last.bottom(), List().viewport()->height());
  Click(OnLabel(30));
  EXPECT_EQ(Box().text(), "1073741824");
}

// Letters with tails ("Falling damage", "No jumping") need the font's full height in a row,
// whatever the font's size; the check box fits the row as well.
TEST_F(FmDmFlagsTest, rowsHoldTheirFontAndTheirCheckBox) {
  for (const int pixels : {11, 16, 22}) {
    QFont font = List().font();
    font.setPixelSize(pixels);
    TFmDmFlags dialog;
    auto& list = *dialog.findChild<QListWidget*>("FlagList");
    list.setFont(font);
    for (const uint8_t kind : {uint8_t{1}, uint8_t{2}, uint8_t{3}}) {
      dialog.SetKind(kind);
      const QFontMetrics metrics(list.font());
      for (int i = 0; i < list.count(); ++i) {
        SCOPED_TRACE(list.item(i)->text().toStdString() + " at " + std::to_string(pixels));
        const QRect row = list.visualItemRect(list.item(i));
        EXPECT_GE(row.height(), metrics.height());
        EXPECT_TRUE(row.contains(CheckBoxRect(list, i)));
      }
    }
  }
}

// A box that is not ticked stands out from the list in a light and in a dark scheme.
TEST_F(FmDmFlagsTest, uncheckedBoxesShowInEitherScheme) {
  for (const QPalette& palette : {LightPalette(), DarkPalette()}) {
    List().setPalette(palette);
    List().clearSelection();
    ASSERT_EQ(List().item(3)->checkState(), Qt::Unchecked);
    EXPECT_GE(CheckBoxContrast(List(), 3), 3.0);
  }
}

TEST_F(FmDmFlagsTest, everyMouseClickFlipsOneFlagOnce) {
  Dialog.StartEdit("", 0);
  EXPECT_EQ(Box().text(), "0");
  Click(OnLabel(4));
  EXPECT_EQ(Box().text(), "16");
  EXPECT_EQ(Checked(), std::vector<int>{4});
  Click(InCheckBox(4));
  EXPECT_EQ(Box().text(), "0");
  EXPECT_TRUE(Checked().empty());
  Click(InCheckBox(17));
  Click(OnLabel(0));
  EXPECT_EQ(Box().text(), "131073");
  EXPECT_EQ(Checked(), (std::vector<int>{0, 17}));
  // Clicking the same, already selected item again gives back the earlier number.
  Click(OnLabel(0));
  EXPECT_EQ(Box().text(), "131072");
}

TEST_F(FmDmFlagsTest, typingTakesDigitsOnlySetsTheBoxesAndShowsWhatOkWrites) {
  Dialog.StartEdit("", 0);
  Box().setFocus();
  Box().selectAll();
  QTest::keyClicks(&Box(), "1x-2 ");
  EXPECT_EQ(Box().text(), "12");
  EXPECT_EQ(Checked(), (std::vector<int>{2, 3}));
  Click(OnLabel(0));
  EXPECT_EQ(Box().text(), "13");

  Box().setFocus();
  Box().selectAll();
  QTest::keyClicks(&Box(), "12345678901");
  EXPECT_EQ(Box().text(), "1234567890") << "at most 10 characters";
  EXPECT_EQ(Checked(), (std::vector<int>{1, 4, 6, 7, 9, 17, 18, 20, 23, 24, 27, 30}));
  Box().selectAll();
  QTest::keyClicks(&Box(), "9999999999");
  EXPECT_EQ(Checked().size(), 31u) << "clamped to 2147483647";
  EXPECT_EQ(Box().text(), "2147483647") << "the number OK writes";
  Click(OnLabel(0));
  EXPECT_EQ(Box().text(), "2147483646");
  Box().setText("5");  // no key or mouse release yet: the boxes wait
  EXPECT_EQ(Checked().size(), 30u);
  QTest::mouseClick(&Box(), Qt::LeftButton);
  EXPECT_EQ(Checked(), (std::vector<int>{0, 2}));

  // dmflags3 has four boxes: a number beyond them shows them all ticked and is written whole.
  Dialog.SetKind(3);
  Dialog.StartEdit("", 0);
  Box().setFocus();
  Box().selectAll();
  QTest::keyClicks(&Box(), "9999999999");
  EXPECT_EQ(Box().text(), "2147483647");
  EXPECT_EQ(Dialog.ResultText(), "dmflags3 2147483647\r\n");
}

TEST_F(FmDmFlagsTest, spaceFlipsTheCurrentItemAndArrowsOnlyMove) {
  Dialog.StartEdit("", 0);
  List().setFocus();
  List().setCurrentRow(0);
  QTest::keyClick(&List(), Qt::Key_Down);
  EXPECT_TRUE(Checked().empty());
  QTest::keyClick(&List(), Qt::Key_Space);
  EXPECT_EQ(Box().text(), "2");
  QTest::keyClick(&List(), Qt::Key_Space);
  EXPECT_EQ(Box().text(), "0");
}

TEST_F(FmDmFlagsTest, escapeAndTheCloseBoxCancel) {
  Dialog.StartEdit("dmflags 5", 0);
  for (QWidget* focus : std::initializer_list<QWidget*>{&List(), &Box()}) {
    Dialog.show();
    Dialog.setResult(QDialog::Accepted);
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
  }
  Dialog.show();
  Dialog.close();
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_EQ(Dialog.result(), QDialog::Rejected);
}

TEST_F(FmDmFlagsTest, okWritesTheChecksAndCancelRejects) {
  TFakeGuiUser gui;
  const auto press = [](const char* button) {
    return [button](QDialog& d) {
      QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
      return d.result();
    };
  };

  // Caret on another command's line: a new line above it, with the items clicked.
  Dialog.SetKind(1);
  Dialog.StartEdit("alpha 1\r\nbeta 2", 11);
  Click(OnLabel(2));
  Click(InCheckBox(10));
  gui.Modal.push_back(press("BtnOK"));
  ASSERT_EQ(gui.ExecModal(Dialog), QDialog::Accepted);
  EXPECT_EQ(Dialog.ResultText(), "alpha 1\r\ndmflags 1028\r\nbeta 2");
  EXPECT_EQ(Dialog.CaretPos(), 10);

  // What was typed is normalised on OK; bits above the table are written back.
  Dialog.SetKind(3);
  Dialog.StartEdit("set dmflags3 2049", 3);
  EXPECT_EQ(Box().text(), "2049");
  EXPECT_EQ(Checked(), std::vector<int>{0});
  Box().setFocus();
  Box().selectAll();
  QTest::keyClicks(&Box(), "2,050x");
  gui.Modal.push_back([](QDialog& d) {
    QTest::keyClick(d.findChild<QLineEdit*>("EdFlags"), Qt::Key_Return);
    return d.result();
  });
  ASSERT_EQ(gui.ExecModal(Dialog), QDialog::Accepted);
  EXPECT_EQ(Dialog.ResultText(), "set dmflags3 2050");

  Dialog.SetKind(1);
  Dialog.StartEdit("dmflags 5", 0);
  Click(OnLabel(3));
  gui.Modal.push_back(press("BtnC"));
  EXPECT_EQ(gui.ExecModal(Dialog), QDialog::Rejected);

  // Enter on the focused Cancel button cancels; it does not fall through to OK.
  Dialog.StartEdit("dmflags 5", 0);
  gui.Modal.push_back([](QDialog& d) {
    auto* cancel = d.findChild<QPushButton*>("BtnC");
    d.activateWindow();
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    return d.result();
  });
  EXPECT_EQ(gui.ExecModal(Dialog), QDialog::Rejected);
}

// The two Tools commands through the main window's actions: text and caret cross from the
// editor pane into the dialog and back.
namespace {

class DmFlagsFlowTest : public ::testing::Test {
 protected:
  DmFlagsFlowTest() {
    GlobalIni.SetFolder(Dir.Dir());
    FmDmFlags = &Flags;
  }
  ~DmFlagsFlowTest() override {
    FmDmFlags = nullptr;
    FmMain = nullptr;
  }

  // The main window on a file holding these bytes, the caret at a position of the pane.
  TFmMain& Open(std::string_view bytes, int panePosition) {
    Main = std::make_unique<TFmMain>(Dir.Write("server.cfg", bytes));
    FmMain = Main.get();
    SetPanePosition(panePosition);
    return *Main;
  }
  void SetPanePosition(int position) {
    QTextCursor cursor = Editor()->textCursor();
    cursor.setPosition(position);
    Editor()->setTextCursor(cursor);
  }
  QPlainTextEdit* Editor() { return Main->findChild<QPlainTextEdit*>("MeEdit"); }
  int PanePosition() { return Editor()->textCursor().position(); }
  QString PaneText() { return Editor()->toPlainText(); }
  QAction& Action(const char* name) { return *Main->findChild<QAction*>(name); }

  // Queues the dialog's answer: clicks on the labels of these items, then OK or Cancel.
  void Answer(std::vector<int> clicks, const char* button) {
    Gui.Modal.push_back([clicks, button](QDialog& d) {
      auto* list = d.findChild<QListWidget*>("FlagList");
      for (const int item : clicks) {
        const QRect r = list->visualItemRect(list->item(item));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
      }
      QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
      return d.result();
    });
  }

  TTempDir Dir;
  TFakeGuiUser Gui;
  TFmDmFlags Flags;
  std::unique_ptr<TFmMain> Main;
};

}  // namespace

TEST_F(DmFlagsFlowTest, toolsCommandsCarryTheirShortcuts) {
  Open("", 0);
  EXPECT_EQ(Action("MMDmFlags").shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_EQ(Action("MMDmFlags2").shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
  EXPECT_EQ(Action("MMDmFlags3").shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
}

TEST_F(DmFlagsFlowTest, dmflags3CommandEditsItsLineAndCarriesBitsAboveItsTable) {
  // dmflags3 18: bit 2 is "No chase camera", 16 is no bit of today's server and stays.
  Open("dmflags 5\r\ndmflags3 18\r\nalpha 1", 13);
  Answer({0, 1}, "BtnOK");
  Action("MMDmFlags3").trigger();
  EXPECT_EQ(Flags.windowTitle(), "DmFlags3");
  EXPECT_EQ(Flags.State().Checks, (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(PaneText(), "dmflags 5\ndmflags3 17\nalpha 1");
  EXPECT_EQ(PanePosition(), 11);

  // On another line: a new dmflags3 line above it, from the value the configuration ends with
  // (17) and the box clicked, so that it changes only that flag.
  SetPanePosition(0);
  Answer({3}, "BtnOK");
  Action("MMDmFlags3").trigger();
  EXPECT_EQ(PaneText(), "dmflags3 25\ndmflags 5\ndmflags3 17\nalpha 1");
  EXPECT_TRUE(Main->IsModified());
}

TEST_F(DmFlagsFlowTest, unchangedLineKeepsModifiedAndMovesTheCaret) {
  // alpha 1, dmflags 1234, beta 2; the caret after "dmf" (byte offset 12, pane position 11).
  Open("alpha 1\r\ndmflags 1234\r\nbeta 2", 11);
  Answer({}, "BtnOK");
  Action("MMDmFlags").trigger();
  EXPECT_EQ(Gui.ModalShown, std::vector<std::string>{"FmDmFlags"});
  EXPECT_EQ(PaneText(), "alpha 1\ndmflags 1234\nbeta 2");
  EXPECT_FALSE(Main->IsModified());
  EXPECT_EQ(PanePosition(), 9) << "between the d and the m";
}

TEST_F(DmFlagsFlowTest, newLineAfterNonAsciiTextInAUtf8File) {
  // "Café" is five bytes in UTF-8 but four characters in the pane.
  Open("hostname \"Caf\xC3\xA9\"\r\nbeta 2", 20);
  Answer({2, 10}, "BtnOK");
  Action("MMDmFlags").trigger();
  EXPECT_EQ(PaneText(), QString::fromUtf8("hostname \"Café\"\ndmflags 1028\nbeta 2"));
  EXPECT_TRUE(Main->IsModified());
  EXPECT_EQ(PanePosition(), 17);

  // The line just written, edited again from its end: found, rewritten in place.
  SetPanePosition(static_cast<int>(PaneText().indexOf("beta")) - 1);
  Answer({0}, "BtnOK");
  Action("MMDmFlags").trigger();
  EXPECT_EQ(PaneText(), QString::fromUtf8("hostname \"Café\"\ndmflags 1029\nbeta 2"));
  EXPECT_EQ(PanePosition(), 17);
}

TEST_F(DmFlagsFlowTest, serverStyleSetLineKeepsItsFormAndItsHighBits) {
  Open("set hostname \"x\"\r\nset dmflags 278564\r\n", 20);
  Answer({0}, "BtnOK");
  Action("MMDmFlags").trigger();
  EXPECT_EQ(PaneText(), "set hostname \"x\"\nset dmflags 278565\n");
}

TEST_F(DmFlagsFlowTest, dmflags2CommandAndCancelLeaveTheEditorAlone) {
  Open("dmflags 5\r\nalpha 1", 3);
  Answer({3}, "BtnC");
  Action("MMDmFlags2").trigger();
  EXPECT_EQ(Flags.windowTitle(), "DmFlags2");
  EXPECT_EQ(PaneText(), "dmflags 5\nalpha 1");
  EXPECT_FALSE(Main->IsModified());
  EXPECT_EQ(PanePosition(), 3);

  Answer({}, "BtnOK");
  Action("MMDmFlags2").trigger();
  EXPECT_EQ(PaneText(), "dmflags2 0\ndmflags 5\nalpha 1");
  EXPECT_EQ(PanePosition(), 1);
}

TEST_F(DmFlagsFlowTest, emptyEditorGetsALineAndTheCaretBeforeIt) {
  Open("", 0);
  Answer({}, "BtnOK");
  Action("MMDmFlags").trigger();
  EXPECT_EQ(PaneText(), "dmflags 0\n");
  EXPECT_EQ(PanePosition(), 0);
}
