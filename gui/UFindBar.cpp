// The find bar: its controls, the search in either pane and the replacing in the editor.
#include "gui/UFindBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include "core/text/UConst.h"
#include "gui/UHighlight.h"
#include "gui/UQtText.h"
#include "gui/URouteView.h"

namespace {

QPushButton* BarButton(QWidget* parent, const char* name, std::string_view text) {
  auto* button = new QPushButton(Qs(text), parent);
  button->setObjectName(name);
  // In a dialog an auto-default button would answer the Return key, which the two text boxes use
  // themselves.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TFindBar::TFindBar(QPlainTextEdit& editor, TRouteView& routing, QWidget* parent)
    : QFrame(parent), Editor(editor), Routing(routing) {
  setObjectName("FindBar");
  setFrameShape(QFrame::StyledPanel);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 2, 2);
  auto* lbFind = new QLabel(Qs(Const::FindFind), this);
  EdFind = new QLineEdit(this);
  EdFind->setObjectName("EdFind");
  lbFind->setBuddy(EdFind);
  auto* btNext = BarButton(this, "BtFindNext", Const::FindNext);
  auto* btPrevious = BarButton(this, "BtFindPrevious", Const::FindPrevious);
  CbCase = new QCheckBox(Qs(Const::FindCase), this);
  CbCase->setObjectName("CbCase");
  CbWord = new QCheckBox(Qs(Const::FindWord), this);
  CbWord->setObjectName("CbWord");
  auto* lbReplace = new QLabel(Qs(Const::FindReplaceWith), this);
  EdReplace = new QLineEdit(this);
  EdReplace->setObjectName("EdReplace");
  lbReplace->setBuddy(EdReplace);
  BtReplace = BarButton(this, "BtReplace", Const::FindReplace);
  BtReplaceAll = BarButton(this, "BtReplaceAll", Const::FindReplaceAll);
  LbStatus = new QLabel(this);
  LbStatus->setObjectName("LbFindStatus");
  auto* btClose = new QToolButton(this);
  btClose->setObjectName("BtFindClose");
  btClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  btClose->setAutoRaise(true);
  btClose->setAccessibleName(QCoreApplication::translate("QDockWidget", "Close"));
  // Finding on the first row, replacing on the second, so that a narrow window shows all.
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
  grid->addWidget(lbFind, 0, 0);
  grid->addWidget(EdFind, 0, 1);
  grid->addWidget(btNext, 0, 2);
  grid->addWidget(btPrevious, 0, 3);
  grid->addWidget(CbCase, 0, 4);
  grid->addWidget(CbWord, 0, 5);
  grid->addWidget(lbReplace, 1, 0);
  grid->addWidget(EdReplace, 1, 1);
  grid->addWidget(BtReplace, 1, 2);
  grid->addWidget(BtReplaceAll, 1, 3);
  grid->addWidget(LbStatus, 1, 4, 1, 2);
  grid->setColumnStretch(1, 1);
  row->addLayout(grid, 1);
  row->addWidget(btClose, 0, Qt::AlignTop);

  // The lambdas fix the direction. Connected directly, the signal's own checked argument would
  // arrive as backward.
  connect(btNext, &QPushButton::clicked, this, [this] { FindNext(false); });
  connect(btPrevious, &QPushButton::clicked, this, [this] { FindNext(true); });
  connect(EdFind, &QLineEdit::returnPressed, this, [this] { FindNext(false); });
  connect(EdReplace, &QLineEdit::returnPressed, this, &TFindBar::ReplaceOne);
  connect(BtReplace, &QPushButton::clicked, this, &TFindBar::ReplaceOne);
  connect(BtReplaceAll, &QPushButton::clicked, this, [this] { ReplaceAll(); });
  connect(btClose, &QToolButton::clicked, this, &TFindBar::Close);
  // textEdited reports only the user's typing, not setText. A new search text makes the last
  // result stale, so its message and the tint of the box go.
  connect(EdFind, &QLineEdit::textEdited, this, [this] { Say({}); });
  hide();
}

void TFindBar::Open() {
  // The clear button's icon is looked up in the desktop's icon theme, a search through many
  // folders: done when the bar is first opened, not before the window's first paint.
  EdFind->setClearButtonEnabled(true);
  // Must be read before the focus moves to the find box below. The choice then holds for finding,
  // replacing and closing until the next Open.
  RoutingTarget = Routing.hasFocus();
  // QTextCursor gives line breaks in selected text as U+2029 and not as a newline, which is why
  // the test below looks for both.
  QString selected = RoutingTarget ? Routing.SelectedText() : Editor.textCursor().selectedText();
  // A selection of one line is what to find; a longer one is no search term.
  if (!selected.isEmpty() && !selected.contains(u'\n') && !selected.contains(QChar(0x2029)))
    EdFind->setText(selected);
  // This is the state at opening only; ReplaceOne and ReplaceAll test the same conditions again,
  // since Return in the replace box or a direct call can reach them by other ways than the
  // buttons.
  for (QWidget* w : std::initializer_list<QWidget*>{EdReplace, BtReplace, BtReplaceAll})
    w->setEnabled(!RoutingTarget && !Editor.isReadOnly());
  Say({});
  show();
  EdFind->setFocus(Qt::ShortcutFocusReason);
  // Selected whole, so that typing replaces the old search text at once.
  EdFind->selectAll();
}

void TFindBar::Close() {
  hide();
  if (RoutingTarget)
    Routing.setFocus(Qt::OtherFocusReason);
  else
    Editor.setFocus(Qt::OtherFocusReason);
}

// Sets the message and the colour of the find box together. The palette is taken afresh from the
// application each time, so the tint of an earlier miss neither stays nor adds up.
void TFindBar::Say(const QString& text, bool notFound) {
  LbStatus->setText(text);
  QPalette palette = QApplication::palette(EdFind);
  if (notFound)
    palette.setColor(QPalette::Base,
                     MixColours(palette.color(QPalette::Base), ErrorColour(palette), 0.25));
  EdFind->setPalette(palette);
}

// Works on the pane chosen by Open. In the editor the search runs from the selection to the end of
// the text, and only when that fails a second time from the other end; a match of the second run
// counts as wrapped. An empty search text returns false and leaves the status as it was.
bool TFindBar::FindNext(bool backward) {
  const QString needle = EdFind->text();
  if (needle.isEmpty()) return false;
  bool found = false;
  bool wrapped = false;
  if (RoutingTarget) {
    const TRouteView::TPos before = Routing.Caret();
    found = Routing.Find(needle, {CbCase->isChecked(), CbWord->isChecked(), backward});
    wrapped = found && (backward ? before < Routing.Caret() : Routing.Caret() < before);
  } else {
    QTextDocument::FindFlags flags;
    if (CbCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    if (CbWord->isChecked()) flags |= QTextDocument::FindWholeWords;
    if (backward) flags |= QTextDocument::FindBackward;
    found = Editor.find(needle, flags);
    if (!found) {
      // Around the end, from the other end of the text; the caret stays when nothing is found.
      const QTextCursor kept = Editor.textCursor();
      Editor.moveCursor(backward ? QTextCursor::End : QTextCursor::Start);
      found = Editor.find(needle, flags);
      wrapped = found;
      if (!found) Editor.setTextCursor(kept);
    }
  }
  Say(!found ? Qs(Const::FindNotFound) : wrapped ? Qs(Const::FindWrapped) : QString(), !found);
  return found;
}

// Compares the selected text with the search text under the current case option, so a selection
// the user made by hand counts just like one made by FindNext.
bool TFindBar::SelectionMatches() const {
  const QTextCursor cursor = Editor.textCursor();
  if (!cursor.hasSelection()) return false;
  const Qt::CaseSensitivity cs = CbCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  return cursor.selectedText().compare(EdFind->text(), cs) == 0;
}

// With no match selected this only finds one, and the next call replaces it, so the user sees each
// match before it changes. The insertion leaves the caret after the new text, and the search goes
// on from there.
void TFindBar::ReplaceOne() {
  if (RoutingTarget || Editor.isReadOnly() || EdFind->text().isEmpty()) return;
  if (SelectionMatches()) Editor.textCursor().insertText(EdReplace->text());
  FindNext(false);
}

// Goes once from the start of the document to its end, wherever the caret is, and does not wrap.
// Each search continues behind the text just inserted, so a replacement that contains the search
// text cannot loop: replacing "a" by "aa" in "aba" gives "aabaa" and a count of 2.
int TFindBar::ReplaceAll() {
  const QString needle = EdFind->text();
  if (RoutingTarget || Editor.isReadOnly() || needle.isEmpty()) return 0;
  QTextDocument::FindFlags flags;
  if (CbCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  if (CbWord->isChecked()) flags |= QTextDocument::FindWholeWords;
  QTextDocument& text = *Editor.document();
  // This cursor edits nothing itself; it only opens and closes the block that joins the
  // replacements into one undo step. The two calls must stay paired, with no return between them.
  QTextCursor edit(&text);
  edit.beginEditBlock();
  int count = 0;
  for (QTextCursor at = text.find(needle, 0, flags); !at.isNull();
       at = text.find(needle, at, flags)) {
    at.insertText(EdReplace->text());
    ++count;
  }
  edit.endEditBlock();
  // A count of 0 is shown as a miss, with the box tinted.
  Say(Qs(Const::FindReplaced).arg(count), count == 0);
  return count;
}

void TFindBar::keyPressEvent(QKeyEvent* event) {
  // The focused text box leaves Escape unhandled, so Qt passes the key up to the bar.
  if (event->key() == Qt::Key_Escape) {
    Close();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & Qt::ShiftModifier)) {
    FindNext(true);
    return;
  }
  QFrame::keyPressEvent(event);
}
