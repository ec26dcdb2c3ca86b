// Colours that stay readable in any colour scheme: contrast, the dimmed text of a pane, and
// check boxes in lists drawn from the palette.
#pragma once

#include <QColor>

class QAbstractItemView;
class QPalette;

// A colour's relative luminance, 0 (black) to 1 (white), as readability guidelines measure it.
double RelativeLuminance(const QColor& colour);
// The contrast ratio of two colours by their relative luminance: 1 (none) to 21.
double ContrastRatio(const QColor& a, const QColor& b);
// The colour that lies the share (0 to 1) of the way from one colour to the other.
QColor MixColours(const QColor& from, const QColor& to, double share);

// The colour between background and ink closest to the background that still has at least
// the contrast asked for (the ink itself when even it has less).
QColor ColourToward(const QColor& background, const QColor& ink, double contrast);

// Text that looks dimmed and can still be read on the palette's base colour (4.5:1): the
// palette's own disabled text colour when it is readable, else the readable shade of its text.
QColor DimmedText(const QPalette& palette);

// Draws the view's check boxes in the palette's base and text colours, so that an unticked
// box shows in a dark scheme too (some styles draw its frame from the window colour).
void UseReadableCheckBoxes(QAbstractItemView& view);
