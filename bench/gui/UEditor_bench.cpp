// The editor's own figures, measured inside the program as vostrel-bench-minimal measures a bare
// QPlainTextEdit: the first painted window, a Route command from the key to the painted pane,
// and opening and saving a configuration. It builds the windows as the editor's main does, over
// a scripted seam and settings in a folder of its own.
//
// Usage: vostrel-bench-editor start DIR
//        vostrel-bench-editor open-start DIR FILE
//        vostrel-bench-editor both|route|comments|doubles DIR FILE.cfg [OUT]
//        vostrel-bench-editor open-save DIR FILE OUT
// DIR holds vsl.ini (written here) and is the DOOM directory. A timed command prints its ms,
// the longest time the event loop went without turning, and the longest but that one (the
// one that is Qt's own filling of the pane), in ms, then the processor time the program used
// meanwhile, all its threads', in ms. A Route command writes the routing pane's
// final text to OUT, for the minimal program to fill the same text. open-start prints the ms
// from making the windows with FILE as the start file to the first painted window.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <optional>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench/gui/UPaintWatch.h"
#include "core/settings/UIni.h"
#include "gui/UGuiUser.h"
#include "gui/UQtUser.h"
#include "gui/UWindows.h"

namespace {

// Answers file dialogs from a list and every question with its default; shows nothing.
class TBenchUser : public TGuiUser {
 public:
  void ShowMessage(std::string_view text) override {
    std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
  }
  TModalResult MessageDlg(std::string_view text, TMsgDlgType, unsigned buttons) override {
    ShowMessage(text);
    return DefaultAnswer(buttons);
  }
  std::optional<std::string> PromptForFileName(const TFileDialogRequest&) override {
    if (Files.empty()) return std::nullopt;
    std::string file = Files.front();
    Files.pop_front();
    return file;
  }
  int ExecModal(QDialog&) override { return 0; }

  std::deque<std::string> Files;
};

// The two longest gaps between two turns of the event loop while it runs.
class TGapWatch {
 public:
  TGapWatch() {
    QObject::connect(&Ticker, &QTimer::timeout, [this] {
      const qint64 gap = Since.restart();
      if (gap > Longest) {
        Second = Longest;
        Longest = gap;
      } else {
        Second = std::max(Second, gap);
      }
    });
    Ticker.start(5);
    Reset();
  }
  // Counts from now on only.
  void Reset() {
    Longest = 0;
    Second = 0;
    Since.start();
  }
  qint64 Longest = 0;
  qint64 Second = 0;

 private:
  QTimer Ticker;
  QElapsedTimer Since;
};

// Processor time of the whole process, all its threads', in ms.
double ProcessorMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void Trigger(TFmMain& main, const char* name) { main.findChild<QAction*>(name)->trigger(); }

// Triggers a Route command and runs the event loop until its work is done and the routing
// pane has been painted with its text. The paint is watched for from before the key: on a
// small tree the work ends, and the pane is painted, within the first turn of the loop.
void Route(TFmMain& main, const char* name, TPaintWatch& watch) {
  watch.Expect([&main] { return !main.IsWorking(); });
  Trigger(main, name);
  if (!watch.AwaitPaint(120000)) std::fprintf(stderr, "the routing pane was not painted\n");
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1 << 20);  // the heap's rule of the editor's main
#endif
  QApplication app(argc, argv);
  InitApplication();
  TBenchUser user;
  SetGui(&user);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 2) return 2;
  const std::string mode = args[0].toStdString();
  std::string dir = args[1].toStdString();
  if (dir.back() != '/') dir += '/';
  std::ofstream(dir + "zserv") << "#!/bin/sh\n";
  std::ofstream(dir + "vsl.ini") << "doomdir \"" << dir << "\"\r\nservexe \"zserv\"\r\n";
  GlobalIni.SetFolder(dir);

  const std::string startFile =
      (mode != "start" && mode != "open-save" && args.size() > 2) ? args[2].toStdString() : "";
  QElapsedTimer made;
  made.start();
  TProgramWindows windows(startFile);
  TFmMain& fmMain = windows.Main;
  auto* editor = fmMain.findChild<QPlainTextEdit*>("MeEdit");
  auto* routing = fmMain.findChild<QAbstractScrollArea*>("MeRoute");
  TPaintWatch editorPaint(editor->viewport());
  TPaintWatch routingPaint(routing->viewport());
  editorPaint.Expect();
  fmMain.show();
  editorPaint.AwaitPaint();
  if (mode == "start") return 0;
  if (mode == "open-start") {
    // The event loop does not turn while the windows are made: all of it is a stand-still.
    const double ms = static_cast<double>(made.nsecsElapsed()) / 1e6;
    std::printf("%.1f %.0f 0\n", ms, ms);
    SetGui(nullptr);
    return 0;
  }

  QElapsedTimer timer;
  double processor = 0;
  TGapWatch gaps;
  if (mode == "open-save" && args.size() == 4) {
    user.Files = {args[2].toStdString(), args[3].toStdString()};
    timer.start();
    processor = ProcessorMs();
    editorPaint.Expect();
    Trigger(fmMain, "MMOpen");
    editorPaint.AwaitPaint();
    Trigger(fmMain, "MMSaveAs");
  } else if (mode == "both") {
    timer.start();
    processor = ProcessorMs();
    Route(fmMain, "MMDelBoth", routingPaint);
  } else if (mode == "route") {
    timer.start();
    processor = ProcessorMs();
    Route(fmMain, "MMRoute", routingPaint);
  } else if (mode == "comments" || mode == "doubles") {
    Route(fmMain, "MMRoute", routingPaint);
    gaps.Reset();
    timer.start();
    processor = ProcessorMs();
    Route(fmMain, mode == "comments" ? "MMDelComments" : "MMDelDoub", routingPaint);
  } else {
    return 2;
  }
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  processor = ProcessorMs() - processor;
  if (mode != "open-save" && args.size() > 3) {
    std::ofstream out(args[3].toStdString(), std::ios::binary);
    out << fmMain.RoutingText();
  }
  std::printf("%.1f %lld %lld %.1f\n", ms, static_cast<long long>(gaps.Longest),
              static_cast<long long>(gaps.Second), processor);
  SetGui(nullptr);
  return 0;
}
