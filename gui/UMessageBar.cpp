// The message bar: its text, its buttons and its colours in the current scheme.
#include "gui/UMessageBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "gui/UColours.h"

TMessageBar::TMessageBar(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 2, 2, 2);
  LbText = new QLabel(this);
  LbText->setObjectName("LbBarText");
  LbText->setWordWrap(true);
  LbText->setTextFormat(Qt::PlainText);
  LbText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(LbText, 1);
  Buttons = new QHBoxLayout;
  row->addLayout(Buttons);
  BtClose = new QToolButton(this);
  BtClose->setObjectName("BtBarClose");
  BtClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  BtClose->setAutoRaise(true);
  BtClose->setFocusPolicy(Qt::NoFocus);
  BtClose->setAccessibleName(QCoreApplication::translate("QDockWidget", "Close"));
  row->addWidget(BtClose);
  connect(BtClose, &QToolButton::clicked, this, &TMessageBar::Dismiss);
  Colour();
  hide();
}

void TMessageBar::Show(const QString& text, TKind kind, std::vector<TAction> actions) {
  while (QLayoutItem* item = Buttons->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  Kind = kind;
  LbText->setText(text);
  for (TAction& action : actions) {
    auto* button = new QPushButton(action.Text, this);
    button->setObjectName(action.Name);
    // Clicked or reached by Tab, never by a key typed into the pane.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, run = std::move(action.Do)] {
      hide();
      if (run) run();
    });
    Buttons->addWidget(button);
    button->show();  // the bar may be in sight already
  }
  Colour();
  show();
}

void TMessageBar::Dismiss() { hide(); }

QString TMessageBar::Text() const {
  return isVisible() || !isHidden() ? LbText->text() : QString();
}

void TMessageBar::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && !property("colouring").toBool()) Colour();
}

// A tint of the highlight colour (or of red for a warning) over the window colour, with the
// window's text on it, readable in a light and a dark scheme.
void TMessageBar::Colour() {
  setProperty("colouring", true);
  QPalette palette = QApplication::palette(this);
  const QColor window = palette.color(QPalette::Window);
  const QColor tint =
      Kind == TKind::Warning ? QColor(220, 60, 40) : palette.color(QPalette::Highlight);
  palette.setColor(QPalette::Window, MixColours(window, tint, 0.22));
  setPalette(palette);
  setProperty("colouring", false);
}
