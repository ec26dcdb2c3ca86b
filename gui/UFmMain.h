// TFmMain: the main window with the routing pane above the editor pane, the menu, the
// document state and the document, route, flags and run commands.
#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/route/URouteCfg.h"
#include "core/text/UTxtFile.h"
#include "gui/UQtText.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QShortcut;
class QTimer;
class TPaneWork;
struct TPaneContent;
class QWidget;
class TPaneHighlighter;

class TFmMain : public QMainWindow {
  Q_OBJECT
 public:
  // Creates the window hidden (FormCreate); loads startFile into the editor when not empty.
  explicit TFmMain(const std::string& startFile = {});

  // What the window shows of its document: the file the editor text belongs to ("?" for
  // none), unsaved changes, and whether a close has been allowed.
  const std::string& DocumentName() const { return FileName; }
  bool IsModified() const { return Modified; }
  bool IsClosing() const { return Closing; }
  // Editor and routing text as the core sees them (bytes, CR LF).
  std::string EditorText() const;
  const std::string& RoutingText() const;
  TTextEncoding DocumentEncoding() const { return Encoding; }

  // Height of the routing pane (PnTop); the window's height with its frame.
  int RouteHeight() const;
  int OverallHeight() const;
  // FitRoutePane's pixels per routing line, and around the lines (frame, margins, scroll bar).
  int RouteLineStep() const;
  int RouteChrome() const;
  // True while the routing pane shows the grey-text colour (its text is out of date).
  bool RouteGrey() const;
  // True while a Route command runs or waits for the one before it.
  bool IsWorking() const;

 private slots:
  // File menu.
  void MMNewClick();
  void MMOpenClick();
  void MMSaveClick();
  void MMSaveAsClick();
  void Saveroutingas1Click();
  void MMRecentClearClick();
  void MMPrefClick();
  void MMAboutClick();
  void MMQuitClick();
  // Route menu.
  void MMRouteClick();
  void MMDelCommentsClick();
  void MMDelDoubClick();
  void MMDelBothClick();
  // Tools menu.
  void MMDmFlagsClick();
  void MMDmFlags2Click();
  void MMDmFlags3Click();
  void MMChSyntaxClick();
  void MMRunClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The window: panes and menus, made once by the constructor.
  void CreatePanes();
  void CreateMenus();
  void CreatePaneWork();
  void CreateRecentMenu(QMenu& fileMenu);

  // Window operations.
  void InitWindow();
  void LoadFile(const std::string& path);
  void ClearAll();
  void FocusEditor();
  void MarkModified();
  void ClearModified();
  void FitRoutePane();
  void ShowAbout();
  void MeEditChange();
  void FormResize();
  void SetOverallSize(int width, int height);
  void PlaceAtStart();
  void SetRouteHeight(int height);
  // What the routing pane shows from now on: a text and where each of its lines came from.
  // In a routing a header line opens the file it names; in other texts no line does.
  enum class TPaneHeaders { Open, None };
  void ShowInRoutePane(TPaneContent content, TPaneHeaders headers);
  void SetRouteGrey(bool grey);
  // The caption: the document's name with "*" for unsaved changes, then the program's name.
  void UpdateCaption();

  // Document commands and their gate. The saves answer true when the document was written.
  bool AskSave();
  void NewFile();
  void OpenFile();
  bool SaveFile();
  bool SaveFileAs();
  // The questions before a save: may a file changed by another program be overwritten, and
  // the bytes to write (nothing when the user declined the encoding they need).
  bool MayOverwrite();
  std::optional<std::string> BytesToSave(TTextEncoding& encoding);
  std::string ChangedOnDiskQuestion(std::string_view question) const;
  // On activation: offers to load the file again when another program changed it.
  void CheckDiskFile();
  void FormCloseQuery(bool& canClose);
  // Asks the window to close, once; the close runs FormCloseQuery.
  void RequestClose();
  // Opens a file named without the open dialog (dropped, or picked from the recent files),
  // through the unsaved-changes prompt.
  // True when the file is the document afterwards.
  bool OpenPath(const std::string& path);
  void RememberCfgFolder(const std::string& folder);
  // Drags of a configuration file onto the window; true when the event was one of them.
  bool FileDrag(QEvent* event);
  void ExportRouting();

  // The recent files: kept in their own file beside vsl.ini, shown in File, Recent files.
  void RememberRecent(const std::string& path);
  void ForgetRecent(const std::string& path);
  void SetRecentFiles(std::vector<std::string> files);
  void FillRecentMenu();

  // Settings, routing, flags and launch.
  void FormActivate();
  void EditPreferences();
  // The commands that fill the routing pane. Each runs on a thread of its own, in the order
  // given: one given while another runs waits for it, so that a filter works on the routing
  // made before it. Escape cancels the one running and those waiting; the pane stays as it was.
  enum class TPaneCommand { Route, DeleteComments, DeleteDoubles, Effective, CheckSyntax };
  // The two that work on the routing pane's text rather than the editor's.
  static bool IsFilter(TPaneCommand command);
  void QueuePaneCommand(TPaneCommand command);
  void StartNextPaneCommand();
  void CancelPaneWork();
  // The job of a command, with what it works on taken now: the editor's text or the pane's.
  std::function<TPaneContent(const std::atomic<bool>&)> PaneJob(TPaneCommand command) const;
  void ShowPaneResult(TPaneCommand command, std::optional<TPaneContent> content,
                      uint64_t editsAtStart);
  // The busy sign over the routing pane and the busy cursor, from half a second on.
  void ShowBusy(bool busy);
  void PlaceBusySign();
  // From a line of the routing pane (0-based) to the file and line it came from, opened
  // through the unsaved-changes prompt; the document itself only moves its caret.
  struct TSourcePlace {
    std::string File;
    int Line = 1;
  };
  std::optional<TSourcePlace> SourceOf(int paneLine) const;
  void GoToSource(int paneLine);
  void ShowEditorLine(int line);
  void EditDmFlags(uint8_t kind);
  void SaveAndRun();

  QWidget* PnLeft = nullptr;
  QWidget* PnTop = nullptr;
  QWidget* Splitter = nullptr;
  QWidget* PnBottom = nullptr;
  QPlainTextEdit* MeRoute = nullptr;
  QPlainTextEdit* MeEdit = nullptr;
  TPaneHighlighter* EditColours = nullptr;
  TPaneHighlighter* RouteColours = nullptr;
  QMenu* MMRecent = nullptr;
  std::vector<std::string> RecentFiles;
  // The routing pane's text as bytes, its number of lines, and where each line came from,
  // kept with the pane's text: the filters work on them without reading the pane back.
  // A filter's job shares them, so that a routing of many megabytes is not copied for it.
  std::shared_ptr<const std::string> RouteBytes = std::make_shared<const std::string>();
  int RouteLines = 1;
  bool FillingRoute = false;
  std::shared_ptr<const TRouteOrigins> RouteSource = std::make_shared<const TRouteOrigins>();
  TPaneHeaders RouteHeaders = TPaneHeaders::None;
  // The Route commands' work: the one running, those waiting, the busy sign and its key.
  TPaneWork* Work = nullptr;
  std::deque<TPaneCommand> Waiting;
  QTimer* BusyDelay = nullptr;
  QLabel* LbBusy = nullptr;
  QShortcut* CancelKey = nullptr;
  bool BusyShown = false;
  // Counts the changes of the editor's text, so that a routing of a text changed since it
  // started shows as out of date.
  uint64_t Edits = 0;
  // Shortcuts of the hidden menu items: they do nothing and type nothing.
  std::vector<QKeySequence> HiddenKeys;
  // Shortcuts of the shown menu items, which the panes leave to the menu.
  std::vector<QKeySequence> MenuKeys;

  // The document: the file the editor text belongs to ("?" for none) and unsaved changes.
  std::string FileName = "?";
  bool Modified = false;
  // True once a close request has been allowed; no command opens a window after that.
  bool Closing = false;

  TTextEncoding Encoding = TTextEncoding::Utf8;       // of the editor text
  TTextEncoding RouteEncoding = TTextEncoding::Utf8;  // of the routing pane's text
  std::string SaveDialogDir;                          // where Save as starts: AppDir
  TFileVersion OnDisk;                                // the file as last loaded or saved
  bool CheckingDisk = false;
  bool Grey = true;
  bool Shown = false;
  bool Activated = false;
  bool Clearing = false;  // ClearAll empties the panes without a change event
};

extern TFmMain* FmMain;
