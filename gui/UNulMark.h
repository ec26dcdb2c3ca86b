// The mark a NUL character is shown with in both panes: a small box reading "NUL", as wide as
// a few characters of the pane's font, so that the operator sees the byte and can delete it.
#pragma once

#include <QFont>
#include <QPalette>
#include <QRectF>

class QPainter;

// Characters of the pane's fixed-pitch font that a NUL takes on screen.
inline constexpr int NulColumns = 3;

// The width a NUL takes in a pane of this font.
qreal NulMarkWidth(const QFont& paneFont);
// Paints the mark over the cell a NUL takes; a selected NUL shows in the selection's colours.
void PaintNulMark(QPainter& painter, const QRectF& cell, const QFont& paneFont,
                  const QPalette& palette, bool selected);
