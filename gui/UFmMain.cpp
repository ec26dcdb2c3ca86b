// The main window: layout, menu, document state, pane sizing and the commands of every menu.
#include "gui/UFmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/effective/UDeleteComments.h"
#include "core/effective/UDeleteDoubles.h"
#include "core/effective/UEffective.h"
#include "core/route/URouteCfg.h"
#include "core/route/UValues.h"
#include "core/settings/UIni.h"
#include "core/settings/URecent.h"
#include "core/text/UConfig.h"
#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UIgnore.h"
#include "core/text/UTxtFile.h"
#include "core/text/UUser.h"
#include "gui/UColours.h"
#include "gui/UFmAbout.h"
#include "gui/UFmDmFlags.h"
#include "gui/UFmProp.h"
#include "gui/UFmRun.h"
#include "gui/UGuiUser.h"
#include "gui/UHighlight.h"
#include "gui/UPaneWork.h"
#include "gui/UPanes.h"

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
// A Route command shows that it is busy once it has run this long.
constexpr int BusyDelayMs = 500;

QFont PaneFont(int points) {
  QFont font("Courier New", points);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

QPlainTextEdit* Pane(QWidget* parent, const char* name, std::string_view tip, int points) {
  auto* pane = new TNoWrapPane(parent);
  pane->setObjectName(name);
  pane->setToolTip(Qs(tip));
  pane->setFont(PaneFont(points));
  pane->setLineWrapMode(QPlainTextEdit::NoWrap);
  pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pane->setTabChangesFocus(true);
  return pane;
}

// The standard keys every desktop editor has, beside the program's own (which the menu shows).
struct TStandardKey {
  const char* Item;
  QKeyCombination Key;
};
const TStandardKey StandardKeys[] = {
    {"MMOpen", Qt::CTRL | Qt::Key_O},
    {"MMSave", Qt::CTRL | Qt::Key_S},
    {"MMSaveAs", Qt::CTRL | Qt::SHIFT | Qt::Key_S},
    {"MMQuit", Qt::CTRL | Qt::Key_Q},
};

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
      dragged.Cfg = PathFromQt(path);
      break;
    }
  }
  return dragged;
}

// Where a configuration is looked for or proposed: the folder last used, else the DOOM directory.
std::string RememberedCfgFolder() {
  return GlobalIni.CfgPath != Unset ? GlobalIni.CfgPath : GlobalIni.DoomDir;
}

TFileDialogRequest SaveDialogRequest(std::string_view title, std::string_view filter,
                                     const std::string& initialDir, const std::string& proposed) {
  TFileDialogRequest request;
  request.DialogKind = TFileDialogRequest::Kind::Save;
  request.Title = title;
  request.Filter = filter;
  request.InitialDir = initialDir;
  request.FileName = proposed;
  return request;
}

// A caption's text for a path: the file's name alone, without its folder.
QString NameOfFile(const std::string& path) {
  return QFileInfo(QDir::fromNativeSeparators(PathToQt(path))).fileName();
}

}  // namespace

TFmMain::TFmMain(const std::string& startFile) {
  setObjectName("FmMain");
  setWindowTitle(Qs(Const::MainCaption));
  setAcceptDrops(true);
  QFont font("MS Sans Serif", 8);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
  CreatePanes();
  CreateMenus();
  CreatePaneWork();
  // FormCreate.
  InitWindow();
  if (!startFile.empty()) {
    // Made absolute here: Save as and the server (which runs in the DOOM directory) must find
    // the same file wherever the program was started.
    LoadFile(AbsolutePath(startFile));
    if (FileName != Unset) RememberRecent(FileName);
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
  MeRoute = Pane(PnTop, "MeRoute", Const::TipRouting, 8);
  MeRoute->setReadOnly(true);
  // A caret that the arrow keys move, so that Enter can open the line it is on.
  MeRoute->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  top->Child = MeRoute;

  auto* bottom = new TFillPanel(PnLeft);
  PnBottom = bottom;
  PnBottom->setObjectName("PnBottom");
  MeEdit = Pane(PnBottom, "MeEdit", Const::TipEditor, 10);
  bottom->Child = MeEdit;

  Splitter = new TSplitterBar(stack, [this](int height) { SetRouteHeight(height); });
  Splitter->setObjectName("Splitter");
  stack->Top = PnTop;
  stack->Bar = Splitter;
  stack->Bottom = PnBottom;

  setTabOrder(MeRoute, MeEdit);
  for (QPlainTextEdit* pane : {MeRoute, MeEdit}) {
    pane->installEventFilter(this);
    pane->viewport()->installEventFilter(this);  // where files are dropped
  }
  EditColours = new TPaneHighlighter(*MeEdit, TPaneHighlighter::TKind::Editor);
  RouteColours = new TPaneHighlighter(*MeRoute, TPaneHighlighter::TKind::Routing);
  connect(MeEdit, &QPlainTextEdit::textChanged, this, &TFmMain::MeEditChange);
  // The pane is read-only; a text put there other than by ShowInRoutePane is kept as well.
  connect(MeRoute, &QPlainTextEdit::textChanged, this, [this] {
    if (FillingRoute || RouteColours->IsColouring()) return;
    RouteBytes = std::make_shared<const std::string>(PaneBytes(*MeRoute, RouteEncoding));
    RouteLines = LineCount(*RouteBytes);
  });
  SetRouteGrey(true);
}

void TFmMain::CreatePaneWork() {
  Work = new TPaneWork(this);
  BusyDelay = new QTimer(this);
  BusyDelay->setSingleShot(true);
  BusyDelay->setInterval(BusyDelayMs);
  connect(BusyDelay, &QTimer::timeout, this, [this] { ShowBusy(IsWorking()); });
  // Over the top of the panes, since the routing pane may have no height at all.
  LbBusy = new QLabel(Qs(Const::PaneBusy), this);
  LbBusy->setObjectName("LbBusy");
  LbBusy->setAutoFillBackground(true);
  LbBusy->setFrameShape(QFrame::StyledPanel);
  LbBusy->setMargin(4);
  LbBusy->hide();
  CancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  CancelKey->setContext(Qt::WindowShortcut);
  CancelKey->setEnabled(false);
  connect(CancelKey, &QShortcut::activated, this, &TFmMain::CancelPaneWork);
}

void TFmMain::CreateMenus() {
  using THandler = void (TFmMain::*)();
  struct TMenuItem {
    const char* Name;
    std::string_view Caption;  // empty: a separator
    QKeyCombination Key;
    bool Shown;
    THandler Handler;  // nullptr: a hidden item without action, disabled
  };
  const QKeyCombination none{};
  const TMenuItem fileItems[] = {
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
  const TMenuItem routeItems[] = {
      {"MMRoute", Const::MenuRoute, Qt::CTRL | Qt::Key_R, true, &TFmMain::MMRouteClick},
      {"N10", {}, none, true, nullptr},
      {"MMDelComments", Const::MenuDelComments, Qt::CTRL | Qt::Key_E, true,
       &TFmMain::MMDelCommentsClick},
      {"MMDelDoub", Const::MenuDelDoub, Qt::CTRL | Qt::Key_D, true, &TFmMain::MMDelDoubClick},
      {"MMDelBoth", Const::MenuDelBoth, Qt::CTRL | Qt::Key_B, true, &TFmMain::MMDelBothClick},
  };
  const TMenuItem toolItems[] = {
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

  menuBar()->setObjectName("MM");
  auto addMenu = [this](const char* name, std::string_view caption, auto const& items) {
    QMenu* menu = menuBar()->addMenu(Qs(caption));
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    for (const TMenuItem& item : items) {
      QAction* action =
          item.Caption.empty() ? menu->addSeparator() : menu->addAction(Qs(item.Caption));
      action->setObjectName(item.Name);
      action->setVisible(item.Shown);
      if (item.Caption.empty()) continue;
      action->setShortcut(QKeySequence(item.Key));
      action->setEnabled(item.Handler != nullptr);
      if (item.Handler) connect(action, &QAction::triggered, this, item.Handler);
      (item.Shown ? MenuKeys : HiddenKeys).emplace_back(item.Key);
    }
    return menu;
  };
  QMenu* fileMenu = addMenu("MMFile", Const::MenuFile, fileItems);
  addMenu("Route1", Const::MenuRoute, routeItems);
  addMenu("MMTools", Const::MenuTools, toolItems);
  for (const TStandardKey& standard : StandardKeys) {
    QAction* action = findChild<QAction*>(standard.Item);
    action->setShortcuts({action->shortcut(), QKeySequence(standard.Key)});
  }
  CreateRecentMenu(*fileMenu);
}

// File, Recent files: below Open...; filled from the list file now and whenever it changes.
void TFmMain::CreateRecentMenu(QMenu& fileMenu) {
  MMRecent = new QMenu(Qs(Const::MenuRecent), &fileMenu);
  MMRecent->setObjectName("MMRecent");
  MMRecent->menuAction()->setObjectName("MMRecent");
  fileMenu.insertMenu(findChild<QAction*>("N3"), MMRecent);
  RecentFiles = LoadRecentFiles(RecentFilesPath(GlobalIni.IniFile()));
  FillRecentMenu();
}

// ---- Window operations ----

void TFmMain::InitWindow() {
  SaveDialogDir = AppDir();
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

void TFmMain::LoadFile(const std::string& path) {
  CancelPaneWork();  // a routing of the text before has no place beside this one
  FileName = path;
  const TFileBytes bytes = ReadFileBytes(path, MaxDocumentSize);
  if (bytes.Status != TReadStatus::Read) {
    FileName = Unset;
    OnDisk = {};
    User().ShowMessage(std::string(bytes.Status == TReadStatus::TooLarge ? Const::MsgFileTooLarge
                                                                         : Const::MsgFileNotFound) +
                       path);
  } else {
    OnDisk = VersionOf(path, bytes.Bytes);
    const TPaneText shown = DocumentToPane(bytes.Bytes);
    Encoding = shown.Encoding;
    if (!PaneShows(*MeEdit, shown.Text)) MeEdit->setPlainText(shown.Text);
  }
  ClearModified();
}

void TFmMain::ClearAll() {
  CancelPaneWork();
  Clearing = true;
  MeRoute->clear();
  MeEdit->clear();
  Clearing = false;
  RouteBytes = std::make_shared<const std::string>();
  RouteLines = 1;
  RouteSource = std::make_shared<const TRouteOrigins>();
  RouteHeaders = TPaneHeaders::None;
  Encoding = TTextEncoding::Utf8;
  RouteEncoding = TTextEncoding::Utf8;
  FileName = Unset;
  OnDisk = {};
  ClearModified();
}

void TFmMain::FocusEditor() { MeEdit->setFocus(Qt::OtherFocusReason); }

void TFmMain::MarkModified() {
  ++Edits;
  Modified = true;
  SetRouteGrey(true);
  UpdateCaption();
}

void TFmMain::ClearModified() {
  Modified = false;
  UpdateCaption();
}

void TFmMain::UpdateCaption() {
  QString caption = Qs(Const::MainCaption);
  if (FileName != Unset)
    caption = NameOfFile(FileName) + (Modified ? Qs(Const::CaptionUnsaved) : QString()) +
              Qs(Const::CaptionSeparator) + caption;
  setWindowTitle(caption);
}

void TFmMain::MeEditChange() {
  if (!Clearing && !EditColours->IsColouring()) MarkModified();
}

bool TFmMain::RouteGrey() const { return Grey; }

// The dimmed colour is measured against the pane's base colour in the current scheme.
void TFmMain::SetRouteGrey(bool grey) {
  Grey = grey;
  QPalette palette = QApplication::palette(MeRoute);
  palette.setColor(QPalette::Text,
                   grey ? DimmedText(palette) : palette.color(QPalette::Active, QPalette::Text));
  MeRoute->setPalette(palette);
  RouteColours->SetColoured(!grey);  // an out-of-date routing shows in grey alone
}

std::string TFmMain::EditorText() const { return PaneBytes(*MeEdit, Encoding); }

const std::string& TFmMain::RoutingText() const { return *RouteBytes; }

// The fallback fonts of Linux desktops are taller than the classic one, and the frame and scroll
// bar of the style larger; the pane still grows to show a short routing whole.
int TFmMain::RouteLineStep() const {
  const QFontMetrics metrics = MeRoute->fontMetrics();
  return std::max({RouteLineHeight, metrics.height(), metrics.lineSpacing()});
}

int TFmMain::RouteChrome() const {
  const int margins = 2 * static_cast<int>(std::ceil(MeRoute->document()->documentMargin()));
  const int chrome =
      2 * MeRoute->frameWidth() + margins + MeRoute->horizontalScrollBar()->sizeHint().height();
  return std::max(RouteFrame, chrome);
}

void TFmMain::FitRoutePane() {
  int wanted = RouteLines * RouteLineStep() + RouteChrome();
  const int limit = OverallHeight() - RouteReserve;
  if (wanted > limit) wanted = limit;
  if (wanted > RouteHeight()) SetRouteHeight(wanted);
}

void TFmMain::FormResize() {
  const int limit = OverallHeight() - RouteReserve;
  if (limit < RouteHeight()) SetRouteHeight(limit);
}

void TFmMain::ShowAbout() {
  const int result = Gui().ExecModal(*FmAbout);
  Ignore(result);
}

void TFmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
  if (BusyShown) PlaceBusySign();
}

void TFmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (Shown || event->spontaneous()) return;
  Shown = true;
  PlaceAtStart();
  // The activation hook runs once, after the showing has finished.
  QMetaObject::invokeMethod(this, &TFmMain::FormActivate, Qt::QueuedConnection);
}

// The overall size and the centred place, measured with the frame as far as it is known: the
// window system may report the frame only once the window is shown, or even activated.
void TFmMain::PlaceAtStart() {
  SetOverallSize(StartWidth, StartHeight);
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(StartWidth / 2, StartHeight / 2));
  }
}

bool TFmMain::event(QEvent* event) {
  if (FileDrag(event)) return true;
  if (event->type() == QEvent::WindowActivate) {
    if (!Activated) {
      Activated = true;
      if (frameGeometry().size() != QSize(StartWidth, StartHeight) &&
          size() == QSize(StartWidth, StartHeight))
        PlaceAtStart();  // the frame became known only now
    } else {
      // After the event, so that a question does not open inside the window system's event.
      QMetaObject::invokeMethod(this, &TFmMain::CheckDiskFile, Qt::QueuedConnection);
    }
  }
  return QMainWindow::event(event);
}

bool TFmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    if (std::find(HiddenKeys.begin(), HiddenKeys.end(), pressed) != HiddenKeys.end()) return true;
    // The menu's keys go to the menu, not to a pane's own binding (Ctrl+Y is redo there).
    if (event->type() == QEvent::ShortcutOverride &&
        std::find(MenuKeys.begin(), MenuKeys.end(), pressed) != MenuKeys.end())
      return true;
  }
  // Enter or a double-click on a line of the routing pane opens where it came from, once the
  // event is done, so that the prompt does not open inside it.
  int sourceLine = -1;
  if (watched == MeRoute && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
      sourceLine = MeRoute->textCursor().blockNumber();
  } else if (watched == MeRoute->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const auto* click = static_cast<QMouseEvent*>(event);
    const QPoint at = click->position().toPoint();
    const QTextCursor line = MeRoute->cursorForPosition(at);
    // Below the last line is no line.
    if (click->button() == Qt::LeftButton && at.y() <= MeRoute->cursorRect(line).bottom())
      sourceLine = line.blockNumber();
  }
  if (sourceLine >= 0) {
    QMetaObject::invokeMethod(
        this, [this, sourceLine] { GoToSource(sourceLine); }, Qt::QueuedConnection);
    return true;
  }
  if (FileDrag(event)) return true;  // over a pane or its viewport
  return QMainWindow::eventFilter(watched, event);
}

// ---- Document commands ----

bool TFmMain::AskSave() {
  if (!Modified) return true;
  switch (User().MessageDlg(Const::MsgAskSave, TMsgDlgType::Warning, mbYes | mbNo | mbCancel)) {
    case TModalResult::Yes:
      return SaveFile();  // a cancelled or failed save keeps the text: the command stops
    case TModalResult::No:
      return true;
    default:
      return false;
  }
}

void TFmMain::NewFile() {
  if (AskSave()) ClearAll();
  FocusEditor();
}

void TFmMain::OpenFile() {
  if (!AskSave()) return;
  TFileDialogRequest request;
  request.DialogKind = TFileDialogRequest::Kind::Open;
  request.Title = Const::TitleOpenCfg;
  request.Filter = Const::FilterCfg;
  request.InitialDir = RememberedCfgFolder();
  const std::optional<std::string> chosen = User().PromptForFileName(request);
  if (!chosen) return;
  LoadFile(*chosen);
  RememberCfgFolder(FileName == Unset ? std::string() : FolderPart(FileName));
  if (FileName != Unset) RememberRecent(FileName);
  if (!GlobalIni.Save()) EditPreferences();
}

// As Open with the file chosen, except that a file that cannot be read leaves the remembered
// folder alone and leaves the recent files.
bool TFmMain::OpenPath(const std::string& path) {
  if (Closing || !AskSave()) return false;
  LoadFile(path);
  if (FileName == Unset) {
    ForgetRecent(path);
    return false;
  }
  RememberRecent(FileName);
  RememberCfgFolder(FolderPart(FileName));
  if (!GlobalIni.Save()) EditPreferences();
  return !Closing;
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
        this, [this, file = *dragged.Cfg] { OpenPath(file); }, Qt::QueuedConnection);
  return true;
}

// A folder whose name holds a line break cannot be stored in the settings: the one remembered
// before stays, and the settings can still be saved.
void TFmMain::RememberCfgFolder(const std::string& folder) {
  if (!HoldsLineBreak(folder)) GlobalIni.CfgPath = folder;
}

bool TFmMain::SaveFile() {
  if (FileName == Unset) return SaveFileAs();
  if (!MayOverwrite()) return false;
  TTextEncoding encoding = Encoding;
  const std::optional<std::string> bytes = BytesToSave(encoding);
  if (!bytes) return false;
  if (!WriteWholeFile(FileName, *bytes)) {
    User().ShowMessage(std::string(Const::MsgCouldNotSave) + FileName);
    return false;
  }
  Encoding = encoding;
  OnDisk = VersionOf(FileName, *bytes);
  ClearModified();
  RememberRecent(FileName);
  return true;
}

bool TFmMain::SaveFileAs() {
  const std::string proposed =
      FileName != Unset ? FileName : RememberedCfgFolder() + std::string(Const::NoName);
  const std::optional<std::string> chosen = User().PromptForFileName(
      SaveDialogRequest(Const::TitleSaveCfg, Const::FilterCfg, SaveDialogDir, proposed));
  if (!chosen) return false;
  FileName = *chosen;
  OnDisk = {};  // the dialog has asked about replacing the chosen file
  UpdateCaption();
  RememberCfgFolder(FolderPart(FileName));
  if (!GlobalIni.Save()) EditPreferences();
  return SaveFile();
}

std::string TFmMain::ChangedOnDiskQuestion(std::string_view question) const {
  std::string text(Const::MsgChangedOnDisk);
  text.append(FileName).append(Const::MsgChangedSince).append(question);
  return text;
}

bool TFmMain::MayOverwrite() {
  if (OnDisk.Name != FileName || !ChangedOnDisk(OnDisk)) return true;
  return User().MessageDlg(ChangedOnDiskQuestion(Const::MsgOverwriteChanged), TMsgDlgType::Warning,
                           mbYes | mbCancel) == TModalResult::Yes;
}

std::optional<std::string> TFmMain::BytesToSave(TTextEncoding& encoding) {
  const QString text = MeEdit->document()->toRawText();
  if (!EncodingHolds(text, encoding)) {
    const std::string question = FileName + std::string(Const::MsgAskSaveUtf8);
    if (User().MessageDlg(question, TMsgDlgType::Warning, mbYes | mbNo) != TModalResult::Yes)
      return std::nullopt;
    encoding = TTextEncoding::Utf8;
  }
  return FromPane(text, encoding);
}

void TFmMain::CheckDiskFile() {
  if (CheckingDisk || Closing || Modified || FileName == Unset || OnDisk.Name != FileName) return;
  const std::optional<TFileVersion> changed = ChangedOnDisk(OnDisk);
  if (!changed) return;
  CheckingDisk = true;
  const TModalResult answer = User().MessageDlg(ChangedOnDiskQuestion(Const::MsgLoadAgain),
                                                TMsgDlgType::Warning, mbYes | mbNo);
  CheckingDisk = false;
  if (answer == TModalResult::Yes && !Modified)
    LoadFile(FileName);
  else
    OnDisk = *changed;  // asked once; a later save overwrites without asking again
}

void TFmMain::FormCloseQuery(bool& canClose) {
  canClose = AskSave();
  if (canClose) Closing = true;
}

void TFmMain::closeEvent(QCloseEvent* event) {
  bool canClose = Closing;  // already allowed, from inside a command
  if (!canClose) FormCloseQuery(canClose);
  event->setAccepted(canClose);
  if (!canClose) return;
  // The work's threads read the settings and the files: they end before the program does.
  CancelPaneWork();
  Work->WaitForThreads();
}

void TFmMain::RequestClose() {
  if (!Closing) close();
}

// The routing pane's text, written to a file as documents are saved.
void TFmMain::ExportRouting() {
  std::string proposed = RememberedCfgFolder() + std::string(Const::NoNameRouting);
  if (FileName != Unset) {  // server.cfg: server-routing.txt beside it
    const std::string folder = FolderPart(FileName);
    std::string name = FileName.substr(folder.size());
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    proposed = folder + name + std::string(Const::RoutingFileSuffix);
  }
  const std::optional<std::string> chosen = User().PromptForFileName(
      SaveDialogRequest(Const::TitleExportRouting, Const::FilterRouting, SaveDialogDir, proposed));
  if (!chosen) return;
  if (!WriteWholeFile(*chosen, RoutingText()))
    User().ShowMessage(std::string(Const::MsgCouldNotExport) + *chosen);
}

// ---- Recent files ----

void TFmMain::RememberRecent(const std::string& path) {
  SetRecentFiles(WithRecentFile(LoadRecentFiles(RecentFilesPath(GlobalIni.IniFile())),
                                AbsoluteFilePath(path)));
}

void TFmMain::ForgetRecent(const std::string& path) {
  SetRecentFiles(WithoutRecentFile(LoadRecentFiles(RecentFilesPath(GlobalIni.IniFile())),
                                   AbsoluteFilePath(path)));
}

// The list file is read before each change, so that two editors running at once keep what
// the other added. Where it cannot be written the list lasts as long as the program runs.
void TFmMain::SetRecentFiles(std::vector<std::string> files) {
  RecentFiles = std::move(files);
  const bool saved = SaveRecentFiles(RecentFilesPath(GlobalIni.IniFile()), RecentFiles);
  Ignore(saved);
  FillRecentMenu();
}

void TFmMain::FillRecentMenu() {
  // The item picked may be the one whose signal runs this: the old items go once it is done.
  for (QAction* old : MMRecent->actions()) {
    MMRecent->removeAction(old);
    old->setParent(nullptr);
    old->deleteLater();
  }
  int number = 0;
  for (const std::string& file : RecentFiles) {
    ++number;
    QString caption = PathToQt(file);
    caption.replace(u'&', QStringLiteral("&&"));
    QAction* action = MMRecent->addAction(QStringLiteral("&%1 %2").arg(number).arg(caption));
    action->setObjectName(QStringLiteral("MMRecent%1").arg(number));
    connect(action, &QAction::triggered, this, [this, file] { OpenPath(file); });
  }
  MMRecent->addSeparator();
  QAction* clear = MMRecent->addAction(Qs(Const::MenuRecentClear));
  clear->setObjectName("MMRecentClear");
  connect(clear, &QAction::triggered, this, &TFmMain::MMRecentClearClick);
  MMRecent->menuAction()->setEnabled(!RecentFiles.empty());
}

// ---- Settings ----

void TFmMain::FormActivate() {
  const TValidation result = GlobalIni.Load();
  if (result == TValidation::GiveUp)
    RequestClose();
  else if (result == TValidation::Correct)
    EditPreferences();
  FocusEditor();
}

void TFmMain::EditPreferences() {
  FmProp->SetServerEdits(GlobalIni.DoomDir, GlobalIni.ServExe);
  for (;;) {
    if (Gui().ExecModal(*FmProp) == QDialog::Accepted) {
      auto [dir, exe] = FmProp->GetServerEdits();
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

// ---- Routing ----

// The text before is let go first: the pane and the new text need the room.
void TFmMain::ShowInRoutePane(TPaneContent content, TPaneHeaders headers) {
  RouteBytes = std::make_shared<const std::string>(std::move(content.Bytes));
  RouteLines = content.Lines;
  RouteSource = std::make_shared<const TRouteOrigins>(std::move(content.Origins));
  RouteHeaders = headers;
  RouteEncoding = content.Encoding;
  FillingRoute = true;
  MeRoute->setPlainText(content.Shown);
  FillingRoute = false;
}

bool TFmMain::IsFilter(TPaneCommand command) {
  return command == TPaneCommand::DeleteComments || command == TPaneCommand::DeleteDoubles;
}

bool TFmMain::IsWorking() const { return Work->Busy() || !Waiting.empty(); }

void TFmMain::QueuePaneCommand(TPaneCommand command) {
  if (Closing) return;
  Waiting.push_back(command);
  if (Work->Busy()) return;
  BusyDelay->start();
  CancelKey->setEnabled(true);
  StartNextPaneCommand();
}

void TFmMain::StartNextPaneCommand() {
  if (Waiting.empty()) {
    ShowBusy(false);
    return;
  }
  const TPaneCommand command = Waiting.front();
  Waiting.pop_front();
  const uint64_t editsAtStart = Edits;
  Work->Start(PaneJob(command), [this, command, editsAtStart](std::optional<TPaneContent> content) {
    ShowPaneResult(command, std::move(content), editsAtStart);
  });
}

void TFmMain::CancelPaneWork() {
  Waiting.clear();
  Work->Cancel();
  ShowBusy(false);
}

// A filter shares the routing pane's bytes and origins and makes new ones: a cancelled filter
// leaves them as they were.
std::function<TPaneContent(const std::atomic<bool>&)> TFmMain::PaneJob(TPaneCommand command) const {
  if (IsFilter(command)) {
    const bool comments = command == TPaneCommand::DeleteComments;
    return [comments, text = RouteBytes, origins = RouteSource](const std::atomic<bool>&) {
      std::vector<size_t> kept;
      std::string left = comments ? DeleteComments(std::string_view(*text), &kept)
                                  : DeleteDoubles(std::string_view(*text), &kept);
      return PaneContentOf(std::move(left), origins->Kept(kept));
    };
  }
  std::string text = EditorText();
  if (command == TPaneCommand::CheckSyntax) {
    return [text = std::move(text), file = FileName,
            doomDir = GlobalIni.DoomDir](const std::atomic<bool>& cancel) {
      // One line per complaint, in the order the server would make them; each knows its place.
      const TServerState state = ExecuteConfiguration(text, file, doomDir, &cancel);
      std::string lines;
      TRouteOrigins origins;
      for (const TDiagnostic& diagnostic : state.Diagnostics) {
        AppendLine(lines, DiagnosticLine(diagnostic));
        origins.Lines.push_back({static_cast<uint32_t>(origins.Files.size()),
                                 static_cast<uint32_t>(std::max(diagnostic.Line, 1))});
        origins.Files.push_back(diagnostic.File);
      }
      if (state.Diagnostics.empty()) lines = Const::SyntaxClean;
      return PaneContentOf(std::move(lines), std::move(origins));
    };
  }
  // The effective configuration is made in one pass, comments left out as the files are
  // routed, so that the pane is filled once, with the final text.
  const bool effective = command == TPaneCommand::Effective;
  return [effective, text = std::move(text), file = FileName,
          doomDir = GlobalIni.DoomDir](const std::atomic<bool>& cancel) {
    const auto build = effective ? BuildEffectiveReport : BuildRoutingReport;
    TRouting routing =
        build(text, file, doomDir, MaxRoutingSize, true, MaxRoutingRead, "\r\n", &cancel);
    if (cancel) return TPaneContent{};
    return PaneContentOf(std::move(routing.Text), std::move(routing.Origins));
  };
}

void TFmMain::ShowPaneResult(TPaneCommand command, std::optional<TPaneContent> content,
                             uint64_t editsAtStart) {
  if (!content) {
    CancelPaneWork();
    User().ShowMessage(Const::MsgPaneWorkFailed);
    return;
  }
  const bool filter = IsFilter(command);
  const TPaneHeaders headers = filter                                 ? RouteHeaders
                               : command == TPaneCommand::CheckSyntax ? TPaneHeaders::None
                                                                      : TPaneHeaders::Open;
  ShowInRoutePane(std::move(*content), headers);
  // A filter keeps the colour; a text edited while it was routed is out of date at once.
  if (!filter) SetRouteGrey(Edits != editsAtStart);
  FitRoutePane();
  StartNextPaneCommand();
}

// At the top right of the panes, clear of the scroll bar.
void TFmMain::PlaceBusySign() {
  const QRect panes = centralWidget()->geometry();
  const int inset = MeRoute->verticalScrollBar()->sizeHint().width() + 8;
  LbBusy->move(std::max(panes.left(), panes.right() - inset - LbBusy->width()), panes.top() + 8);
}

void TFmMain::ShowBusy(bool busy) {
  if (!busy) {
    BusyDelay->stop();
    CancelKey->setEnabled(false);
  }
  if (busy == BusyShown) return;
  BusyShown = busy;
  if (busy) {
    LbBusy->adjustSize();
    PlaceBusySign();
    LbBusy->raise();
    LbBusy->show();
    QApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    LbBusy->hide();
    QApplication::restoreOverrideCursor();
  }
}

// A header opens the file it names at its first line; one that cannot be read goes to the
// exec line that named it, as its error line does. The top header names the configuration.
std::optional<TFmMain::TSourcePlace> TFmMain::SourceOf(int paneLine) const {
  if (paneLine < 0 || static_cast<size_t>(paneLine) >= RouteSource->Lines.size()) return {};
  const TLineOrigin origin = RouteSource->Lines[paneLine];
  if (origin.File >= RouteSource->Files.size()) return {};
  TSourcePlace place{RouteSource->Files[origin.File], static_cast<int>(origin.Line)};
  if (origin.Line == 0) {
    place.Line = 1;
    return place;
  }
  if (RouteHeaders != TPaneHeaders::Open) return place;
  const std::string line =
      FromPane(MeRoute->document()->findBlockByNumber(paneLine).text(), RouteEncoding);
  if (const std::optional<std::string_view> named = HeaderName(line);
      named && MayReadFile(*named, MaxDocumentSize))
    place = {std::string(*named), 1};
  return place;
}

void TFmMain::GoToSource(int paneLine) {
  const std::optional<TSourcePlace> place = SourceOf(paneLine);
  if (!place || Closing) return;
  const bool isDocument =
      place->File == FileName || (FileName != Unset && place->File != Unset &&
                                  AbsoluteFilePath(place->File) == AbsoluteFilePath(FileName));
  if (!isDocument) {
    if (place->File == Unset) return;  // an untitled text the editor no longer holds
    // A file gone since is said at once, before the prompt, and the document stays.
    if (!MayReadFile(place->File, MaxDocumentSize)) {
      User().ShowMessage(std::string(Const::MsgFileNotFound) + place->File);
      return;
    }
    if (!OpenPath(place->File)) return;
  }
  ShowEditorLine(place->Line);
}

// The caret at the start of the line (the last one when the text has fewer), in view.
void TFmMain::ShowEditorLine(int line) {
  QTextBlock block = MeEdit->document()->findBlockByNumber(line - 1);
  if (!block.isValid()) block = MeEdit->document()->lastBlock();
  MeEdit->setTextCursor(QTextCursor(block));
  MeEdit->centerCursor();
  FocusEditor();
}

// ---- Flags and launch ----

void TFmMain::EditDmFlags(uint8_t kind) {
  FmDmFlags->SetKind(kind);
  const std::string text = EditorText();
  FmDmFlags->StartEdit(text, PaneCaretOffset(*MeEdit, Encoding));
  if (Gui().ExecModal(*FmDmFlags) != QDialog::Accepted) return;
  const std::string result = FmDmFlags->ResultText();
  if (result != text) SetPaneBytes(*MeEdit, result, Encoding, true);
  SetPaneCaret(*MeEdit, FmDmFlags->CaretPos(), Encoding);
}

void TFmMain::SaveAndRun() {
  if (Modified) SaveFileAs();
  if (Modified || FileName == Unset) {
    User().ShowMessage(Const::MsgSaveFirst);
    return;
  }
  if (Closing) return;
  FmRun->SetRunFileName(FileName);
  const int result = Gui().ExecModal(*FmRun);
  Ignore(result);
}

// ---- Menu handlers ----

void TFmMain::MMNewClick() { NewFile(); }
void TFmMain::MMOpenClick() { OpenFile(); }
void TFmMain::MMSaveClick() { Ignore(SaveFile()); }
void TFmMain::MMSaveAsClick() { Ignore(SaveFileAs()); }
void TFmMain::Saveroutingas1Click() { ExportRouting(); }
void TFmMain::MMRecentClearClick() { SetRecentFiles({}); }
void TFmMain::MMPrefClick() { EditPreferences(); }
void TFmMain::MMAboutClick() { ShowAbout(); }
void TFmMain::MMQuitClick() { close(); }

void TFmMain::MMRouteClick() { QueuePaneCommand(TPaneCommand::Route); }
void TFmMain::MMDelCommentsClick() { QueuePaneCommand(TPaneCommand::DeleteComments); }
void TFmMain::MMDelDoubClick() { QueuePaneCommand(TPaneCommand::DeleteDoubles); }
void TFmMain::MMDelBothClick() { QueuePaneCommand(TPaneCommand::Effective); }

void TFmMain::MMDmFlagsClick() { EditDmFlags(1); }
void TFmMain::MMDmFlags2Click() { EditDmFlags(2); }
void TFmMain::MMDmFlags3Click() { EditDmFlags(3); }
void TFmMain::MMChSyntaxClick() { QueuePaneCommand(TPaneCommand::CheckSyntax); }
void TFmMain::MMRunClick() { SaveAndRun(); }
