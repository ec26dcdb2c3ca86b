// TFmMain: the main window with the routing pane above the editor pane and the menu. It
// composes the document (UDocument), the routing pane and its work (URoutePane) and the menu
// bar (UMainMenu), and holds the window's own part: the panes' sizes, the settings, the flags
// dialogs, the launch and the window's events.
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <string>

#include "gui/UMainMenu.h"
#include "gui/UQtText.h"

class QPlainTextEdit;
class QVBoxLayout;
class TEditorPane;
class TFindBar;
class TMessageBar;
class QWidget;
class TDocument;
class TPaneHighlighter;
class TRoutePane;
class TRouteView;

class TFmMain : public QMainWindow {
  Q_OBJECT
 public:
  // Creates the window hidden (FormCreate); loads startFile into the editor when not empty.
  explicit TFmMain(const std::string& startFile = {});

  // What the window shows of its document: the file the editor text belongs to ("?" for
  // none), unsaved changes, and whether a close has been allowed.
  const std::string& DocumentName() const;
  bool IsModified() const;
  bool IsClosing() const;
  // Editor and routing text as the core sees them (bytes, CR LF).
  std::string EditorText() const;
  const std::string& RoutingText() const;
  TTextEncoding DocumentEncoding() const;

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
  // Edit menu.
  void MMFindClick();
  void MMGoToLineClick();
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
  // The window: panes, document, routing and menus, made once by the constructor.
  void CreatePanes();
  void CreateDocument();
  void CreateRoutePane();
  void CreateMenus();

  // Window operations.
  void InitWindow();
  void ClearAll();
  void NewFile();
  void GoToLine();
  void FitRoutePane();
  void ShowAbout();
  void FormResize();
  void SetOverallSize(int width, int height);
  void PlaceAtStart();
  // The kept (or start) frame again once the window system reports the frame it counts: it does
  // only once the window is shown: at its first exposure, before the first paint, or at the
  // latest at its first activation.
  void FitStartFrame();
  // The window's size, place, maximized state and routing pane's height, for the next start.
  void RememberPlace();
  void SetRouteHeight(int height);
  void UpdateCaption();
  // Asks the window to close, once; the close runs FormCloseQuery.
  void RequestClose();
  // Drags of a configuration file onto the window; true when the event was one of them.
  bool FileDrag(QEvent* event);

  // Settings, flags and launch.
  void FormActivate();
  void EditPreferences();
  void EditDmFlags(uint8_t kind);
  void SaveAndRun();

  QWidget* PnLeft = nullptr;
  QWidget* PnTop = nullptr;
  QWidget* Splitter = nullptr;
  QWidget* PnBottom = nullptr;
  TRouteView* MeRoute = nullptr;
  TMessageBar* RouteBar = nullptr;
  TMessageBar* EditBar = nullptr;
  QVBoxLayout* EditColumn = nullptr;
  QPlainTextEdit* MeEdit = nullptr;
  TEditorPane* EditorPane = nullptr;  // MeEdit, with its line numbers and marks
  TFindBar* FindBar = nullptr;
  TPaneHighlighter* EditColours = nullptr;
  TDocument* Document = nullptr;
  TRoutePane* Routing = nullptr;
  TMainMenu Menu;
  bool Shown = false;
  bool Activated = false;
  QRect PlacedFrame;  // where PlaceAtStart put the window, its frame included
};

extern TFmMain* FmMain;
