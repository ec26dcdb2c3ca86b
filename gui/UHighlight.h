// Colours of the two panes: comments dimmed, the routing's error lines in an error red. Only
// the lines in view are coloured, just before they are painted, so that filling a pane with a
// routing of a million lines costs no more than without colours.
#pragma once

#include <QColor>
#include <QPalette>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include "gui/UColours.h"  // ContrastRatio, with which these colours are chosen

class QPlainTextEdit;

// The colour of comments: the text colour moved towards the background, still well readable.
QColor DimmedColour(const QPalette& palette);
// A clear red that keeps contrast on the palette's base colour, light or dark.
QColor ErrorColour(const QPalette& palette);

class TPaneHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  enum class TKind { Editor, Routing };
  // Colours the pane's document from now on; the pane must be empty (it is at creation).
  TPaneHighlighter(QPlainTextEdit& pane, TKind kind);

  // While off, the pane shows its text in the pane's own colour only (an out-of-date routing).
  void SetColoured(bool coloured);
  bool IsColoured() const { return Coloured; }
  // Colours the lines now in view that are not coloured as their text asks.
  void ColourLinesInView();
  // True while a line is being coloured: the document reports that as a change of its text.
  bool IsColouring() const { return Colouring; }

 protected:
  void highlightBlock(const QString& text) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The format a line should have; nullptr for none.
  const QTextCharFormat* FormatFor(const QString& text) const;
  // The format of a NUL in a line of that format: as wide as its mark.
  QTextCharFormat NulFormat(const QTextCharFormat* line) const;
  bool ShowsFormat(const QTextBlock& block, const QString& text) const;

  QPlainTextEdit& Pane;
  TKind Kind;
  bool Coloured = true;
  bool Colouring = false;
  QTextCharFormat Comment;
  QTextCharFormat Error;
  qreal NulSpacing = 0;  // what a NUL's own width lacks of its mark's
};
