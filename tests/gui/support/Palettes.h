// The two colour schemes the windows are checked in, and how far a check list's boxes stand
// out from the list.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QListWidget>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <cmath>

#include "gui/UColours.h"

// The style's own light scheme, and a dark one as desktop themes make them.
inline QPalette LightPalette() { return QApplication::style()->standardPalette(); }
inline QPalette DarkPalette() {
  QPalette dark;
  const QColor window(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a), text(0xee, 0xee, 0xee);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    dark.setColor(group, QPalette::Window, window);
    dark.setColor(group, QPalette::WindowText, text);
    dark.setColor(group, QPalette::Base, base);
    dark.setColor(group, QPalette::AlternateBase, window);
    dark.setColor(group, QPalette::Text, text);
    dark.setColor(group, QPalette::Button, window);
    dark.setColor(group, QPalette::ButtonText, text);
    dark.setColor(group, QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  dark.setColor(QPalette::Disabled, QPalette::Window, window);
  dark.setColor(QPalette::Disabled, QPalette::Base, base);
  dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6e, 0x6e, 0x6e));
  dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6e, 0x6e, 0x6e));
  return dark;
}

// The application palette for a test's lifetime.
class TScopedPalette {
 public:
  explicit TScopedPalette(const QPalette& palette) : Saved(QApplication::palette()) {
    QApplication::setPalette(palette);
  }
  ~TScopedPalette() { QApplication::setPalette(Saved); }
  TScopedPalette(const TScopedPalette&) = delete;
  TScopedPalette& operator=(const TScopedPalette&) = delete;

 private:
  QPalette Saved;
};

// Where the style puts a row's check box.
inline QRect CheckBoxRect(QListWidget& list, int row) {
  QStyleOptionViewItem option;
  option.initFrom(list.viewport());
  option.rect = list.visualItemRect(list.item(row));
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = list.item(row)->text();
  return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
}

// How far the drawn check box of a row stands out from the list's base colour: the highest
// contrast of any of its pixels.
inline double CheckBoxContrast(QListWidget& list, int row) {
  QCoreApplication::processEvents();  // a list lays out its items after a change
  const QImage shot = list.viewport()->grab().toImage();
  const QColor base = list.palette().color(QPalette::Base);
  const QRect box = CheckBoxRect(list, row).intersected(shot.rect());
  double best = 1.0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      best = std::max(best, ContrastRatio(shot.pixelColor(x, y), base));
  return best;
}
