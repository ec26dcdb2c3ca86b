// TRoutePane: the routing pane MeRoute, what it shows and keeps beside its text, and the
// Route commands and Check Syntax that fill it on threads of their own, with the busy sign,
// Escape, and the way from a line of the pane to where it came from.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/UPaneWork.h"

class QLabel;
class QMainWindow;
class TMessageBar;
class TRouteView;
class QShortcut;
class QTimer;
class QWidget;
class TDocument;

class TRoutePane : public QObject {
  Q_OBJECT
 public:
  // The commands that fill the routing pane. Each runs on a thread of its own, in the order
  // given: one given while another runs waits for it, so that a filter works on the routing
  // made before it. Escape cancels the one running and those waiting; the pane stays as it was.
  enum class TPaneCommand { Route, DeleteComments, DeleteDoubles, Effective, CheckSyntax };

  // The pane MeRoute of the window, over the panes' area panes, for the document's text.
  TRoutePane(QMainWindow& window, QWidget& panes, TRouteView& meRoute, TDocument& document);

  // The pane's text as the core sees it (bytes, CR LF) and its number of lines.
  const std::string& RoutingText() const { return Content->Bytes; }
  int Lines() const { return Content->Lines; }
  // True while the pane shows the grey-text colour (its text is out of date).
  bool RouteGrey() const { return Grey; }
  void SetRouteGrey(bool grey);
  // True while a command runs or waits for the one before it.
  bool IsWorking() const;

  void QueuePaneCommand(TPaneCommand command);
  void CancelPaneWork();
  // Cancels the work and waits for its threads (they read the settings and the files).
  void EndPaneWork();
  // The pane empty, with no work.
  void ClearAll();
  // Another file became the document: its routing is gone with the one before, unless the
  // file was opened from a line of this routing.
  void DocumentLoaded();
  // Where the pane says that its routing was cut at a size limit. Set once, at the start.
  void SetMessageBar(TMessageBar& bar) { Bar = &bar; }
  bool IsCut() const { return Content->Cut; }
  // Keeps the busy sign at its place when the window changes its size.
  void PlaceBusySign();

 signals:
  // A command's result is in the pane.
  void Filled();
  // Check Syntax's result: the lines (1-based) of the document that it complains of.
  void SyntaxMarks(const std::vector<int>& lines);

 private:
  // The two that work on the routing pane's text rather than the editor's.
  static bool IsFilter(TPaneCommand command);
  // What the routing pane shows from now on.
  void ShowInRoutePane(TPaneContent content);
  void AnnounceCut(TPaneCommand command);
  void StartNextPaneCommand();
  // The job of a command, with what it works on taken now: the editor's text or the pane's.
  std::function<TPaneContent(const std::atomic<bool>&)> PaneJob(TPaneCommand command) const;
  void ShowPaneResult(TPaneCommand command, std::optional<TPaneContent> content,
                      uint64_t editsAtStart);
  // The busy sign over the routing pane and the busy cursor, from half a second on.
  void ShowBusy(bool busy);
  // From a line of the routing pane (0-based) to the file and line it came from, opened
  // through the unsaved-changes prompt; the document itself only moves its caret.
  struct TSourcePlace {
    std::string File;
    int Line = 1;
  };
  std::optional<TSourcePlace> SourceOf(int paneLine) const;
  void GoToSource(int paneLine);

  QWidget& Panes;
  TRouteView& MeRoute;
  TDocument& Document;
  // What the pane shows: the view paints from it, and the filters work on it. A filter's job
  // shares it, so that a routing of many megabytes is not copied for it.
  std::shared_ptr<const TPaneContent> Content = std::make_shared<const TPaneContent>();
  bool Grey = true;
  TMessageBar* Bar = nullptr;
  bool OpeningSource = false;
  // The work: the one running, those waiting, the busy sign and its key.
  TPaneWork* Work = nullptr;
  std::deque<TPaneCommand> Waiting;
  QTimer* BusyDelay = nullptr;
  QLabel* LbBusy = nullptr;
  QShortcut* CancelKey = nullptr;
  bool BusyShown = false;
};
