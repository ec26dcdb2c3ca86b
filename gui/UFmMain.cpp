// The main window: its layout and the parts it composes, the panes' sizes, the settings, the
// flags and launch commands, and the events of the window as a whole.
#include "gui/UFmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/route/UValues.h"
#include "core/settings/UIni.h"
#include "core/settings/UState.h"
#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UIgnore.h"
#include "core/text/UUser.h"
#include "gui/UDialogs.h"
#include "gui/UDocument.h"
#include "gui/UEditorPane.h"
#include "gui/UFindBar.h"
#include "gui/UFmConsole.h"
#include "gui/UGuiUser.h"
#include "gui/UHighlight.h"
#include "gui/UMainMenu.h"
#include "gui/UMessageBar.h"
#include "gui/UPanes.h"
#include "gui/URoutePane.h"
#include "gui/URouteView.h"

TFmMain* FmMain = nullptr;

namespace {

constexpr int StartWidth = 700;
constexpr int StartHeight = 500;
constexpr int MinWidth = 400;
constexpr int MinHeight = 250;
// FitRoutePane: pixels per routing line, plus the frame and scroll bar, for the classic 11-pixel
// font; a pane whose font or frame needs more gets more.
constexpr int RouteLineHeight = 14;
constexpr int RouteFrame = 24;
constexpr int RouteReserve = 128;  // what the routing pane leaves of the window's height
// The window's place in the editor's state file.
constexpr std::string_view KeyX = "window.x";
constexpr std::string_view KeyY = "window.y";
constexpr std::string_view KeyWidth = "window.width";
constexpr std::string_view KeyHeight = "window.height";
constexpr std::string_view KeyMaximized = "window.maximized";
constexpr std::string_view KeyRouteHeight = "window.routeheight";

QFont PaneFont(int points) {
  QFont font("Courier New", points);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

TEditorPane* Pane(QWidget* parent, const char* name, std::string_view tip, int points) {
  auto* pane = new TEditorPane(parent);
  pane->setObjectName(name);
  pane->setToolTip(Qs(tip));
  pane->setFont(PaneFont(points));
  pane->setLineWrapMode(QPlainTextEdit::NoWrap);
  pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pane->setTabChangesFocus(true);
  return pane;
}

// What a drag carries: whether it holds local files, and the first that names a configuration
// (".cfg", in any case).
struct TDraggedFiles {
  bool AnyLocalFile = false;
  std::optional<std::string> Cfg;
};
TDraggedFiles DraggedFiles(const QMimeData* data) {
  TDraggedFiles dragged;
  if (!data || !data->hasUrls()) return dragged;
  for (const QUrl& url : data->urls()) {
    const QString path = url.toLocalFile();
    if (path.isEmpty()) continue;
    dragged.AnyLocalFile = true;
    if (path.endsWith(u".cfg", Qt::CaseInsensitive)) {
      dragged.Cfg = FileNameFromQt(path);
      break;
    }
  }
  return dragged;
}

}  // namespace

TFmMain::TFmMain(const std::string& startFile) : Menu(*menuBar()) {
  setObjectName("FmMain");
  setWindowTitle(Qs(Const::MainCaption));
  setAcceptDrops(true);
  QFont font("MS Sans Serif", 8);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
  CreatePanes();
  CreateDocument();
  CreateRoutePane();
  CreateMenus();
  // FormCreate.
  InitWindow();
  if (!startFile.empty()) {
    // Made absolute here: Save as and the server (which runs in the DOOM directory) must find
    // the same file wherever the program was started.
    Document->LoadFile(AbsolutePath(startFile));
    if (Document->FileName() != Unset) Document->RememberRecent(Document->FileName());
  }
}

void TFmMain::CreatePanes() {
  auto* stack = new TStackPanel(this);
  PnLeft = stack;
  PnLeft->setObjectName("PnLeft");
  setCentralWidget(PnLeft);

  auto* top = new TFillPanel(PnLeft);
  PnTop = top;
  PnTop->setObjectName("PnTop");
  // Each pane with its message bar above it.
  auto* routeBox = new QWidget(PnTop);
  RouteBar = new TMessageBar(routeBox);
  RouteBar->setObjectName("RouteBar");
  MeRoute = new TRouteView(routeBox);
  MeRoute->setObjectName("MeRoute");
  MeRoute->setToolTip(Qs(Const::TipRouting));
  MeRoute->setFont(PaneFont(8));
  auto* routeColumn = new QVBoxLayout(routeBox);
  routeColumn->setContentsMargins(0, 0, 0, 0);
  routeColumn->setSpacing(0);
  routeColumn->addWidget(RouteBar);
  routeColumn->addWidget(MeRoute, 1);
  top->Child = routeBox;

  auto* bottom = new TFillPanel(PnLeft);
  PnBottom = bottom;
  PnBottom->setObjectName("PnBottom");
  auto* editBox = new QWidget(PnBottom);
  EditBar = new TMessageBar(editBox);
  EditBar->setObjectName("EditBar");
  EditorPane = Pane(editBox, "MeEdit", Const::TipEditor, 10);
  MeEdit = EditorPane;
  // The find bar below the editor serves both panes.
  FindBar = new TFindBar(*MeEdit, *MeRoute, editBox);
  EditColumn = new QVBoxLayout(editBox);
  EditColumn->setContentsMargins(0, 0, 0, 0);
  EditColumn->setSpacing(0);
  EditColumn->addWidget(EditBar);
  EditColumn->addWidget(MeEdit, 1);
  EditColumn->addWidget(FindBar);
  bottom->Child = editBox;

  Splitter = new TSplitterBar(stack, [this](int height) { SetRouteHeight(height); });
  Splitter->setObjectName("Splitter");
  stack->Top = PnTop;
  stack->Bar = Splitter;
  stack->Bottom = PnBottom;

  setTabOrder(MeRoute, MeEdit);
  for (QAbstractScrollArea* pane : std::initializer_list<QAbstractScrollArea*>{MeRoute, MeEdit}) {
    pane->installEventFilter(this);
    pane->viewport()->installEventFilter(this);  // where files are dropped
  }
  EditColours = new TPaneHighlighter(*MeEdit, TPaneHighlighter::TKind::Editor);
}

// The document in the editor pane: the caption follows its name and state, and its other
// questions end in the settings dialog when the settings cannot be saved.
void TFmMain::CreateDocument() {
  Document = new TDocument(*MeEdit, *EditColours, this);
  Document->SetMessageBar(*EditBar);
  connect(Document, &TDocument::Changed, this, &TFmMain::UpdateCaption);
  connect(Document, &TDocument::SettingsNotSaved, this, &TFmMain::EditPreferences);
}

// The routing pane: a routing of the text before has no place beside a file loaded now, and
// an edit leaves the pane out of date; the pane grows to show a short result whole.
void TFmMain::CreateRoutePane() {
  Routing = new TRoutePane(*this, *PnLeft, *MeRoute, *Document);
  Routing->SetMessageBar(*RouteBar);
  connect(Document, &TDocument::Loading, Routing, &TRoutePane::CancelPaneWork);
  // Another file opened: the routing of the one before is gone with it.
  connect(Document, &TDocument::Loaded, Routing, &TRoutePane::DocumentLoaded);
  connect(Document, &TDocument::Edited, Routing, [this] { Routing->SetRouteGrey(true); });
  connect(Routing, &TRoutePane::Filled, this, &TFmMain::FitRoutePane);
  // Check Syntax's complaints about the document are marked at their lines, until the next
  // Check Syntax or another file.
  connect(Routing, &TRoutePane::SyntaxMarks, this,
          [this](const std::vector<int>& lines) { EditorPane->SetMarkedLines(lines); });
  connect(Document, &TDocument::Loaded, this, [this] { EditorPane->SetMarkedLines({}); });
}

void TFmMain::CreateMenus() {
  using TWindowItem = TMenuItem<TFmMain>;
  const QKeyCombination none{};
  const TWindowItem fileItems[] = {
      {"MMNew", Const::MenuNew, Qt::CTRL | Qt::Key_N, true, &TFmMain::MMNewClick},
      {"N2", {}, none, true, nullptr},
      {"MMOpen", Const::MenuOpen, Qt::Key_F3, true, &TFmMain::MMOpenClick},
      {"N3", {}, none, true, nullptr},
      {"MMSave", Const::MenuSave, Qt::Key_F6, true, &TFmMain::MMSaveClick},
      {"MMSaveAs", Const::MenuSaveAs, Qt::Key_F2, true, &TFmMain::MMSaveAsClick},
      {"Saveroutingas1", Const::MenuExportRouting, Qt::SHIFT | Qt::Key_F2, true,
       &TFmMain::Saveroutingas1Click},
      {"N4", {}, none, true, nullptr},
      {"MMPrint", Const::MenuPrint, Qt::CTRL | Qt::Key_P, false, nullptr},
      {"MMPrintRouting", Const::MenuPrintRouting, Qt::CTRL | Qt::ALT | Qt::Key_P, false, nullptr},
      {"N9", {}, none, false, nullptr},
      {"MMPref", Const::MenuPref, Qt::Key_F4, true, &TFmMain::MMPrefClick},
      {"N8", {}, none, true, nullptr},
      {"MMAbout", Const::MenuAbout, Qt::Key_F1, true, &TFmMain::MMAboutClick},
      {"N1", {}, none, true, nullptr},
      {"MMQuit", Const::MenuQuit, Qt::Key_F10, true, &TFmMain::MMQuitClick},
  };
  const TWindowItem editItems[] = {
      {"MMFind", Const::MenuFind, Qt::CTRL | Qt::Key_H, true, &TFmMain::MMFindClick},
      {"MMGoToLine", Const::MenuGoToLine, Qt::CTRL | Qt::Key_G, true, &TFmMain::MMGoToLineClick},
  };
  const TWindowItem routeItems[] = {
      {"MMRoute", Const::MenuRoute, Qt::CTRL | Qt::Key_R, true, &TFmMain::MMRouteClick},
      {"N10", {}, none, true, nullptr},
      {"MMDelComments", Const::MenuDelComments, Qt::CTRL | Qt::Key_E, true,
       &TFmMain::MMDelCommentsClick},
      {"MMDelDoub", Const::MenuDelDoub, Qt::CTRL | Qt::Key_D, true, &TFmMain::MMDelDoubClick},
      {"MMDelBoth", Const::MenuDelBoth, Qt::CTRL | Qt::Key_B, true, &TFmMain::MMDelBothClick},
  };
  const TWindowItem toolItems[] = {
      {"MMDmFlags", Const::MenuDmFlags, Qt::CTRL | Qt::Key_F, true, &TFmMain::MMDmFlagsClick},
      {"MMDmFlags2", Const::MenuDmFlags2, Qt::CTRL | Qt::ALT | Qt::Key_F, true,
       &TFmMain::MMDmFlags2Click},
      {"MMDmFlags3", Const::MenuDmFlags3, Qt::CTRL | Qt::SHIFT | Qt::Key_F, true,
       &TFmMain::MMDmFlags3Click},
      {"N5", {}, none, true, nullptr},
      {"MMChSyntax", Const::MenuChSyntax, Qt::CTRL | Qt::Key_Y, true, &TFmMain::MMChSyntaxClick},
      {"MMRun", Const::MenuRun, Qt::Key_F12, true, &TFmMain::MMRunClick},
      {"N11", {}, none, false, nullptr},
      {"MMWizard", Const::MenuWizard, Qt::CTRL | Qt::Key_W, false, nullptr},
      {"N7", {}, none, false, nullptr},
      {"MMToolbar", Const::MenuToolbar, Qt::CTRL | Qt::Key_T, false, nullptr},
      {"ShowVisualization1", Const::MenuVisualization, Qt::CTRL | Qt::Key_I, false, nullptr},
  };

  QMenu* fileMenu =
      Menu.AddMenu("MMFile", Const::MenuFile, std::span<const TWindowItem>(fileItems), *this);
  Menu.AddMenu("MMEdit", Const::MenuEdit, std::span<const TWindowItem>(editItems), *this);
  Menu.AddMenu("Route1", Const::MenuRoute, std::span<const TWindowItem>(routeItems), *this);
  Menu.AddMenu("MMTools", Const::MenuTools, std::span<const TWindowItem>(toolItems), *this);
  Menu.AddStandardKeys();
  // File, Recent files: below Open...; filled from the list file now and whenever it changes.
  Menu.AddRecentMenu(
      *fileMenu, "N3", [this](const std::string& file) { Document->OpenPath(file); },
      [this] { MMRecentClearClick(); });
  Menu.ShowRecentFiles(Document->RecentFiles());
  Menu.BeforeRecentShows([this] { Document->ForgetMissingRecent(); });
  connect(Document, &TDocument::RecentFilesChanged, this,
          [this] { Menu.ShowRecentFiles(Document->RecentFiles()); });
}

// ---- Window operations ----

void TFmMain::InitWindow() {
  SetOverallSize(StartWidth, StartHeight);
  SetRouteHeight(1);
  ClearAll();
}

void TFmMain::SetOverallSize(int width, int height) {
  const QSize frame = frameGeometry().size() - geometry().size();
  setMinimumSize(MinWidth - frame.width(), MinHeight - frame.height());
  resize(width - frame.width(), height - frame.height());
}

int TFmMain::OverallHeight() const { return frameGeometry().height(); }

int TFmMain::RouteHeight() const { return static_cast<TStackPanel*>(PnLeft)->TopHeight; }

void TFmMain::SetRouteHeight(int height) {
  auto* stack = static_cast<TStackPanel*>(PnLeft);
  stack->TopHeight = std::max(0, height);
  stack->Place();
}

void TFmMain::ClearAll() {
  Routing->ClearAll();
  Document->ClearAll();
  EditorPane->SetMarkedLines({});
}

// The caret at the start of the line asked for, in view.
void TFmMain::GoToLine() {
  QInputDialog dialog(this);
  dialog.setObjectName("FmGoToLine");
  dialog.setWindowTitle(Qs(Const::GoToLineCaption));
  const int lines = MeEdit->document()->blockCount();
  dialog.setLabelText(Qs(Const::GoToLineLabel).arg(lines));
  dialog.setInputMode(QInputDialog::IntInput);
  dialog.setIntRange(1, lines);
  dialog.setIntValue(MeEdit->textCursor().blockNumber() + 1);
  if (Gui().ExecModal(dialog) == QDialog::Accepted) Document->ShowEditorLine(dialog.intValue());
}

void TFmMain::NewFile() {
  if (Document->AskSave()) ClearAll();
  Document->FocusEditor();
}

void TFmMain::UpdateCaption() { setWindowTitle(Document->Caption()); }

const std::string& TFmMain::DocumentName() const { return Document->FileName(); }
bool TFmMain::IsModified() const { return Document->IsModified(); }
bool TFmMain::IsClosing() const { return Document->IsClosing(); }
std::string TFmMain::EditorText() const { return Document->EditorText(); }
const std::string& TFmMain::RoutingText() const { return Routing->RoutingText(); }
TTextEncoding TFmMain::DocumentEncoding() const { return Document->Encoding(); }
bool TFmMain::RouteGrey() const { return Routing->RouteGrey(); }
bool TFmMain::IsWorking() const { return Routing->IsWorking(); }

// The fallback fonts of Linux desktops are taller than the classic one, and the frame and scroll
// bar of the style larger; the pane still grows to show a short routing whole.
int TFmMain::RouteLineStep() const {
  const QFontMetrics metrics = MeRoute->fontMetrics();
  return std::max({RouteLineHeight, metrics.height(), metrics.lineSpacing()});
}

int TFmMain::RouteChrome() const {
  const int margins = 2 * TRouteView::TextMargin;
  const int chrome =
      2 * MeRoute->frameWidth() + margins + MeRoute->horizontalScrollBar()->sizeHint().height();
  return std::max(RouteFrame, chrome);
}

void TFmMain::FitRoutePane() {
  int wanted = Routing->Lines() * RouteLineStep() + RouteChrome();
  const int limit = OverallHeight() - RouteReserve;
  if (wanted > limit) wanted = limit;
  if (wanted > RouteHeight()) SetRouteHeight(wanted);
}

void TFmMain::FormResize() {
  const int limit = OverallHeight() - RouteReserve;
  if (limit < RouteHeight()) SetRouteHeight(limit);
}

void TFmMain::ShowAbout() {
  const int result = Gui().ExecModal(AboutWindow());
  Ignore(result);
}

void TFmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
  if (Routing) Routing->PlaceBusySign();  // none yet while the window is made
}

void TFmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (Shown || event->spontaneous()) return;
  Shown = true;
  PlaceAtStart();
  if (QWindow* window = windowHandle()) window->installEventFilter(this);  // its exposure
  // The activation hook runs once, after the showing has finished.
  QMetaObject::invokeMethod(this, &TFmMain::FormActivate, Qt::QueuedConnection);
}

// The size, place and routing pane's height the last run ended with, from the editor's state
// file; the start size, centred, where none is known. A place no screen shows any more (a
// screen since unplugged) is given up for the centre, and the window is made to fit the screen
// it is on. The sizes are the frame's: the window system may report the frame only once the
// window is shown, or activated, when this runs again (see event()).
void TFmMain::PlaceAtStart() {
  const TState state = LoadState(StateFilePath(GlobalIni.IniFile()));
  QSize size(static_cast<int>(state.GetInt(KeyWidth, StartWidth, MinWidth, 16384)),
             static_cast<int>(state.GetInt(KeyHeight, StartHeight, MinHeight, 16384)));
  QPoint place(static_cast<int>(state.GetInt(KeyX, 0, -65536, 65536)),
               static_cast<int>(state.GetInt(KeyY, 0, -65536, 65536)));
  const QScreen* on = nullptr;
  if (state.Find(KeyX) && state.Find(KeyY)) {
    // The title bar's left part must be on a screen, so that the window can be moved.
    const QPoint grip = place + QPoint(std::min(size.width() / 2, 80), 8);
    for (const QScreen* screen : QGuiApplication::screens())
      if (!on && screen->availableGeometry().contains(grip)) on = screen;
  }
  const QScreen* screen = on ? on : this->screen();
  if (screen) {
    const QRect room = screen->availableGeometry();
    size = size.boundedTo(room.size());
    if (on) {
      place.setX(std::clamp(place.x(), room.left(), room.right() + 1 - size.width()));
      place.setY(std::clamp(place.y(), room.top(), room.bottom() + 1 - size.height()));
    } else {
      place = room.center() - QPoint(size.width() / 2, size.height() / 2);
    }
  }
  SetOverallSize(size.width(), size.height());
  if (screen) move(place);
  PlacedFrame = QRect(place, size);
  if (state.GetBool(KeyMaximized, false)) setWindowState(windowState() | Qt::WindowMaximized);
  if (state.Find(KeyRouteHeight))
    SetRouteHeight(static_cast<int>(state.GetInt(KeyRouteHeight, 1, 0, 16384)));
}

// Read again before the change, so that what other parts of the program keep there stays.
void TFmMain::RememberPlace() {
  const bool maximized = isMaximized();
  const QRect frame =
      maximized
          ? normalGeometry().marginsAdded(QMargins(geometry().left() - frameGeometry().left(),
                                                   geometry().top() - frameGeometry().top(),
                                                   frameGeometry().right() - geometry().right(),
                                                   frameGeometry().bottom() - geometry().bottom()))
          : frameGeometry();
  TState place;
  place.SetInt(KeyX, frame.x());
  place.SetInt(KeyY, frame.y());
  place.SetInt(KeyWidth, frame.width());
  place.SetInt(KeyHeight, frame.height());
  place.SetBool(KeyMaximized, maximized);
  place.SetInt(KeyRouteHeight, RouteHeight());
  const bool saved = UpdateState(StateFilePath(GlobalIni.IniFile()), place);
  Ignore(saved);  // a place not kept costs the next start its size only
}

bool TFmMain::event(QEvent* event) {
  if (FileDrag(event)) return true;
  if (event->type() == QEvent::WindowActivate) {
    if (!Activated) {
      Activated = true;
      FitStartFrame();
    } else {
      // After the event, so that a question does not open inside the window system's event.
      QMetaObject::invokeMethod(Document, &TDocument::CheckDiskFile, Qt::QueuedConnection);
    }
  }
  return QMainWindow::event(event);
}

// Placed before the frame was known, the client took the frame's size and place, and the
// frame came round it: each start would grow the window by its frame.
void TFmMain::FitStartFrame() {
  if (!isMaximized() && frameGeometry() != PlacedFrame) PlaceAtStart();
}

bool TFmMain::eventFilter(QObject* watched, QEvent* event) {
  // The window system's window: only its first exposure matters here, and its keys reach the
  // panes through it, so it takes nothing.
  if (watched == windowHandle()) {
    if (event->type() == QEvent::Expose && !Activated) FitStartFrame();
    return false;
  }
  if (Menu.TakesKey(*event)) return true;
  if (FileDrag(event)) return true;  // over a pane or its viewport
  return QMainWindow::eventFilter(watched, event);
}

bool TFmMain::FileDrag(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* drag = static_cast<QDropEvent*>(event);
  const TDraggedFiles dragged = DraggedFiles(drag->mimeData());
  if (!dragged.AnyLocalFile) return false;  // text: the editor pane takes it as typed
  // Other files are refused rather than having their names typed into the text.
  if (!dragged.Cfg) {
    drag->ignore();
    return true;
  }
  drag->acceptProposedAction();
  // Opened once the drop has finished, so that the drag's source is not kept waiting while
  // the unsaved-changes prompt is open.
  if (type == QEvent::Drop)
    QMetaObject::invokeMethod(
        this, [this, file = *dragged.Cfg] { Document->OpenPath(file); }, Qt::QueuedConnection);
  return true;
}

void TFmMain::closeEvent(QCloseEvent* event) {
  // Servers still running are asked about first; what is done with them waits for the rest.
  bool stopServers = true;
  if (!AskConsolesBeforeExit(stopServers)) {
    event->ignore();
    return;
  }
  bool canClose = Document->IsClosing();  // already allowed, from inside a command
  if (!canClose) Document->FormCloseQuery(canClose);
  event->setAccepted(canClose);
  if (!canClose) return;
  RememberPlace();
  EndConsolesForExit(stopServers);
  // The work's threads read the settings and the files: they end before the program does.
  Routing->EndPaneWork();
}

void TFmMain::RequestClose() {
  if (!Document->IsClosing()) close();
}

// ---- Settings ----

void TFmMain::FormActivate() {
  Document->OfferKeptCopies();
  const TValidation result = GlobalIni.Load();
  if (result == TValidation::GiveUp)
    RequestClose();
  else if (result == TValidation::Correct)
    EditPreferences();
  Document->FocusEditor();
}

void TFmMain::EditPreferences() {
  TFmProp& prop = PropWindow();
  prop.SetServerEdits(GlobalIni.DoomDir, GlobalIni.ServExe);
  for (;;) {
    if (Gui().ExecModal(prop) == QDialog::Accepted) {
      auto [dir, exe] = prop.GetServerEdits();
      GlobalIni.DoomDir = std::move(dir);
      GlobalIni.ServExe = std::move(exe);
    }
    const TValidation result = GlobalIni.Validate();
    if (result == TValidation::Correct) continue;
    if (result == TValidation::GiveUp) RequestClose();
    break;
  }
  if (!GlobalIni.Save()) RequestClose();
}

// ---- Flags and launch ----

// Off a flags line the dialog starts from what the configuration ends with, as the server
// would end: an inserted line then changes only what the user ticks.
void TFmMain::EditDmFlags(uint8_t kind) {
  TFmDmFlags& flags = DmFlagsWindow();
  flags.SetKind(kind);
  const std::string text = EditorText();
  const TServerState ends = ExecuteConfiguration(text, Document->FileName(), GlobalIni.DoomDir);
  flags.StartEdit(text, PaneCaretOffset(*MeEdit, Document->Encoding()), ends.FlagsWords[kind]);
  if (Gui().ExecModal(flags) != QDialog::Accepted) return;
  const std::string result = flags.ResultText();
  if (result != text) SetPaneBytes(*MeEdit, result, Document->Encoding(), true);
  SetPaneCaret(*MeEdit, flags.CaretPos(), Document->Encoding());
}

void TFmMain::SaveAndRun() {
  if (Document->IsModified()) Document->SaveFileAs();
  if (Document->IsModified() || Document->FileName() == Unset) {
    User().ShowMessage(Const::MsgSaveFirst);
    return;
  }
  if (Document->IsClosing()) return;
  TFmRun& run = RunWindow();
  run.SetRunFileName(Document->FileName());
  const int result = Gui().ExecModal(run);
  Ignore(result);
}

// ---- Menu handlers ----

void TFmMain::MMNewClick() { NewFile(); }
void TFmMain::MMFindClick() { FindBar->Open(); }
void TFmMain::MMGoToLineClick() { GoToLine(); }
void TFmMain::MMOpenClick() { Document->OpenFile(); }
void TFmMain::MMSaveClick() { Ignore(Document->SaveFile()); }
void TFmMain::MMSaveAsClick() { Ignore(Document->SaveFileAs()); }
void TFmMain::Saveroutingas1Click() { Document->ExportRouting(RoutingText()); }
void TFmMain::MMRecentClearClick() { Document->SetRecentFiles({}); }
void TFmMain::MMPrefClick() { EditPreferences(); }
void TFmMain::MMAboutClick() { ShowAbout(); }
void TFmMain::MMQuitClick() { close(); }

using TPaneCommand = TRoutePane::TPaneCommand;
void TFmMain::MMRouteClick() { Routing->QueuePaneCommand(TPaneCommand::Route); }
void TFmMain::MMDelCommentsClick() { Routing->QueuePaneCommand(TPaneCommand::DeleteComments); }
void TFmMain::MMDelDoubClick() { Routing->QueuePaneCommand(TPaneCommand::DeleteDoubles); }
void TFmMain::MMDelBothClick() { Routing->QueuePaneCommand(TPaneCommand::Effective); }

void TFmMain::MMDmFlagsClick() { EditDmFlags(1); }
void TFmMain::MMDmFlags2Click() { EditDmFlags(2); }
void TFmMain::MMDmFlags3Click() { EditDmFlags(3); }
void TFmMain::MMChSyntaxClick() { Routing->QueuePaneCommand(TPaneCommand::CheckSyntax); }
void TFmMain::MMRunClick() { SaveAndRun(); }
