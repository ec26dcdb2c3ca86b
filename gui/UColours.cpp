// Contrast of colours and the readable shades and check boxes built on it.
#include "gui/UColours.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

namespace {

constexpr double ReadableText = 4.5;   // the least contrast for text
constexpr double ReadableFrame = 3.0;  // the least contrast for a control's outline

// Undoes the sRGB transfer curve for a channel from 0 to 1, so that the weights in
// RelativeLuminance apply to light and not to stored values: 0.5 gives about 0.214.
double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The style draws the item as usual; the box over its indicator is then drawn anew in the
// palette's colours: base inside, an outline of readable contrast, the tick in the text colour.
class TCheckDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    // The option passed in is const and not yet filled for this index; initStyleOption puts the
    // check state and features into the copy.
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    if (!(item.features & QStyleOptionViewItem::HasCheckIndicator)) return;
    const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    const QRect area =
        style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, item.widget);
    // One pixel less and the half-pixel offsets centre the 1-wide outline on whole pixels: a
    // 16-pixel area gives side 15 and a box 14 wide, whose outline covers 15 pixels.
    const int side = std::min(area.width(), area.height()) - 1;
    // An empty or tiny indicator area keeps what the style drew.
    if (side < 4) return;
    const QRectF box(area.x() + (area.width() - side) / 2 + 0.5,
                     area.y() + (area.height() - side) / 2 + 0.5, side - 1, side - 1);
    const QColor base = item.palette.color(QPalette::Base);
    const QColor text = item.palette.color(QPalette::Text);

    // The view paints its other items with the same painter, so the pen, brush and hint must be
    // put back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ColourToward(base, text, ReadableFrame), 1));
    painter->setBrush(base);
    painter->drawRect(box);
    if (item.checkState == Qt::Checked) {
      QPainterPath tick;
      tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
      tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.74);
      tick.lineTo(box.left() + box.width() * 0.80, box.top() + box.height() * 0.26);
      painter->setPen(
          QPen(text, std::max(1.5, side / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter->setBrush(Qt::NoBrush);
      painter->drawPath(tick);
    } else if (item.checkState == Qt::PartiallyChecked) {
      painter->fillRect(box.adjusted(side / 4.0, side / 4.0, -side / 4.0, -side / 4.0), text);
    }
    painter->restore();
  }
};

}  // namespace

double RelativeLuminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  // The weights add up to 1, so white gives 1.
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  // The lighter colour goes on top, so the order of arguments does not matter; 0.05 keeps the
  // divisor above zero, and black with white gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Alpha is dropped. Channels are rounded to whole steps: halfway from 0 to 255 gives 128.
QColor MixColours(const QColor& from, const QColor& to, double share) {
  const QColor a = from.toRgb();
  const QColor b = to.toRgb();
  auto channel = [share](int x, int y) {
    return static_cast<int>(std::lround(x + (y - x) * share));
  };
  return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                channel(a.blue(), b.blue()));
}

QColor ColourToward(const QColor& background, const QColor& ink, double contrast) {
  if (ContrastRatio(background, ink) <= contrast) return ink.toRgb();
  // Halving the distance; the share kept in high always gives enough contrast, as the ink does.
  double low = 0.0;
  double high = 1.0;
  // Sixteen halvings narrow the share to 1/65536, finer than one step of a channel.
  for (int step = 0; step < 16; ++step) {
    const double middle = (low + high) / 2;
    if (ContrastRatio(background, MixColours(background, ink, middle)) >= contrast)
      high = middle;
    else
      low = middle;
  }
  return MixColours(background, ink, high);
}

QColor DimmedText(const QPalette& palette) {
  const QColor base = palette.color(QPalette::Active, QPalette::Base);
  const QColor text = palette.color(QPalette::Active, QPalette::Text);
  const QColor disabled = palette.color(QPalette::Disabled, QPalette::Text);
  // The disabled colour must be both readable and weaker than the text, or it would not look
  // dimmed; a mid grey of 128 on white reaches only about 3.9, so a shade of the text is used
  // instead.
  if (disabled != text && ContrastRatio(base, disabled) >= ReadableText &&
      ContrastRatio(base, disabled) < ContrastRatio(base, text))
    return disabled;
  return ColourToward(base, text, ReadableText);
}

void UseReadableCheckBoxes(QAbstractItemView& view) {
  // A view does not own its delegate; the view as parent deletes it.
  view.setItemDelegate(new TCheckDelegate(&view));
}
