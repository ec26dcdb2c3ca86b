// How long filling the routing pane with a routing of a million lines takes, with the panes'
// colours and without them: vostrel-pane-bench [ROUNDS]. Run by hand (offscreen by default).
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/UIncludeTree.h"
#include "core/route/URouteCfg.h"
#include "core/text/UCustomString.h"
#include "gui/UHighlight.h"
#include "gui/UQtText.h"

namespace {

// A pane as the main window has it, filled and painted, in milliseconds.
double FillMs(const std::string& routing, bool coloured) {
  QPlainTextEdit pane;
  pane.setReadOnly(true);
  pane.setLineWrapMode(QPlainTextEdit::NoWrap);
  pane.resize(700, 300);
  if (coloured) new TPaneHighlighter(pane, TPaneHighlighter::TKind::Routing);
  pane.show();
  QApplication::processEvents();
  const auto start = std::chrono::steady_clock::now();
  SetPaneBytes(pane, routing, EncodingOf(routing));
  pane.repaint();  // the lines in view are coloured as they are painted
  QApplication::processEvents();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vostrel-pane-bench";
  std::filesystem::create_directories(dir);
  const std::string folder = dir.string() + "/";
  const std::string top = WriteIncludeTree(folder, ShapeForRoutingLines(1'000'000));
  const std::string routing = BuildRouting(top, "top.cfg", folder);
  std::filesystem::remove_all(dir);
  std::printf("routing: %d lines, %.1f MB\n", LineCount(routing), routing.size() / 1e6);

  std::vector<double> plain, coloured;
  for (int i = 0; i < rounds; ++i) {  // interleaved, so that drifts of the machine hit both
    plain.push_back(FillMs(routing, false));
    coloured.push_back(FillMs(routing, true));
    std::printf("round %d: without colours %.0f ms, with colours %.0f ms\n", i + 1, plain.back(),
                coloured.back());
  }
  const double a = Median(plain), b = Median(coloured);
  std::printf("median: without %.0f ms, with %.0f ms: %+.1f %%\n", a, b, (b / a - 1) * 100);
  return 0;
}
