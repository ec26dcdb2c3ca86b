// TRouteView: the routing pane. A read-only view that paints only the lines in sight, straight
// from the routing's bytes and its index of line starts: a routing of millions of lines shows
// at once, with no second copy of it in Qt's characters.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/UQtText.h"

class TRouteView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // A place in the text: a line (0-based) and a column in the UTF-16 units of that line.
  struct TPos {
    int Line = 0;
    int Col = 0;
    auto operator<=>(const TPos&) const = default;
  };

  explicit TRouteView(QWidget* parent = nullptr);
  // Between the frame and the text, at either side and above and below.
  static constexpr int TextMargin = 4;

  // What the view shows from now on: the bytes, where each of their lines begins (as
  // LineStartsOf gives it) and how they become characters. Caret and selection go to the top.
  void SetText(std::shared_ptr<const std::string> bytes,
               std::shared_ptr<const std::vector<uint32_t>> starts, TTextEncoding encoding);
  void Clear();
  int LineCount() const { return static_cast<int>(Starts->size()); }
  // A line's bytes without its line break; empty beyond the last line.
  std::string_view LineBytes(int line) const;
  // A line as it reads, tabs as they are.
  QString LineText(int line) const;

  // The colour a line is painted in: dimmed for a comment, red for an error line, the text's
  // colour otherwise; all of it dimmed while the text is out of date.
  QColor InkOf(int line) const;
  // Out of date: the whole text in the dimmed colour, without the colours of its lines.
  void SetGrey(bool grey);
  bool IsGrey() const { return Grey; }

  TPos Caret() const { return CaretPos; }
  int CaretLine() const { return CaretPos.Line; }
  // The caret at pos (clamped to the text), the selection from anchor to it when extending.
  void SetCaret(TPos pos, bool extend = false);
  bool HasSelection() const { return Anchor != CaretPos; }
  TPos SelectionStart() const { return std::min(Anchor, CaretPos); }
  TPos SelectionEnd() const { return std::max(Anchor, CaretPos); }
  void SelectAll();
  // The selected text, each line break as one LF; and the same on the clipboard.
  QString SelectedText() const;
  void Copy();
  // The text between two places, each line break as one LF.
  QString TextBetween(TPos from, TPos to) const;

  // Selects the next match from the caret (or the one before it), wrapping around at the
  // text's end; false when the text holds none.
  struct TFind {
    bool CaseSensitive = false;
    bool WholeWord = false;
    bool Backward = false;
  };
  bool Find(const QString& needle, TFind how);

  // Places in the text as characters counted from its start, each line break one: what the
  // accessibility interface speaks in.
  int OffsetOf(TPos pos) const;
  TPos PosOf(int offset) const;
  int CharacterCount() const;
  // The rectangle a character takes in the viewport; where a viewport point lies.
  QRect CharacterRect(TPos pos) const;
  TPos PosAt(QPoint viewportPoint) const;
  // Scrolls so that the place is in view.
  void EnsureVisible(TPos pos);
  int FirstVisibleLine() const;
  int LineHeight() const;

 signals:
  // A double-click on a line or Enter on the caret's line: open where it came from.
  void LineActivated(int line);
  // Clear was called: the view shows an empty text.
  void Cleared();
  void CaretMoved();
  void SelectionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // A line as painted: tabs expanded to the next multiple of TabColumns, control characters as
  // their pictures; the painted column where a unit of the line begins; and the unit boundary
  // nearest to x pixels from the line's start.
  QString Expanded(const QString& line) const;
  int ShownColumn(const QString& line, int col) const;
  int ColumnAt(const QString& line, int x) const;
  int CharWidth() const;
  int VisibleRows() const;
  int RowAt(int y) const;
  void UpdateScrollBars();
  void WidenFor(int columns);
  // Characters before each group of lines, made when first asked for.
  void IndexCharacters() const;
  int LineLength(int line) const;

  std::shared_ptr<const std::string> Bytes;
  std::shared_ptr<const std::vector<uint32_t>> Starts;
  TTextEncoding Encoding = TTextEncoding::Utf8;
  int WidestColumns = 0;
  bool Grey = true;
  TPos CaretPos;
  TPos Anchor;
  bool Selecting = false;
  mutable std::vector<int64_t> CharsBefore;  // characters before line k * CharGroup
};

// The accessibility interface of the view: read-only text, caret and selection, as a text
// pane offers them. Installed once, by the first view made.
void InstallRouteViewAccessibility();
