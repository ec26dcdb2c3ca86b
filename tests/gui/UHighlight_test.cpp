// The panes' colours: readable on light and dark palettes, and kept apart from each other.
#include "gui/UHighlight.h"

#include <gtest/gtest.h>

#include <QPalette>

namespace {

QPalette PaletteOf(const QColor& text, const QColor& base) {
  QPalette palette;
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Base, base);
  return palette;
}

TEST(UHighlight, ColoursKeepContrastOnLightAndDarkPalettes) {
  struct TCase {
    const char* Name;
    QColor Text, Base;
  } cases[] = {
      {"white", Qt::black, Qt::white},
      {"Fusion light", QColor(0, 0, 0), QColor(255, 255, 255)},
      {"cream", QColor(30, 30, 30), QColor(255, 250, 230)},
      {"grey", QColor(0, 0, 0), QColor(200, 200, 200)},
      {"Breeze dark", QColor(252, 252, 252), QColor(35, 38, 41)},
      {"black", Qt::white, Qt::black},
      {"navy", QColor(220, 220, 220), QColor(0, 0, 80)},
  };
  // Each palette runs under its own trace, so a failure names the background that lost its
  // contrast.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QPalette palette = PaletteOf(c.Text, c.Base);
    const QColor error = ErrorColour(palette);
    const QColor dimmed = DimmedColour(palette);
    // 4.5 is the least contrast that WCAG AA asks of normal text.
    EXPECT_GE(ContrastRatio(error, c.Base), 4.5);
    EXPECT_GE(ContrastRatio(dimmed, c.Base), 4.5);
    EXPECT_EQ(error.hslHue(), 0);  // red
    // Hue 0 alone would also let a greyish pink through. At that hue green and blue are about
    // equal, so this check bounds blue as well.
    EXPECT_GT(error.red(), 2 * error.green());
    EXPECT_NE(dimmed, c.Text);  // visibly dimmer than the text
    // Being different is not enough, since a stronger colour differs too. Dimmed text must lie
    // between 4.5 and the contrast of the text itself.
    EXPECT_LT(ContrastRatio(dimmed, c.Base), ContrastRatio(c.Text, c.Base));
  }
  // The two ends of the scale: (1 + 0.05) / (0 + 0.05) is 21, and a colour against itself gives 1.
  EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::white), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(Qt::red, Qt::red), 1.0);
}

}  // namespace
