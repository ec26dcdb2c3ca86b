// The editor pane's line numbers and NUL marks, painted for the lines in view only, and its
// marked lines.
#include "gui/UEditorPane.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "gui/UColours.h"
#include "gui/UHighlight.h"
#include "gui/UNulMark.h"

namespace {

// The column left of the text; it paints what the pane tells it to.
class TNumberColumn : public QWidget {
 public:
  // The pane is the column's parent, so Qt deletes the column together with it and the reference
  // stays valid for the column's whole life.
  explicit TNumberColumn(TEditorPane& pane) : QWidget(&pane), Pane(pane) {}
  // Only the width counts here; FitNumbers sets the real height from the pane's contents.
  QSize sizeHint() const override { return {Pane.NumbersWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { Pane.PaintNumbers(event); }

 private:
  TEditorPane& Pane;
};

constexpr int NumbersGap = 6;  // between the numbers and the text

}  // namespace

TEditorPane::TEditorPane(QWidget* parent) : TNoWrapPane(parent) {
  Numbers = new TNumberColumn(*this);
  Numbers->setObjectName("LineNumbers");
  connect(this, &QPlainTextEdit::blockCountChanged, this, &TEditorPane::FitNumbers);
  // A non-zero dy means that the text was scrolled: the column's pixels are shifted by the same
  // amount and only the strip laid bare is painted anew. Otherwise the column repaints the same
  // vertical band as the text, so the numbers keep level with their lines.
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    if (dy != 0)
      Numbers->scroll(0, dy);
    else
      Numbers->update(0, rect.y(), Numbers->width(), rect.height());
  });
  // No signal has fired yet for the first, empty document, so the margin is set by hand.
  FitNumbers();
}

int TEditorPane::NumbersWidth() const {
  int digits = 1;
  for (int n = std::max(1, blockCount()); n >= 10; n /= 10) ++digits;
  return fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 2) + NumbersGap * 2;
}

// The viewport's margin and the column's width must come from the same value, or the column would
// cover text or leave a bare strip.
void TEditorPane::FitNumbers() {
  setViewportMargins(NumbersWidth(), 0, 0, 0);
  const QRect inside = contentsRect();
  Numbers->setGeometry(inside.left(), inside.top(), NumbersWidth(), inside.height());
}

void TEditorPane::resizeEvent(QResizeEvent* event) {
  TNoWrapPane::resizeEvent(event);
  FitNumbers();
}

// The marks go on after the text has been drawn, since they lie over it.
void TEditorPane::paintEvent(QPaintEvent* event) {
  TNoWrapPane::paintEvent(event);
  PaintNulMarks(event);
}

// Over the room the highlighter gives each NUL (see TPaneHighlighter::NulFormat).
void TEditorPane::PaintNulMarks(QPaintEvent* event) {
  QPainter painter(viewport());
  const QTextCursor cursor = textCursor();
  QTextBlock block = firstVisibleBlock();
  // Starts at the first block in view and ends at the first one below the area to repaint, so a
  // long document costs no more than a short one.
  while (block.isValid()) {
    const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
    if (box.top() > event->rect().bottom()) break;
    const QString text = block.text();
    for (int i = text.indexOf(QChar(0)); i >= 0; i = text.indexOf(QChar(0), i + 1)) {
      const QTextLine line = block.layout()->lineForTextPosition(i);
      // The loop's own step still moves on to the next NUL, so a position without a laid-out line
      // is passed over and cannot hang the loop.
      if (!line.isValid()) continue;
      const qreal left = line.cursorToX(i);
      const QRectF cell(box.left() + left, box.top() + line.y(), line.cursorToX(i + 1) - left,
                        line.height());
      // The selection is half open, in positions of the whole document: one from 5 to 8 covers the
      // characters at 5, 6 and 7.
      const int at = block.position() + i;
      const bool selected = at >= cursor.selectionStart() && at < cursor.selectionEnd();
      PaintNulMark(painter, cell, font(), palette(), selected);
    }
    block = block.next();
  }
}

void TEditorPane::changeEvent(QEvent* event) {
  TNoWrapPane::changeEvent(event);
  // The column's width is measured in the pane's font, so a new font needs a new margin.
  if (event->type() == QEvent::FontChange) FitNumbers();
}

// Only the blocks in view are looked at: the cost is the same for ten lines or a million.
void TEditorPane::PaintNumbers(QPaintEvent* event) {
  QPainter painter(Numbers);
  const QPalette colours = palette();
  painter.fillRect(event->rect(), colours.color(QPalette::Window));
  // Sorted by MarkedLines, as the binary search below requires.
  const std::vector<int> marked = MarkedLines();
  const QColor number = DimmedText(colours);
  const QColor error = ErrorColour(colours);
  QTextBlock block = firstVisibleBlock();
  int top = static_cast<int>(blockBoundingGeometry(block).translated(contentOffset()).top());
  const int width = Numbers->width() - NumbersGap;
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = static_cast<int>(blockBoundingRect(block).height());
    // Blocks above the area to repaint are not drawn, but their height is still added to top, or
    // the numbers below them would stand too high.
    if (block.isVisible() && top + height >= event->rect().top()) {
      const int line = block.blockNumber() + 1;
      const bool isMarked = std::binary_search(marked.begin(), marked.end(), line);
      painter.setPen(isMarked ? error : number);
      QFont font = this->font();
      font.setBold(isMarked);
      painter.setFont(font);
      painter.drawText(0, top, width, fontMetrics().height(), Qt::AlignRight,
                       QString::number(line));
    }
    top += height;
    block = block.next();
  }
}

void TEditorPane::SetMarkedLines(const std::vector<int>& lines) {
  QList<QTextEdit::ExtraSelection> marks;
  QTextEdit::ExtraSelection mark;
  const QColor error = ErrorColour(palette());
  mark.format.setBackground(MixColours(palette().color(QPalette::Base), error, 0.15));
  // The cursor below selects no text, so without this property the mark would have nothing to
  // colour.
  mark.format.setProperty(QTextFormat::FullWidthSelection, true);
  for (const int line : lines) {
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (!block.isValid()) continue;
    mark.cursor = QTextCursor(block);
    marks.push_back(mark);
  }
  setExtraSelections(marks);
  // Replacing the selections repaints the text, but the column is a widget of its own and must be
  // told.
  Numbers->update();
}

// Reads the lines back from the marks' cursors, which move with edits. Two marks can end on one
// line: with 4 and 5 marked, deleting the break between them gives 4 twice, and the duplicate is
// dropped. Each extra selection of the pane counts as a mark, so one set for another purpose would
// show up here too.
std::vector<int> TEditorPane::MarkedLines() const {
  std::vector<int> lines;
  for (const QTextEdit::ExtraSelection& mark : extraSelections())
    lines.push_back(mark.cursor.blockNumber() + 1);
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}
