// The routing pane: its content, the queue of commands that fill it, the busy sign, and the
// way back from a line to its source.
#include "gui/URoutePane.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <cctype>

#include "core/effective/UEngine.h"
#include "core/route/UCheck.h"
#include "core/route/URouteCfg.h"
#include "core/run/ULastStart.h"
#include "core/run/ULaunch.h"
#include "core/settings/UIni.h"
#include "core/settings/UState.h"
#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UTxtFile.h"
#include "core/text/UUser.h"
#include "gui/UColours.h"
#include "gui/UDocument.h"
#include "gui/UMessageBar.h"
#include "gui/URouteView.h"

namespace {

// A command shows that it is busy once it has run this long.
constexpr int BusyDelayMs = 500;

}  // namespace

TRoutePane::TRoutePane(QMainWindow& window, QWidget& panes, TRouteView& meRoute,
                       TDocument& document)
    : QObject(&window), Panes(panes), MeRoute(meRoute), Document(document) {
  // Enter or a double-click on a line opens where it came from, once the event is done, so
  // that the prompt does not open inside it.
  connect(&MeRoute, &TRouteView::LineActivated, this, [this](int line) {
    QMetaObject::invokeMethod(
        this, [this, line] { GoToSource(line); }, Qt::QueuedConnection);
  });
  // A view emptied from outside (a test, a tool) holds no routing any more.
  connect(&MeRoute, &TRouteView::Cleared, this,
          [this] { Content = std::make_shared<const TPaneContent>(); });
  SetRouteGrey(true);

  Work = new TPaneWork(this);
  Work->setObjectName("PaneWork");
  BusyDelay = new QTimer(this);
  BusyDelay->setSingleShot(true);
  BusyDelay->setInterval(BusyDelayMs);
  connect(BusyDelay, &QTimer::timeout, this, [this] { ShowBusy(IsWorking()); });
  // Over the top of the panes, since the routing pane may have no height at all.
  LbBusy = new QLabel(Qs(Const::PaneBusy), &window);
  LbBusy->setObjectName("LbBusy");
  LbBusy->setAutoFillBackground(true);
  LbBusy->setFrameShape(QFrame::StyledPanel);
  LbBusy->setMargin(4);
  LbBusy->hide();
  CancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
  CancelKey->setContext(Qt::WindowShortcut);
  CancelKey->setEnabled(false);
  connect(CancelKey, &QShortcut::activated, this, &TRoutePane::CancelPaneWork);
}

void TRoutePane::SetRouteGrey(bool grey) {
  Grey = grey;
  MeRoute.SetGrey(grey);  // an out-of-date routing shows in grey alone
}

void TRoutePane::ClearAll() {
  CancelPaneWork();
  ShowInRoutePane(TPaneContent{});
  if (Bar) Bar->Dismiss();
}

void TRoutePane::DocumentLoaded() {
  if (!OpeningSource) ClearAll();
}

// A cut routing says so over the pane, not only in its last line; what a filter or Delete
// both makes of it is the cut routing's as well.
void TRoutePane::AnnounceCut(TPaneCommand command) {
  if (!Bar) return;
  if (!Content->Cut)
    Bar->Dismiss();
  else
    Bar->Show(Qs(command == TPaneCommand::Route ? Const::BarCut : Const::BarCutEffective),
              TMessageBar::TKind::Warning);
}

// The text before is let go first: the view and the new text need the room.
void TRoutePane::ShowInRoutePane(TPaneContent content) {
  MeRoute.Clear();
  Content.reset();
  Content = std::make_shared<const TPaneContent>(std::move(content));
  MeRoute.SetText(std::shared_ptr<const std::string>(Content, &Content->Bytes),
                  std::shared_ptr<const std::vector<uint32_t>>(Content, &Content->Starts),
                  Content->Encoding);
}

bool TRoutePane::IsFilter(TPaneCommand command) {
  return command == TPaneCommand::DeleteComments || command == TPaneCommand::DeleteDoubles;
}

bool TRoutePane::IsWorking() const { return Work->Busy() || !Waiting.empty(); }

void TRoutePane::QueuePaneCommand(TPaneCommand command) {
  if (Document.IsClosing()) return;
  Waiting.push_back(command);
  if (Work->Busy()) return;
  BusyDelay->start();
  CancelKey->setEnabled(true);
  StartNextPaneCommand();
}

void TRoutePane::StartNextPaneCommand() {
  if (Waiting.empty()) {
    ShowBusy(false);
    return;
  }
  const TPaneCommand command = Waiting.front();
  Waiting.pop_front();
  const uint64_t editsAtStart = Document.Edits();
  Work->Start(PaneJob(command), [this, command, editsAtStart](std::optional<TPaneContent> content) {
    ShowPaneResult(command, std::move(content), editsAtStart);
  });
}

void TRoutePane::CancelPaneWork() {
  Waiting.clear();
  Work->Cancel();
  ShowBusy(false);
}

void TRoutePane::EndPaneWork() {
  CancelPaneWork();
  Work->WaitForThreads();
}

// A filter shares the routing pane's bytes and origins and makes new ones: a cancelled filter
// leaves them as they were.
std::function<TPaneContent(const std::atomic<bool>&)> TRoutePane::PaneJob(
    TPaneCommand command) const {
  if (IsFilter(command)) {
    const bool comments = command == TPaneCommand::DeleteComments;
    return [comments, text = std::shared_ptr<const std::string>(Content, &Content->Bytes),
            origins = std::shared_ptr<const TRouteOrigins>(Content, &Content->Origins)](
               const std::atomic<bool>&) {
      TEngineAsk ask;
      ask.Form = comments ? TEngineForm::DeleteComments : TEngineForm::DeleteDoubles;
      ask.Text = *text;
      ask.TextOrigins = origins.get();
      TEngineResult left = RunEngine(ask);
      return PaneContentOf(std::move(left.Text), std::move(left.Origins));
    };
  }
  std::string text = Document.EditorText();
  if (command == TPaneCommand::CheckSyntax) {
    // The launch of the last start's ticks on the editor's text, unsaved changes included.
    TRunChoices choices = LoadLastStart(StateFilePath(GlobalIni.IniFile()));
    choices.RunFileName = Document.FileName();
    return [text = std::move(text), args = LaunchArguments(LaunchOf("", "", choices)),
            doomDir = GlobalIni.DoomDir](const std::atomic<bool>& cancel) {
      // One line per finding, in the order the server would meet them; each knows its place,
      // but the command line's, which stand in no file.
      TEngineAsk ask;
      ask.Form = TEngineForm::Values;
      ask.Text = text;
      ask.LaunchArgs = args;
      ask.DoomDir = doomDir;
      ask.Cancel = &cancel;
      const TLaunchCheck check = RunEngine(ask).Check;
      std::string lines;
      TRouteOrigins origins;
      for (const TDiagnostic& finding : check.Findings) {
        AppendLine(lines, FindingLine(finding));
        const bool inFile = finding.File != CommandLineName;
        origins.Lines.push_back({inFile ? static_cast<uint32_t>(origins.Files.size()) : UINT32_MAX,
                                 static_cast<uint32_t>(std::max(finding.Line, 0))});
        if (inFile) origins.Files.push_back(finding.File);
      }
      if (check.Findings.empty()) lines = Const::SyntaxClean;
      return PaneContentOf(std::move(lines), std::move(origins));
    };
  }
  // The effective configuration is made in one pass, comments left out as the files are
  // routed, so that the pane is filled once, with the final text.
  const bool effective = command == TPaneCommand::Effective;
  return [effective, text = std::move(text), file = Document.FileName(),
          doomDir = GlobalIni.DoomDir](const std::atomic<bool>& cancel) {
    TEngineAsk ask;
    ask.Form = effective ? TEngineForm::Effective : TEngineForm::Route;
    ask.Text = text;
    ask.FileName = file;
    ask.DoomDir = doomDir;
    ask.WithOrigins = true;
    ask.Cancel = &cancel;
    TEngineResult routing = RunEngine(ask);
    if (cancel) return TPaneContent{};
    return PaneContentOf(std::move(routing.Text), std::move(routing.Origins));
  };
}

void TRoutePane::ShowPaneResult(TPaneCommand command, std::optional<TPaneContent> content,
                                uint64_t editsAtStart) {
  if (!content) {
    CancelPaneWork();
    User().ShowMessage(Const::MsgPaneWorkFailed);
    return;
  }
  // In a routing a header line opens the file it names; a filter keeps what its text did.
  const bool filter = IsFilter(command);
  content->Headers = filter                                 ? Content->Headers
                     : command == TPaneCommand::CheckSyntax ? TPaneHeaders::None
                                                            : TPaneHeaders::Open;
  ShowInRoutePane(std::move(*content));
  AnnounceCut(command);
  // A filter keeps the colour; a text edited while it was routed is out of date at once.
  if (!filter) SetRouteGrey(Document.Edits() != editsAtStart);
  emit Filled();
  if (command == TPaneCommand::CheckSyntax) {
    // A complaint that names its line ("FILE:LINE: ...") marks it; one about the whole
    // configuration (no line) marks none.
    std::vector<int> lines;
    const TRouteOrigins& origins = Content->Origins;
    for (size_t i = 0; i < origins.Lines.size(); ++i) {
      const TLineOrigin origin = origins.Lines[i];
      if (origin.File >= origins.Files.size()) continue;
      const std::string& file = origins.Files[origin.File];
      const std::string_view text = MeRoute.LineBytes(static_cast<int>(i));
      const bool namesLine = text.size() > file.size() + 1 && text.starts_with(file) &&
                             text[file.size()] == ':' &&
                             std::isdigit(static_cast<unsigned char>(text[file.size() + 1]));
      if (namesLine && Document.IsDocument(file)) lines.push_back(static_cast<int>(origin.Line));
    }
    emit SyntaxMarks(lines);
  }
  StartNextPaneCommand();
}

// At the top right of the panes, clear of the scroll bar.
void TRoutePane::PlaceBusySign() {
  if (!BusyShown) return;
  const QRect panes = Panes.geometry();
  const int inset = MeRoute.verticalScrollBar()->sizeHint().width() + 8;
  LbBusy->move(std::max(panes.left(), panes.right() - inset - LbBusy->width()), panes.top() + 8);
}

void TRoutePane::ShowBusy(bool busy) {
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
std::optional<TRoutePane::TSourcePlace> TRoutePane::SourceOf(int paneLine) const {
  const TRouteOrigins& source = Content->Origins;
  if (paneLine < 0 || static_cast<size_t>(paneLine) >= source.Lines.size()) return {};
  const TLineOrigin origin = source.Lines[paneLine];
  if (origin.File >= source.Files.size()) return {};
  TSourcePlace place{source.Files[origin.File], static_cast<int>(origin.Line)};
  if (origin.Line == 0) {
    place.Line = 1;
    return place;
  }
  if (Content->Headers != TPaneHeaders::Open) return place;
  if (const std::optional<std::string_view> named = HeaderName(MeRoute.LineBytes(paneLine));
      named && MayReadFile(*named, MaxDocumentSize))
    place = {std::string(*named), 1};
  return place;
}

void TRoutePane::GoToSource(int paneLine) {
  const std::optional<TSourcePlace> place = SourceOf(paneLine);
  if (!place || Document.IsClosing()) return;
  if (!Document.IsDocument(place->File)) {
    if (place->File == Unset) return;  // an untitled text the editor no longer holds
    // A file gone since is said at once, before the prompt, and the document stays.
    if (!MayReadFile(place->File, MaxDocumentSize)) {
      User().ShowMessage(std::string(Const::MsgFileNotFound) + place->File);
      return;
    }
    OpeningSource = true;
    const bool opened = Document.OpenPath(place->File);
    OpeningSource = false;
    if (!opened) return;
  }
  Document.ShowEditorLine(place->Line);
}
