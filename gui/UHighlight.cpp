// The panes' colours, applied line by line as the lines come into view.
#include "gui/UHighlight.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "core/route/URouteCfg.h"
#include "core/text/UServerLine.h"
#include "gui/UColours.h"
#include "gui/UNulMark.h"

namespace {

// Readable text keeps at least this contrast with its background.
constexpr double ReadableContrast = 4.5;

}  // namespace

// Halfway to the background where that still reads well, else as far as it does.
QColor DimmedColour(const QPalette& palette) {
  const QColor text = palette.color(QPalette::Active, QPalette::Text);
  const QColor base = palette.color(QPalette::Active, QPalette::Base);
  for (double share = 0.45; share > 0.0; share -= 0.05) {
    const QColor dimmed = MixColours(text, base, share);
    if (ContrastRatio(dimmed, base) >= ReadableContrast) return dimmed;
  }
  return text;
}

// Red darkened on a light background and lightened on a dark one until it reads well.
QColor ErrorColour(const QPalette& palette) {
  const QColor base = palette.color(QPalette::Active, QPalette::Base);
  const bool darkBase = RelativeLuminance(base) < 0.18;
  for (int step = 0; step <= 20; ++step) {
    const int lightness = darkBase ? 128 + step * 6 : 128 - step * 6;
    const QColor red = QColor::fromHsl(0, 255, std::clamp(lightness, 0, 255));
    if (ContrastRatio(red, base) >= ReadableContrast) return red;
  }
  return darkBase ? QColor(255, 180, 180) : QColor(96, 0, 0);
}

TPaneHighlighter::TPaneHighlighter(QPlainTextEdit& pane, TKind kind)
    : QSyntaxHighlighter(pane.document()), Pane(pane), Kind(kind) {
  // The highlighter would colour every changed line at once, in view or not; lines are
  // coloured here as they are painted instead.
  disconnect(pane.document(), &QTextDocument::contentsChange, this, nullptr);
  pane.viewport()->installEventFilter(this);
}

void TPaneHighlighter::SetColoured(bool coloured) {
  if (coloured == Coloured) return;
  Coloured = coloured;
  Pane.viewport()->update();
}

bool TPaneHighlighter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) ColourLinesInView();
  return QSyntaxHighlighter::eventFilter(watched, event);
}

void TPaneHighlighter::ColourLinesInView() {
  const QPalette palette = Pane.palette();
  Comment.setForeground(DimmedColour(palette));
  Error.setForeground(ErrorColour(palette));
  const QFont font = Pane.font();
  NulSpacing = NulMarkWidth(font) - QFontMetricsF(font).horizontalAdvance(QChar(0));
  const QRect view = Pane.viewport()->rect();
  const QTextBlock last = Pane.cursorForPosition(view.bottomLeft()).block();
  for (QTextBlock block = Pane.cursorForPosition(view.topLeft()).block(); block.isValid();
       block = block.next()) {
    if (!ShowsFormat(block, block.text())) {
      Colouring = true;
      rehighlightBlock(block);
      Colouring = false;
    }
    if (block == last) break;
  }
}

const QTextCharFormat* TPaneHighlighter::FormatFor(const QString& text) const {
  if (!Coloured || text.isEmpty()) return nullptr;
  // Only the ASCII of a line decides its kind, so the pane's text serves as the core's bytes.
  const std::string line = text.toStdString();
  if (Kind == TKind::Routing && IsRoutingErrorLine(line)) return &Error;
  if (IsCommentLine(line)) return &Comment;
  return nullptr;
}

QTextCharFormat TPaneHighlighter::NulFormat(const QTextCharFormat* line) const {
  QTextCharFormat format = line ? *line : QTextCharFormat();
  format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
  format.setFontLetterSpacing(NulSpacing);
  return format;
}

// The line's format over all of it but its NULs, which have theirs; a run of NULs is one range,
// as the highlighter joins neighbours of one format.
bool TPaneHighlighter::ShowsFormat(const QTextBlock& block, const QString& text) const {
  const QTextCharFormat* line = FormatFor(text);
  const QList<QTextLayout::FormatRange> shown = block.layout()->formats();
  qsizetype next = 0;
  for (qsizetype i = 0; i < text.size();) {
    const bool nul = text[i].isNull();
    qsizetype end = i + 1;
    while (end < text.size() && text[end].isNull() == nul) ++end;
    if (nul || line) {
      if (next >= shown.size()) return false;
      const QTextLayout::FormatRange& range = shown[next++];
      const qreal spacing = nul ? NulSpacing : 0;
      if (range.start != i || range.length != end - i ||
          range.format.fontLetterSpacing() != spacing ||
          range.format.foreground() != (line ? line->foreground() : QBrush()))
        return false;
    }
    i = end;
  }
  return next == shown.size();
}

void TPaneHighlighter::highlightBlock(const QString& text) {
  const QTextCharFormat* line = FormatFor(text);
  if (line) setFormat(0, static_cast<int>(text.size()), *line);
  if (!text.contains(QChar(0))) return;
  const QTextCharFormat nul = NulFormat(line);
  for (int i = 0; i < text.size(); ++i)
    if (text[i].isNull()) setFormat(i, 1, nul);
}
