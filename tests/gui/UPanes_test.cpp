// The panes of the main window: a pane whose lines do not wrap is not laid out anew when resized.
#include "gui/UPanes.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWidget>

namespace {

// Qt lays out the whole document again for a new width (its layout reports an update of all of
// it); the pane only fits its scroll bars to the new width.
TEST(UPanes, NoWrapPane_resizeOnlyFitsScrollBars) {
  QWidget window;  // a child pane is resized at once, a window only when the system says so
  window.resize(6000, 300);
  TNoWrapPane pane(&window);
  pane.setLineWrapMode(QPlainTextEdit::NoWrap);
  pane.setPlainText(QString(300, u'x') + QStringLiteral("\nshort"));
  pane.resize(200, 150);
  window.show();
  QCoreApplication::processEvents();
  ASSERT_GT(pane.horizontalScrollBar()->maximum(), 0);
  int relayouts = 0;
  QObject::connect(pane.document()->documentLayout(), &QAbstractTextDocumentLayout::update,
                   [&relayouts] { ++relayouts; });

  pane.resize(5000, 150);
  QCoreApplication::processEvents();
  EXPECT_EQ(pane.horizontalScrollBar()->maximum(), 0);
  pane.resize(150, 150);
  QCoreApplication::processEvents();
  EXPECT_GT(pane.horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(relayouts, 0);

  pane.setLineWrapMode(QPlainTextEdit::WidgetWidth);  // wrapped lines follow the width
  relayouts = 0;
  pane.resize(400, 150);
  QCoreApplication::processEvents();
  EXPECT_GT(relayouts, 0);
}

}  // namespace
