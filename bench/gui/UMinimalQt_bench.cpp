// The least a Qt 6 Widgets program does for what the editor's figures measure: a window with a
// QPlainTextEdit that is shown, filled with a text, or loaded from and saved to a file. The
// editor's own figures (vostrel-bench-editor) are held against these.
//
// Usage: vostrel-bench-minimal start            exits at the first painted window
//        vostrel-bench-minimal fill FILE [BEFORE]   prints the ms from setPlainText to the
//                                           paint; with BEFORE the pane holds that text first
//        vostrel-bench-minimal open-save FILE OUT   prints the ms to load, show and save
//        vostrel-bench-minimal open-start FILE  prints the ms from filling the pane before it
//                                               is first shown to its first paint
//        vostrel-bench-minimal keys [FILE] [KEY=FILE...]  shows the pane (holding FILE) and
//                                           stays; each KEY (as Ctrl+B) fills it with its
//                                           FILE's text, read beforehand: for measuring from
//                                           outside (vostrel-xprobe)
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStringDecoder>
#include <cstdio>

#include "bench/gui/UPaintWatch.h"

namespace {

// The text of a file as a pane holds it: UTF-8, one LF a line break.
QString ReadText(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  bytes.replace("\r\n", "\n");
  return QString::fromUtf8(bytes);
}

bool WriteText(const QString& name, const QString& text) {
  QByteArray bytes = text.toUtf8();
  bytes.replace("\n", "\r\n");
  QFile file(name);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return 2;
  QPlainTextEdit pane;
  pane.setLineWrapMode(QPlainTextEdit::NoWrap);
  // As the editor's panes have them: scroll bars that appear only once the text is in would
  // narrow the pane and lay out every line again, work the editor never does.
  pane.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pane.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pane.resize(700, 500);
  if (args[0] == "keys") {
    // As the routing pane: read-only, so no text cursor blinks in it.
    pane.setReadOnly(true);
    for (const QString& arg : args.mid(1)) {
      const qsizetype equals = arg.indexOf('=');
      if (equals < 0) {
        pane.setPlainText(ReadText(arg));
        continue;
      }
      auto* key = new QShortcut(QKeySequence(arg.left(equals)), &pane);
      QObject::connect(key, &QShortcut::activated,
                       [&pane, text = ReadText(arg.mid(equals + 1))] { pane.setPlainText(text); });
    }
    pane.show();
    return app.exec();
  }
  TPaintWatch watch(pane.viewport());
  if (args[0] == "open-start" && args.size() == 2) {
    QElapsedTimer timer;
    timer.start();
    pane.setPlainText(ReadText(args[1]));
    watch.Expect();
    pane.show();
    watch.AwaitPaint();
    std::printf("%.1f\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
    return 0;
  }
  watch.Expect();
  pane.show();
  watch.AwaitPaint();
  if (args[0] == "start") return 0;

  QElapsedTimer timer;
  if (args[0] == "fill" && (args.size() == 2 || args.size() == 3)) {
    if (args.size() == 3) {  // what a filter of the editor replaces
      watch.Expect();
      pane.setPlainText(ReadText(args[2]));
      watch.AwaitPaint();
    }
    const QString text = ReadText(args[1]);
    watch.Expect();
    timer.start();
    pane.setPlainText(text);
    watch.AwaitPaint();
  } else if (args[0] == "open-save" && args.size() == 3) {
    watch.Expect();
    timer.start();
    pane.setPlainText(ReadText(args[1]));
    watch.AwaitPaint();
    if (!WriteText(args[2], pane.toPlainText())) return 1;
  } else {
    return 2;
  }
  std::printf("%.1f\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
  return 0;
}
