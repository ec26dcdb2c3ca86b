// TEditorPane: the editor pane, with the line numbers beside its text, the lines that Check
// Syntax complained of marked in it, and each NUL shown as a mark.
#pragma once

#include <QWidget>
#include <vector>

#include "gui/UPanes.h"

class TEditorPane : public TNoWrapPane {
  Q_OBJECT
 public:
  explicit TEditorPane(QWidget* parent = nullptr);

  // Marks these lines (1-based) as complained of; they stay marked where edits move them,
  // until the next call. An empty list clears the marks.
  void SetMarkedLines(const std::vector<int>& lines);
  std::vector<int> MarkedLines() const;
  // The width of the line numbers' column, and painting it.
  int NumbersWidth() const;
  void PaintNumbers(QPaintEvent* event);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FitNumbers();
  void PaintNulMarks(QPaintEvent* event);

  QWidget* Numbers = nullptr;
};
