// The main window's panels and splitter bar, placed by hand so that the routing pane may be
// collapsed to a single line or closed completely.
#include "gui/UPanes.h"

#include <QBrush>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

// Places two panes and the bar between them from one number, the stack's TopHeight, and turns
// drags of the bar into a new height. During a drag only the hatched line moves; the release hands
// the height to the SetHeight callback, which has to store it and have the stack placed again.
// Top, Bar and Bottom must be set before the stack's first resize, as Place uses all three.
void TNoWrapPane::resizeEvent(QResizeEvent* event) {
  if (lineWrapMode() != NoWrap) {
    QPlainTextEdit::resizeEvent(event);
    return;
  }
  // Told that the width stayed, the pane only fits its scroll bars to the new size.
  QResizeEvent sameWidth(event->size(), QSize(event->size().width(), event->oldSize().height()));
  QPlainTextEdit::resizeEvent(&sameWidth);
}

void TFillPanel::resizeEvent(QResizeEvent*) {
  if (Child) Child->setGeometry(rect());
}

void TStackPanel::Place() {
  const int w = width();
  Top->setGeometry(0, 0, w, TopHeight);
  Bar->setGeometry(0, TopHeight, w, SplitterHeight);
  // A stack 20 high with a TopHeight of 30 gives 0 here, not -13.
  const int rest = std::max(0, height() - TopHeight - SplitterHeight);
  Bottom->setGeometry(0, TopHeight + SplitterHeight, w, rest);
}

void TStackPanel::resizeEvent(QResizeEvent*) { Place(); }

void THatchLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QBrush(palette().color(QPalette::WindowText), Qt::Dense4Pattern));
}

TSplitterBar::TSplitterBar(TStackPanel* stack, std::function<void(int)> setHeight)
    : QFrame(stack), Stack(stack), SetHeight(std::move(setHeight)), Line(new THatchLine(stack)) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setCursor(Qt::SizeVerCursor);
  Line->hide();
}

int TSplitterBar::DraggedHeight(int top) const {
  // In a stack 400 high the most is 367: a top of 380 gives 367, 31 stays 31, 30 gives 0. As the
  // limit comes first, a stack of 63 or less gives 0 for every drag.
  const int most = Stack->height() - SplitterHeight - EditorKeeps;
  int height = std::min(top, most);
  if (height <= SplitterCloses) height = 0;
  return std::max(0, height);
}

void TSplitterBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  Grab = event->position().toPoint().y();
  Dragging = true;
  MoveLine(event);
  Line->show();
  Line->raise();
}

void TSplitterBar::mouseMoveEvent(QMouseEvent* event) {
  if (Dragging) MoveLine(event);
}

void TSplitterBar::mouseReleaseEvent(QMouseEvent* event) {
  if (!Dragging || event->button() != Qt::LeftButton) return;
  Dragging = false;
  Line->hide();
  SetHeight(DraggedHeight(TopOf(event)));
}

int TSplitterBar::TopOf(QMouseEvent* event) const {
  // Less Grab, this is the bar's top edge, not the pointer: pressed 2 below the edge, a pointer at
  // 102 gives 100.
  return mapTo(Stack, event->position().toPoint()).y() - Grab;
}

void TSplitterBar::MoveLine(QMouseEvent* event) {
  Line->setGeometry(0, DraggedHeight(TopOf(event)), Stack->width(), SplitterHeight);
}
