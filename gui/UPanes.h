// The main window's client area: the routing panel on top at a height of its own, the splitter
// bar that drags the boundary, and the editor panel below.
#pragma once

#include <QFrame>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

inline constexpr int SplitterHeight = 3;
inline constexpr int SplitterCloses = 30;  // a dragged height up to this closes the pane
inline constexpr int EditorKeeps = 30;     // the editor keeps at least this much when dragging

// A panel whose one child fills it; no layout, so the panel may be any height, even 0 or 1.
class TFillPanel : public QWidget {
 public:
  using QWidget::QWidget;
  QWidget* Child = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// The client area: the routing panel on top at its own height, the splitter, the editor below.
class TStackPanel : public QWidget {
 public:
  using QWidget::QWidget;
  QWidget* Top = nullptr;
  QWidget* Bar = nullptr;
  QWidget* Bottom = nullptr;
  int TopHeight = 1;

  void Place();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// A text pane whose lines do not wrap. Qt lays out every line of the document again whenever
// the pane's width changes, though such a line looks the same at any width: for a million lines
// that is a second's stand-still and a layout object for each line, at the first show, at the
// first activation and at every resize. Here a new width only moves the scroll bars; a pane
// set to wrap its lines is laid out again as Qt does it.
class TNoWrapPane : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// The line that shows where a dragged splitter will put the boundary.
class THatchLine : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The bar between the panes: a drag shows the hatched line, the release sets the height.
class TSplitterBar : public QFrame {
 public:
  TSplitterBar(TStackPanel* stack, std::function<void(int)> setHeight);

  // The height a drag to the given top of the bar gives the routing pane.
  int DraggedHeight(int top) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int TopOf(QMouseEvent* event) const;
  void MoveLine(QMouseEvent* event);

  TStackPanel* Stack;
  std::function<void(int)> SetHeight;
  THatchLine* Line;
  int Grab = 0;
  bool Dragging = false;
};
