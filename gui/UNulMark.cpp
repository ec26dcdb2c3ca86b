// The NUL mark: a box in the error colour with "NUL" in small letters of the pane's base colour.
#include "gui/UNulMark.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "gui/UHighlight.h"

// Measures and paints the mark for a NUL: the width comes from the pane's full-size font, while
// the letters are drawn in a smaller bold copy of it, centred in the cell.
qreal NulMarkWidth(const QFont& paneFont) {
  return NulColumns * QFontMetricsF(paneFont).horizontalAdvance(QLatin1Char('x'));
}

void PaintNulMark(QPainter& painter, const QRectF& cell, const QFont& paneFont,
                  const QPalette& palette, bool selected) {
  const QColor box =
      selected ? palette.color(QPalette::Active, QPalette::HighlightedText) : ErrorColour(palette);
  const QColor ink = selected ? palette.color(QPalette::Active, QPalette::Highlight)
                              : palette.color(QPalette::Active, QPalette::Base);
  QFont small = paneFont;
  small.setBold(true);
  // Qt gives -1 as the pixel size of a font set in points. 12 pixels become 8; 8 would become 5
  // and are held at 6.
  if (paneFont.pixelSize() > 0)
    small.setPixelSize(std::max(6, paneFont.pixelSize() * 2 / 3));
  else
    small.setPointSizeF(std::max(5.0, paneFont.pointSizeF() * 0.6));
  // The inset leaves a gap between the boxes of neighbouring NULs.
  const QRectF inside = cell.adjusted(1, 2, -1, -1);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(box);
  painter.drawRoundedRect(inside, 2, 2);
  painter.setFont(small);
  painter.setPen(ink);
  painter.drawText(inside, Qt::AlignCenter, QStringLiteral("NUL"));
  painter.restore();
}
