// The routing pane: painting the lines in sight from the bytes, caret, selection, keys, mouse,
// find, and the text offered to assistive tools.
#include "gui/URouteView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "core/route/URouteCfg.h"
#include "core/text/ULineEnds.h"
#include "core/text/UServerLine.h"
#include "gui/UColours.h"
#include "gui/UHighlight.h"
#include "gui/UNulMark.h"

namespace {

constexpr int TabColumns = 8;
constexpr int Margin = TRouteView::TextMargin;
constexpr int CharGroup = 256;                // lines a step of the character index covers
constexpr char16_t ControlPictures = 0x2400;  // U+2400 shows NUL, U+2401 SOH, ...

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The column after a character that starts at a column: a tab goes to the next tab stop, a NUL
// takes the room of its mark.
int ColumnAfter(QChar c, int shown) {
  // A tab always moves on by at least one column: from column 3 it goes to 8, and from column 8 it
  // goes to 16.
  if (c == u'\t') return (shown / TabColumns + 1) * TabColumns;
  return shown + (c.isNull() ? NulColumns : 1);
}

// UTF-16 units of UTF-8 bytes that are valid: one for each byte that starts a character, two
// for a character beyond the basic plane.
int Utf16Length(std::string_view bytes) {
  int units = 0;
  for (const char c : bytes) {
    // Plain char may be signed, and then a lead byte such as 0xF0 would compare as negative. The
    // cast keeps the range test right.
    const auto byte = static_cast<unsigned char>(c);
    // Continuation bytes (10xxxxxx) add nothing, so a two-byte é counts 1 and a four-byte
    // character counts 2, one for each half of its surrogate pair.
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

// The byte within a line where its UTF-16 column begins.
size_t ByteOfColumn(std::string_view line, int col, TTextEncoding encoding) {
  // In Latin-1 a byte is a unit, so the column is the byte's index once it is held within the
  // line.
  if (encoding == TTextEncoding::Latin1) return std::min<size_t>(line.size(), std::max(col, 0));
  int units = 0;
  size_t i = 0;
  for (; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    // Continuation bytes are passed over before the column is tested, so the loop can stop only
    // where a character begins or at the line's end. A column between the halves of a surrogate
    // pair therefore gives the byte after that character: for column 1 of a line that starts with
    // a four-byte character, the result is 4.
    if ((byte & 0xC0) == 0x80) continue;
    if (units >= col) break;
    units += byte >= 0xF0 ? 2 : 1;
  }
  return i;
}

}  // namespace

// An empty text still has one line start, 0, so LineCount() is 1. The clamps to LineCount() - 1
// and the remainders in Find rely on there being at least one line.
TRouteView::TRouteView(QWidget* parent)
    : QAbstractScrollArea(parent),
      Bytes(std::make_shared<const std::string>()),
      Starts(std::make_shared<const std::vector<uint32_t>>(1, 0)) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  InstallRouteViewAccessibility();  // before any tool asks the view for its interface
  UpdateScrollBars();
}

void TRouteView::SetText(std::shared_ptr<const std::string> bytes,
                         std::shared_ptr<const std::vector<uint32_t>> starts,
                         TTextEncoding encoding) {
  Bytes = std::move(bytes);
  Starts = std::move(starts);
  Encoding = encoding;
  // IndexCharacters returns at once while this index holds anything, so offsets would still be
  // counted from the old text if it were not emptied here.
  CharsBefore.clear();
  // The widest line by its bytes; a line whose tabs make it wider widens the range when shown.
  size_t widest = 0;
  for (size_t i = 0; i < Starts->size(); ++i)
    widest = std::max(widest, LineContentEnd(*Bytes, *Starts, i) - (*Starts)[i]);
  // The cap of 33,554,431 columns keeps the width that UpdateScrollBars works out within an int
  // for cells up to 63 pixels wide.
  WidestColumns = static_cast<int>(std::min<size_t>(widest, INT32_MAX / 64));
  // The old caret may lie beyond the new text, so both ends of the selection go back to the top
  // before anything is painted or told to listeners.
  CaretPos = Anchor = {};
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  UpdateScrollBars();
  viewport()->update();
  if (QAccessible::isActive()) {
    QAccessibleEvent reset(this, QAccessible::TextUpdated);
    QAccessible::updateAccessibility(&reset);
  }
  emit CaretMoved();
}

void TRouteView::Clear() {
  // The text is replaced through SetText, so CaretMoved is emitted before Cleared, and a listener
  // to either already finds the empty text.
  SetText(std::make_shared<const std::string>(),
          std::make_shared<const std::vector<uint32_t>>(1, 0), TTextEncoding::Utf8);
  emit Cleared();
}

std::string_view TRouteView::LineBytes(int line) const {
  if (line < 0 || line >= LineCount()) return {};
  const size_t start = (*Starts)[line];
  // The result points into Bytes and copies nothing. It holds only as long as those bytes do, so
  // it must not be kept across a SetText.
  return std::string_view(*Bytes).substr(start, LineContentEnd(*Bytes, *Starts, line) - start);
}

// The string is made anew at each call. Loops over many lines should use LineLength or LineBytes
// where the characters themselves are not needed.
QString TRouteView::LineText(int line) const { return ToPane(LineBytes(line), Encoding); }

// The length is counted from the bytes without building a string, which keeps IndexCharacters
// cheap. It has to agree with the size of LineText, because columns clamped to it are used as
// places in that string.
int TRouteView::LineLength(int line) const {
  const std::string_view bytes = LineBytes(line);
  return Encoding == TTextEncoding::Latin1 ? static_cast<int>(bytes.size()) : Utf16Length(bytes);
}

void TRouteView::SetGrey(bool grey) {
  if (grey == Grey) return;
  Grey = grey;
  viewport()->update();
}

// ---- Geometry ----

int TRouteView::LineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

int TRouteView::VisibleRows() const {
  // A viewport 408 pixels high with lines of 16 has (408 - 8) / 16 = 25 full rows. The minimum of
  // 1 lets Page Up and Page Down move even in a viewport lower than a line.
  return std::max(1, (viewport()->height() - 2 * Margin) / LineHeight());
}

// The row of the viewport (0 the first line in sight) that a height lies in; the margin above
// the first row counts as that row.
int TRouteView::RowAt(int y) const {
  const int inside = y - Margin;
  return inside < 0 ? 0 : inside / LineHeight();
}

int TRouteView::CharWidth() const {
  // Painting, hit testing and scrolling all lay the text out on a grid of cells this wide, so they
  // agree with the glyphs only in a font of fixed pitch.
  return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('x')));
}

int TRouteView::FirstVisibleLine() const { return verticalScrollBar()->value(); }

void TRouteView::UpdateScrollBars() {
  const int rows = VisibleRows();
  QScrollBar* vertical = verticalScrollBar();
  // The vertical bar counts lines, not pixels. With 100 lines and 25 rows its last value is 75,
  // which puts the last line in the bottom row.
  vertical->setRange(0, std::max(0, LineCount() - rows));
  vertical->setPageStep(rows);
  vertical->setSingleStep(1);
  QScrollBar* horizontal = horizontalScrollBar();
  // The extra column leaves room for the caret after the widest line and for the cell that shows
  // its selected line break.
  const int width = (WidestColumns + 1) * CharWidth() + 2 * Margin;
  horizontal->setRange(0, std::max(0, width - viewport()->width()));
  horizontal->setPageStep(std::max(1, viewport()->width()));
  horizontal->setSingleStep(CharWidth() * 2);
}

void TRouteView::WidenFor(int columns) {
  // The width only grows until the next SetText, so the horizontal range does not shrink and jump
  // while lines of different widths scroll by.
  if (columns <= WidestColumns) return;
  WidestColumns = columns;
  UpdateScrollBars();
}

QString TRouteView::Expanded(const QString& line) const {
  QString shown;
  shown.reserve(line.size());
  for (const QChar c : line) {
    if (c == u'\t') {
      // Each cell so far is one unit of the string, so its size is the painted column: after "ab"
      // a tab adds 6 spaces. ColumnAfter must follow the same widths, or the caret and selection
      // would drift from the text.
      shown.append(QString(TabColumns - shown.size() % TabColumns, u' '));
    } else if (c.isNull()) {
      shown.append(QString(NulColumns, u' '));  // painted over with its mark
    } else if (c.unicode() < 0x20) {
      shown.append(QChar(ControlPictures + c.unicode()));
    } else {
      shown.append(c);
    }
  }
  return shown;
}

int TRouteView::ShownColumn(const QString& line, int col) const {
  int shown = 0;
  // Columns have to be added up from the line's start, as a tab's width depends on where it
  // begins. A column past the end gives the line's full width.
  for (int i = 0; i < std::min<int>(col, line.size()); ++i) shown = ColumnAfter(line[i], shown);
  return shown;
}

// The unit boundary nearest to a distance from the line's start in pixels.
int TRouteView::ColumnAt(const QString& line, int x) const {
  const int cw = CharWidth();
  int shown = 0;
  for (int i = 0; i < line.size(); ++i) {
    const int next = ColumnAfter(line[i], shown);
    // This compares x with the middle of the character's cells, both doubled to stay in whole
    // numbers. With cells 8 pixels wide, a first letter gives column 0 up to x = 3 and column 1
    // from x = 4; a tab at the start changes over at x = 32.
    if (2 * x < (shown + next) * cw) return i;
    shown = next;
  }
  return static_cast<int>(line.size());
}

QRect TRouteView::CharacterRect(TPos pos) const {
  const QString line = LineText(pos.Line);
  // The rectangle is in viewport coordinates and may lie outside the viewport when the place is
  // scrolled away. It is one cell wide even for a tab.
  const int x = Margin - horizontalScrollBar()->value() + ShownColumn(line, pos.Col) * CharWidth();
  const int y = Margin + (pos.Line - FirstVisibleLine()) * LineHeight();
  return QRect(x, y, CharWidth(), LineHeight());
}

TRouteView::TPos TRouteView::PosAt(QPoint point) const {
  // Division rounds towards zero, so heights above the viewport are counted separately: with lines
  // of 16 pixels, -1 to -16 give row -1 and -17 gives row -2. Dragging above the top thus reaches
  // earlier lines, and SetCaret scrolls to them.
  const int row = point.y() < 0 ? -1 - (-point.y() - 1) / LineHeight() : RowAt(point.y());
  const int line = std::clamp(FirstVisibleLine() + row, 0, LineCount() - 1);
  const int x = point.x() + horizontalScrollBar()->value() - Margin;
  return {line, ColumnAt(LineText(line), x)};
}

void TRouteView::EnsureVisible(TPos pos) {
  QScrollBar* vertical = verticalScrollBar();
  const int rows = VisibleRows();
  // The view scrolls no further than needed: a line above comes to the top row, a line below to
  // the bottom row, and a line already in sight moves nothing.
  if (pos.Line < vertical->value())
    vertical->setValue(pos.Line);
  else if (pos.Line >= vertical->value() + rows)
    vertical->setValue(pos.Line - rows + 1);
  QScrollBar* horizontal = horizontalScrollBar();
  const int x = Margin + ShownColumn(LineText(pos.Line), pos.Col) * CharWidth();
  const int width = viewport()->width();
  // Sideways the view goes a third of its width further than needed, so that moving along a long
  // line does not scroll at each step. In a viewport 300 wide, a cell ending at 508 scrolls to
  // 308, which leaves 100 pixels to its right.
  if (x - Margin < horizontal->value())
    horizontal->setValue(std::max(0, x - width / 3));
  else if (x + CharWidth() > horizontal->value() + width)
    horizontal->setValue(x + CharWidth() - width + width / 3);
}

void TRouteView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TRouteView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // A new font or style can change the line height and cell width on which both scroll ranges
  // rest.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
      event->type() == QEvent::StyleChange) {
    UpdateScrollBars();
    viewport()->update();
  }
}

// ---- Painting ----

QColor TRouteView::InkOf(int line) const {
  const QPalette& colours = palette();
  if (Grey) return DimmedText(colours);
  const std::string_view bytes = LineBytes(line);
  // The error test comes first, so a line that passes both tests is painted as an error.
  if (IsRoutingErrorLine(bytes)) return ErrorColour(colours);
  if (IsCommentLine(bytes)) return DimmedColour(colours);
  return colours.color(QPalette::Text);
}

void TRouteView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette& colours = palette();
  const bool focused = hasFocus();
  const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
  const QColor selectionBack = colours.color(group, QPalette::Highlight);
  const QColor selectionInk = colours.color(group, QPalette::HighlightedText);

  const int lineHeight = LineHeight();
  const int cw = CharWidth();
  const int ascent = fontMetrics().ascent();
  const int scrolled = horizontalScrollBar()->value();
  const int x0 = Margin - scrolled;
  // The columns in sight, with one to spare on either side for a glyph that overhangs.
  const int firstColumn = std::max(0, scrolled / cw - 1);
  // The extra columns cover the spare one on the left, a cell cut off at the right edge and a
  // spare one there.
  const int columns = viewport()->width() / cw + 3;
  const TPos from = SelectionStart();
  const TPos to = SelectionEnd();
  const int first = FirstVisibleLine();
  // Rounding down and adding one, with the loop running up to and including this row, also covers
  // a line only partly in sight at the bottom.
  const int rows = viewport()->height() / lineHeight + 1;
  int widest = 0;
  for (int row = 0; row <= rows && first + row < LineCount(); ++row) {
    const int line = first + row;
    const int y = Margin + row * lineHeight;
    const QString text = LineText(line);
    const QString shown = Expanded(text);
    // The whole expanded line is measured, not just the slice in sight, so that WidenFor learns of
    // lines that tabs make wider than their byte count.
    widest = std::max(widest, static_cast<int>(shown.size()));
    const QColor lineInk = InkOf(line);
    const QString slice = shown.mid(firstColumn, columns);
    const int sliceX = x0 + firstColumn * cw;
    painter.setPen(lineInk);
    painter.drawText(sliceX, y + ascent, slice);
    if (HasSelection() && line >= from.Line && line <= to.Line) {
      const int left = line == from.Line ? ShownColumn(text, from.Col) : 0;
      // A selected line break shows as one cell past the line's end.
      const int right = line == to.Line ? ShownColumn(text, to.Col) : shown.size() + 1;
      const QRect band(x0 + left * cw, y, (right - left) * cw, lineHeight);
      // The selected part is painted over the normal text: the band is filled, then the same slice
      // is drawn from the same x and clipped to the band. Glyphs therefore stay where they were
      // instead of shifting at the selection's edges.
      painter.fillRect(band, selectionBack);
      painter.save();
      painter.setClipRect(band);
      painter.setPen(selectionInk);
      painter.drawText(sliceX, y + ascent, slice);
      painter.restore();
    }
    // Expanded left blanks for each NUL. The marks go on last, as the selection's band would
    // otherwise cover them.
    for (qsizetype at = text.indexOf(QChar(0)); at >= 0; at = text.indexOf(QChar(0), at + 1)) {
      const TPos pos{line, static_cast<int>(at)};
      const QRectF cell(x0 + ShownColumn(text, pos.Col) * cw, y, NulColumns * cw, lineHeight);
      PaintNulMark(painter, cell, font(), colours, HasSelection() && !(pos < from) && pos < to);
    }
  }
  // The caret shows only with the focus, which is why both focus events repaint the viewport.
  if (focused) {
    const QRect caret = CharacterRect(CaretPos);
    painter.fillRect(QRect(caret.left(), caret.top(), std::max(1, cw / 6), lineHeight),
                     colours.color(QPalette::Text));
  }
  painter.end();
  // Widening changes the scroll bars, so it waits until the painter is done with the viewport.
  WidenFor(widest);
}

// ---- Caret and selection ----

void TRouteView::SetCaret(TPos pos, bool extend) {
  // The line is clamped first because the column's limit is the length of that line. Callers may
  // pass a line before the first or past the last, as the arrow and page keys do.
  pos.Line = std::clamp(pos.Line, 0, LineCount() - 1);
  pos.Col = std::clamp(pos.Col, 0, LineLength(pos.Line));
  // This is taken before the caret moves, so that dropping a selection is announced as well as
  // making or changing one.
  const bool hadSelection = HasSelection();
  CaretPos = pos;
  if (!extend) Anchor = pos;
  EnsureVisible(pos);
  viewport()->update();
  // Offsets need the character index, whose first use counts the whole text. Without an assistive
  // tool listening, moving the caret avoids that cost.
  if (QAccessible::isActive()) {
    QAccessibleTextCursorEvent moved(this, OffsetOf(CaretPos));
    QAccessible::updateAccessibility(&moved);
    if (HasSelection() || hadSelection) {
      QAccessibleTextSelectionEvent selected(this, OffsetOf(SelectionStart()),
                                             OffsetOf(SelectionEnd()));
      selected.setCursorPosition(OffsetOf(CaretPos));
      QAccessible::updateAccessibility(&selected);
    }
  }
  emit CaretMoved();
  if (HasSelection() || hadSelection) emit SelectionChanged();
}

void TRouteView::SelectAll() {
  // The anchor is set directly because SetCaret leaves it alone when extending. The caret ends at
  // the end of the text, so the view scrolls there.
  Anchor = {};
  const int last = LineCount() - 1;
  SetCaret({last, LineLength(last)}, true);
}

QString TRouteView::TextBetween(TPos from, TPos to) const {
  if (to < from) std::swap(from, to);
  const auto byteOf = [this](TPos pos) {
    // Only the line is clamped here, since ByteOfColumn keeps the column within its line.
    pos.Line = std::clamp(pos.Line, 0, LineCount() - 1);
    return (*Starts)[pos.Line] + ByteOfColumn(LineBytes(pos.Line), pos.Col, Encoding);
  };
  const size_t begin = byteOf(from);
  const size_t end = byteOf(to);
  // The bytes between the two places are converted in one piece, line breaks included, rather than
  // line by line.
  QString text = ToPane(std::string_view(*Bytes).substr(begin, end - begin), Encoding);
  return text;
}

QString TRouteView::SelectedText() const { return TextBetween(SelectionStart(), SelectionEnd()); }

void TRouteView::Copy() {
  // With nothing selected, what the clipboard held before stays there.
  if (!HasSelection()) return;
  QApplication::clipboard()->setText(SelectedText());
}

// ---- Find ----

bool TRouteView::Find(const QString& needle, TFind how) {
  if (needle.isEmpty()) return false;
  const Qt::CaseSensitivity cs = how.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const auto isWhole = [&](const QString& text, qsizetype at) {
    if (!how.WholeWord) return true;
    const qsizetype end = at + needle.size();
    // Only the characters next to the match count: "cat" is whole in "cat." but not in "cat5". The
    // line's start and end count as edges.
    return (at == 0 || !IsWordChar(text[at - 1])) && (end >= text.size() || !IsWordChar(text[end]));
  };
  const int lines = LineCount();
  // Starting beyond the current selection makes a repeated search go on to the next match instead
  // of finding the same one again.
  const TPos start = how.Backward ? SelectionStart() : SelectionEnd();
  // Each line once, from the caret's on, and the caret's line again for what lies on its other
  // side.
  for (int step = 0; step <= lines; ++step) {
    const int line =
        how.Backward ? ((start.Line - step) % lines + lines) % lines : (start.Line + step) % lines;
    const QString text = LineText(line);
    if (!how.Backward) {
      qsizetype at = step == 0 ? start.Col : 0;
      // On the last step the search is back on the caret's line, where only matches that start
      // before the caret are still untried.
      const qsizetype limit = step == lines ? start.Col : text.size();
      while ((at = text.indexOf(needle, at, cs)) >= 0 && at + needle.size() <= text.size()) {
        if (step == lines && at >= limit) break;
        if (isWhole(text, at)) {
          // The first call puts the anchor at the match's start and the second extends to its end,
          // so listeners hear of two caret moves. Backward, the caret ends at the match's start
          // instead.
          SetCaret({line, static_cast<int>(at)});
          SetCaret({line, static_cast<int>(at + needle.size())}, true);
          return true;
        }
        // Moving on by one unit, not by the needle's length, also tries matches that overlap the
        // one just refused.
        ++at;
      }
    } else {
      // A match must end at or before the caret, hence the needle's length is taken off. The
      // result may be negative, which lastIndexOf would count from the line's end; the loop's test
      // of at prevents that.
      qsizetype at = step == 0 ? start.Col - needle.size() : text.size() - needle.size();
      const qsizetype limit = step == lines ? start.Col : 0;
      while (at >= 0 && (at = text.lastIndexOf(needle, at, cs)) >= 0) {
        // On the last step, matches that end at or before the caret were already tried in the
        // first.
        if (step == lines && at + needle.size() <= limit) break;
        if (isWhole(text, at)) {
          SetCaret({line, static_cast<int>(at + needle.size())});
          SetCaret({line, static_cast<int>(at)}, true);
          return true;
        }
        --at;
      }
    }
  }
  return false;
}

// ---- Character offsets ----

void TRouteView::IndexCharacters() const {
  // The index is made once for each text and kept, which is why it is mutable; SetText empties it.
  if (!CharsBefore.empty()) return;
  const int lines = LineCount();
  CharsBefore.reserve(lines / CharGroup + 2);
  int64_t chars = 0;
  for (int line = 0; line < lines; ++line) {
    if (line % CharGroup == 0) CharsBefore.push_back(chars);
    // A line break counts as one character whatever its bytes, and the last line has none.
    chars += LineLength(line) + (line + 1 < lines ? 1 : 0);
  }
  CharsBefore.push_back(chars);  // the whole text
}

int TRouteView::CharacterCount() const {
  IndexCharacters();
  return static_cast<int>(std::min<int64_t>(CharsBefore.back(), INT32_MAX));
}

int TRouteView::OffsetOf(TPos pos) const {
  IndexCharacters();
  pos.Line = std::clamp(pos.Line, 0, LineCount() - 1);
  int64_t offset = CharsBefore[pos.Line / CharGroup];
  for (int line = pos.Line / CharGroup * CharGroup; line < pos.Line; ++line)
    offset += LineLength(line) + 1;
  return static_cast<int>(std::min<int64_t>(offset + pos.Col, INT32_MAX));
}

TRouteView::TPos TRouteView::PosOf(int offset) const {
  IndexCharacters();
  offset = std::clamp(offset, 0, CharacterCount());
  // The last group that starts at or before the offset.
  const auto group = std::upper_bound(CharsBefore.begin(), CharsBefore.end() - 1, offset) - 1;
  // The search leaves out the closing total, so the end of the text still falls in a real group.
  // The first entry is 0 and the offset is not negative, so stepping back by one stays within the
  // index.
  int line = static_cast<int>(group - CharsBefore.begin()) * CharGroup;
  int64_t at = *group;
  for (; line + 1 < LineCount(); ++line) {
    const int length = LineLength(line);
    // An offset equal to the line's length is the place before its break. In "ab" and "cd" on two
    // lines, offset 2 is the end of the first line and offset 3 the start of the second.
    if (offset <= at + length) break;
    at += length + 1;
  }
  return {line, static_cast<int>(std::min<int64_t>(offset - at, LineLength(line)))};
}

// ---- Keys and mouse ----

void TRouteView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    Copy();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
    return;
  }
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const int rows = VisibleRows();
  // The keys below change only this copy, which may leave the text; SetCaret brings it back in
  // range.
  TPos pos = CaretPos;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit LineActivated(CaretPos.Line);
      return;
    case Qt::Key_Up:
      --pos.Line;
      break;
    case Qt::Key_Down:
      ++pos.Line;
      break;
    case Qt::Key_PageUp:
      pos.Line -= rows;
      // The view scrolls by the same number of rows as the caret moves, so away from the ends the
      // caret keeps its row on the screen.
      verticalScrollBar()->setValue(verticalScrollBar()->value() - rows);
      break;
    case Qt::Key_PageDown:
      pos.Line += rows;
      verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
      break;
    case Qt::Key_Left:
      if (pos.Col > 0)
        --pos.Col;
      else if (pos.Line > 0)
        pos = {pos.Line - 1, LineLength(pos.Line - 1)};
      break;
    case Qt::Key_Right:
      if (pos.Col < LineLength(pos.Line))
        ++pos.Col;
      else if (pos.Line + 1 < LineCount())
        pos = {pos.Line + 1, 0};
      break;
    case Qt::Key_Home:
      pos = ctrl ? TPos{} : TPos{pos.Line, 0};
      break;
    case Qt::Key_End:
      // The line is settled before the column, which is taken from that line's length.
      pos.Line = ctrl ? LineCount() - 1 : pos.Line;
      pos.Col = LineLength(pos.Line);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  SetCaret(pos, extend);
}

void TRouteView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  Selecting = true;
  SetCaret(PosAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void TRouteView::mouseMoveEvent(QMouseEvent* event) {
  // The flag is set only by a plain press, so dragging on after a double-click does not select
  // text.
  if (Selecting && (event->buttons() & Qt::LeftButton))
    SetCaret(PosAt(event->position().toPoint()), true);
}

void TRouteView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
  Selecting = false;
  QClipboard* clipboard = QApplication::clipboard();
  // Where the platform has a separate mouse selection, as X11 does, releasing the button fills it.
  // The ordinary clipboard changes only through Copy.
  if (HasSelection() && clipboard->supportsSelection())
    clipboard->setText(SelectedText(), QClipboard::Selection);
}

// Below the last line is no line.
void TRouteView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  // PosAt is not used here, as it would turn a click below the text into one on the last line.
  const int line = FirstVisibleLine() + RowAt(at.y());
  if (at.y() >= 0 && line < LineCount()) emit LineActivated(line);
}

void TRouteView::contextMenuEvent(QContextMenuEvent* event) {
  // The toolkit's own words for the two, in its language.
  QMenu menu(this);
  QAction* copy = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"),
                                 QKeySequence::Copy, this, &TRouteView::Copy);
  copy->setEnabled(HasSelection());
  menu.addSeparator();
  menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"),
                 QKeySequence::SelectAll, this, &TRouteView::SelectAll);
  menu.exec(event->globalPos());
}

void TRouteView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void TRouteView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

// ---- Accessibility ----

namespace {

// Translates between the offsets that assistive tools use and the view's lines and columns. It
// keeps no text or selection of its own, so its answers follow the view.
class TRouteViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit TRouteViewAccessible(TRouteView* view)
      : QAccessibleWidget(view, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters because the result is a void pointer: with two base classes, the text
    // interface does not lie at the object's own address.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return text(0, characterCount());
    return QAccessibleWidget::text(kind);
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !View()->HasSelection()) return;
    *start = View()->OffsetOf(View()->SelectionStart());
    *end = View()->OffsetOf(View()->SelectionEnd());
  }
  int selectionCount() const override { return View()->HasSelection() ? 1 : 0; }
  // The view holds a single selection, so adding one replaces the one before.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  // Setting the caret where it already is, without extending, brings the anchor to it and so ends
  // the selection.
  void removeSelection(int) override { View()->SetCaret(View()->Caret()); }
  void setSelection(int, int start, int end) override {
    View()->SetCaret(View()->PosOf(start));
    View()->SetCaret(View()->PosOf(end), true);
  }
  int cursorPosition() const override { return View()->OffsetOf(View()->Caret()); }
  void setCursorPosition(int position) override { View()->SetCaret(View()->PosOf(position)); }

  QString text(int start, int end) const override {
    return View()->TextBetween(View()->PosOf(start), View()->PosOf(end));
  }
  int characterCount() const override { return View()->CharacterCount(); }

  QRect characterRect(int offset) const override {
    const QRect rect = View()->CharacterRect(View()->PosOf(offset));
    return QRect(View()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint inside = View()->viewport()->mapFromGlobal(point);
    if (!View()->viewport()->rect().contains(inside)) return -1;
    return View()->OffsetOf(View()->PosAt(inside));
  }
  void scrollToSubstring(int start, int end) override {
    // The end is scrolled to first and the start last, so the start is the one in sight when both
    // do not fit.
    View()->EnsureVisible(View()->PosOf(end));
    View()->EnsureVisible(View()->PosOf(start));
  }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

  // The text around an offset by the boundary asked for, found within the offset's line (a
  // line ends every word and sentence), so that no question reads the whole routing.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                       int* end) const override {
    *start = *end = -1;
    const int count = characterCount();
    if (boundary == QAccessible::NoBoundary) {
      *start = 0;
      *end = count;
      return text(0, count);
    }
    if (offset < 0 || offset > count) return {};
    const TRouteView::TPos pos = View()->PosOf(offset);
    const QString line = View()->LineText(pos.Line);
    // Both results are found as columns of this line and turned into offsets by adding the line's
    // start.
    const int lineStart = offset - pos.Col;
    int from = 0;
    int to = static_cast<int>(line.size());
    if (boundary == QAccessible::CharBoundary) {
      from = pos.Col;
      to = std::min<int>(pos.Col + 1, line.size());
    } else if (boundary == QAccessible::WordBoundary) {
      QTextBoundaryFinder words(QTextBoundaryFinder::Word, line);
      words.setPosition(pos.Col);
      // In "ab cd", offset 1 gives 0 to 2. Looking back moves the finder, so its position is set
      // again before looking ahead. At the line's end there is no next boundary, and the line's
      // size stands in for it.
      from = words.isAtBoundary() ? pos.Col : static_cast<int>(words.toPreviousBoundary());
      words.setPosition(pos.Col);
      to = static_cast<int>(words.toNextBoundary());
      if (from < 0) from = 0;
      if (to < 0) to = static_cast<int>(line.size());
    }
    *start = lineStart + from;
    *end = lineStart + to;
    // A line's text ends with its line break, as a text pane gives it.
    if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary ||
        boundary == QAccessible::SentenceBoundary) {
      // The last line has no break to include, so the end stays at the character count.
      if (*end < count) ++*end;
      return text(*start, *end);
    }
    return line.mid(from, to - from);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                           int* end) const override {
    int s = 0, e = 0;
    textAtOffset(offset, boundary, &s, &e);
    // A unit that starts at 0 has nothing before it, and an offset out of range left -1 here.
    // Otherwise the character just before the unit lies in the one wanted.
    if (s <= 0) {
      *start = *end = -1;
      return {};
    }
    return textAtOffset(s - 1, boundary, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                          int* end) const override {
    int s = 0, e = 0;
    textAtOffset(offset, boundary, &s, &e);
    if (e < 0 || e >= characterCount()) {
      *start = *end = -1;
      return {};
    }
    return textAtOffset(e, boundary, start, end);
  }

 private:
  TRouteView* View() const { return static_cast<TRouteView*>(widget()); }
};

QAccessibleInterface* RouteViewAccessible(const QString& className, QObject* object) {
  // For other classes the factory returns null, which tells Qt to look elsewhere for an interface.
  if (className == QLatin1String("TRouteView") && object && object->isWidgetType())
    return new TRouteViewAccessible(static_cast<TRouteView*>(object));
  return nullptr;
}

}  // namespace

void InstallRouteViewAccessibility() {
  // A static local is initialised once, so further views do not install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(RouteViewAccessible);
    return true;
  }();
  (void)installed;
}
