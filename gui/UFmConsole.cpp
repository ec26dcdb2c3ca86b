// The console window: the watched server of the core driven by a timer, its output appended
// in batches to a bounded pane, and the questions of closing it and the editor.
#include "gui/UFmConsole.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTextCursor>
#include <algorithm>
#include <chrono>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "core/run/URelay.h"
#include "core/run/UServerStart.h"
#include "core/settings/UIni.h"
#include "core/settings/UState.h"
#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UIgnore.h"
#include "core/text/UUser.h"
#include "gui/UQtText.h"

namespace {

// The pane keeps at least this many lines; older ones are dropped as new ones come.
constexpr int ScrollBackLines = 100000;
// One round reads at most this much, so that a flood of output never holds the window.
constexpr size_t BytesPerRound = size_t{256} << 10;
// At 50 ms there are 20 rounds a second, so with 256 KiB each the timer reads at most 5 MiB a
// second; further output waits for later rounds. StopAndWait uses the same step.
constexpr int RoundMs = 50;

// The constructor reads these keys and SaveRestartOption writes them. A renamed key would lose the
// choice the user has stored.
constexpr std::string_view KeyRestartOn = "console.restart";
constexpr std::string_view KeyRestartCount = "console.restart.count";
constexpr std::string_view KeyRestartMinutes = "console.restart.minutes";
// The limits hold both for the values read from the state file and for the spin boxes, so a stored
// value out of range cannot disagree with what its box shows.
constexpr int MaxRestartCount = 1000;
constexpr int MaxRestartMinutes = 10000;

// The open console windows in the order they were made. The constructor adds and the destructor
// removes; the list does not own them.
std::vector<TFmConsole*> Windows;

std::string StateFile() { return StateFilePath(GlobalIni.IniFile()); }

std::string FileNameOf(const std::string& path) { return path.substr(FolderPart(path).size()); }

// The command-line tool beside the editor, which hosts (Windows) or keeps (POSIX) each server
// and relays a server left running.
std::string RelayProgram() {
  std::string dir = PathFromQt(QCoreApplication::applicationDirPath());
  // A program folder that is a root already ends in a separator, and a second one is not added.
  if (!dir.empty() && !IsPathSeparator(dir.back())) dir += '/';
#ifdef _WIN32
  return dir + "vostrel-cli.exe";
#else
  return dir + "vostrel-cli";
#endif
}

}  // namespace

// Builds the window and its console but starts no server; Start does that. The window has no
// parent and deletes itself when closed, so it must be created with new, and a pointer to it must
// not be used after a close.
TFmConsole::TFmConsole(const TStartCommand& command, const std::string& cfgFile,
                       const std::string& logPath, TConsoleTimes times)
    : QWidget(nullptr, Qt::Window), CfgFile(cfgFile) {
  setObjectName("FmConsole");
  setAttribute(Qt::WA_DeleteOnClose);
  // The callback only collects text in Pending. Whatever calls into the console therefore has to
  // call FlushPending afterwards, or the text stays unseen until the next round.
  Console = std::make_unique<TServerConsole>(
      command, logPath, [this](std::string_view bytes) { Received(bytes); }, times);
  // Set before Start, which needs to know the program that hosts the server.
  Console->SetHost(RelayProgram());
  const TState state = LoadState(StateFile());
  // With nothing stored, restarting is off and the rule is at most 5 restarts in 10 minutes.
  Console->SetRestartOn(state.GetBool(KeyRestartOn, false));
  Console->SetRestartRule(
      {static_cast<int>(state.GetInt(KeyRestartCount, 5, 0, MaxRestartCount)),
       static_cast<int>(state.GetInt(KeyRestartMinutes, 10, 1, MaxRestartMinutes))});

  auto* layout = new QVBoxLayout(this);
  LbLog = new QLabel(this);
  LbLog->setObjectName("LbLog");
  LbLog->setTextInteractionFlags(Qt::TextSelectableByMouse);
  LbLog->setText(Qs(Const::ConsoleLogLabel) +
                 (logPath.empty() ? Qs(Const::ConsoleNoLog) : PathToQt(logPath)));
  MeConsole = new QPlainTextEdit(this);
  MeConsole->setObjectName("MeConsole");
  MeConsole->setReadOnly(true);
  // An undo history would hold on to text that the pane has long dropped.
  MeConsole->setUndoRedoEnabled(false);
  MeConsole->setLineWrapMode(QPlainTextEdit::NoWrap);
  MeConsole->setMaximumBlockCount(ScrollBackLines);
  MeConsole->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  auto* commandRow = new QHBoxLayout;
  EdCommand = new QLineEdit(this);
  EdCommand->setObjectName("EdCommand");
  EdCommand->setPlaceholderText(Qs(Const::ConsoleCommandHint));
  // For the Up and Down keys, which step through the earlier commands.
  EdCommand->installEventFilter(this);
  BtSend = new QPushButton(Qs(Const::ConsoleSend), this);
  BtSend->setObjectName("BtSend");
  commandRow->addWidget(EdCommand, 1);
  commandRow->addWidget(BtSend);

  auto* buttonRow = new QHBoxLayout;
  LbState = new QLabel(this);
  LbState->setObjectName("LbState");
  CbRestart = new QCheckBox(Qs(Const::ConsoleRestartOn), this);
  CbRestart->setObjectName("CbRestart");
  // The check box and the spin boxes get their values before their signals are connected below, so
  // that opening a window does not write the option back.
  CbRestart->setChecked(Console->IsRestartOn());
  CbRestart->setToolTip(Qs(Const::ConsoleRestartTip));
  // "at most [5] times in [10] minutes", beside the check box it belongs to.
  SpRestartCount = new QSpinBox(this);
  SpRestartCount->setObjectName("SpRestartCount");
  SpRestartCount->setRange(0, MaxRestartCount);
  SpRestartCount->setValue(Console->RestartRule().Count);
  SpRestartCount->setPrefix(Qs(Const::ConsoleRestartCountPrefix));
  SpRestartCount->setSuffix(Qs(Const::ConsoleRestartCountSuffix));
  SpRestartCount->setAccessibleName(Qs(Const::ConsoleRestartCountName));
  SpRestartCount->setToolTip(Qs(Const::ConsoleRestartTip));
  SpRestartMinutes = new QSpinBox(this);
  SpRestartMinutes->setObjectName("SpRestartMinutes");
  SpRestartMinutes->setRange(1, MaxRestartMinutes);
  SpRestartMinutes->setValue(Console->RestartRule().Minutes);
  SpRestartMinutes->setSuffix(Qs(Const::ConsoleRestartMinutesSuffix));
  SpRestartMinutes->setAccessibleName(Qs(Const::ConsoleRestartMinutesName));
  SpRestartMinutes->setToolTip(Qs(Const::ConsoleRestartTip));
  BtRestart = new QPushButton(Qs(Const::ConsoleRestart), this);
  BtRestart->setObjectName("BtRestart");
  BtStop = new QPushButton(Qs(Const::ConsoleStop), this);
  BtStop->setObjectName("BtStop");
  buttonRow->addWidget(LbState, 1);
  buttonRow->addWidget(CbRestart);
  buttonRow->addWidget(SpRestartCount);
  buttonRow->addWidget(SpRestartMinutes);
  buttonRow->addWidget(BtRestart);
  buttonRow->addWidget(BtStop);

  layout->addWidget(LbLog);
  layout->addWidget(MeConsole, 1);
  layout->addLayout(commandRow);
  layout->addLayout(buttonRow);

  connect(EdCommand, &QLineEdit::returnPressed, this, &TFmConsole::EdCommandReturn);
  connect(BtSend, &QPushButton::clicked, this, &TFmConsole::EdCommandReturn);
  connect(BtStop, &QPushButton::clicked, this, &TFmConsole::BtStopClick);
  connect(BtRestart, &QPushButton::clicked, this, &TFmConsole::BtRestartClick);
  connect(CbRestart, &QCheckBox::toggled, this, &TFmConsole::CbRestartToggled);
  connect(SpRestartCount, &QSpinBox::valueChanged, this, &TFmConsole::SpRestartChanged);
  connect(SpRestartMinutes, &QSpinBox::valueChanged, this, &TFmConsole::SpRestartChanged);
  connect(&Timer, &QTimer::timeout, this, &TFmConsole::Pump);
  Timer.setInterval(RoundMs);

  // Ctrl+W closes the window, as in other programs with several windows.
  auto* closer = new QShortcut(QKeySequence::Close, this);
  connect(closer, &QShortcut::activated, this, &QWidget::close);
  // Focus given to the window goes to the command line; StartConsole relies on this.
  setFocusProxy(EdCommand);

  resize(760, 480);
  Windows.push_back(this);
  ShowState();
}

// The window leaves the list first, so that while the server is being stopped nobody finds a
// half-destroyed window through All.
TFmConsole::~TFmConsole() {
  std::erase(Windows, this);
  // A window goes only once its server has ended or been handed over; one still running here
  // (the program ends without asking) is stopped rather than left without a reader.
  if (Console->IsActive()) StopAndWait();
}

const std::vector<TFmConsole*>& TFmConsole::All() { return Windows; }

// Output and state are shown even when the start fails, but the timer runs only for a started
// server. The result is passed on for the caller to test with IsStarted.
int TFmConsole::Start() {
  const int result = Console->Start();
  FlushPending();
  ShowState();
  if (IsStarted(result)) Timer.start();
  return result;
}

// Names the server in the questions and in the message about a port in use: file name, then
// process number and port in brackets.
std::string TFmConsole::Description() const {
  std::string text = FileNameOf(CfgFile);
  text.append(" (")
      .append(Const::MsgServerProcess)
      .append(" ")
      .append(std::to_string(Console->ProcessId()))
      .append(", ")
      .append(Const::ConsolePort)
      .append(std::to_string(ServerPort(Console->Command())))
      .append(")");
  return text;
}

// One round of the timer. The 0 asks for no waiting, as this runs in the window's own thread. The
// text is flushed and the state shown before the end is tested, so the last lines are in the pane
// when the timer stops.
void TFmConsole::Pump() {
  Console->Pump(0, BytesPerRound);
  FlushPending();
  ShowState();
  if (!Console->IsActive()) {
    Timer.stop();
    // The console is no longer active, so closeEvent accepts without a question. Nothing may
    // follow this call that relies on the window staying open.
    if (CloseWhenEnded) close();
  }
}

// One decoder serves the whole stream, since a read may end in the middle of a character. Carriage
// returns are removed because the text cursor takes a lone one as a line break: a CR LF split
// between two batches would leave an empty line.
void TFmConsole::Received(std::string_view bytes) {
  QString text = Decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  text.remove(QChar('\r'));
  Pending += text;
}

// The whole batch in one insertion; the view follows the end only when it stood there.
void TFmConsole::FlushPending() {
  if (Pending.isEmpty()) return;
  QScrollBar* bar = MeConsole->verticalScrollBar();
  // Must be read before the insertion, which raises the maximum: a view that stood at the end
  // would then seem to be scrolled up.
  const bool atEnd = bar->value() == bar->maximum();
  // A separate cursor, so that what the user has selected in the pane to copy is not lost with
  // each batch.
  QTextCursor cursor(MeConsole->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(Pending);
  Pending.clear();
  if (atEnd) bar->setValue(bar->maximum());
}

// Brings the label, the title and the buttons in line with the console. Whatever changes the
// console's state calls it afterwards, and so does each timer round, which catches a server that
// ends by itself.
void TFmConsole::ShowState() {
  const std::string name = FileNameOf(CfgFile);
  std::string state;
  switch (Console->State()) {
    case TConsoleState::Running:
      state = StartedMessage(Console->ProcessId());
      break;
    case TConsoleState::Stopping:
      state = Const::ConsoleStopping;
      break;
    case TConsoleState::Waiting:
      state = Const::ConsoleWaiting;
      break;
    case TConsoleState::Idle:
    case TConsoleState::Ended:
      // Before the first start there is no end to tell of, and the label stays empty.
      if (Console->LastEnd())
        state = EndMessage(*Console->LastEnd())
                    .append(Const::ConsoleEndedAt)
                    .append(Console->EndTime());
      break;
  }
  LbState->setText(Qs(state));
  std::string title = name;
  if (Console->ProcessId() > 0)
    title.append(" - ")
        .append(Const::MsgServerProcess)
        .append(" ")
        .append(std::to_string(Console->ProcessId()));
  title.append(" - ").append(Const::ConsoleCaption);
  setWindowTitle(PathToQt(title));
  const bool running = Console->State() == TConsoleState::Running;
  // Commands can still be typed while the server is stopping. BtRestart is not touched here: it
  // stays usable after the server has ended, which is how a dead one is brought back.
  EdCommand->setEnabled(running || Console->State() == TConsoleState::Stopping);
  BtSend->setEnabled(EdCommand->isEnabled());
  BtStop->setEnabled(Console->IsActive());
}

// Serves both the Return key and the Send button; an empty line is not sent.
void TFmConsole::EdCommandReturn() {
  const QString line = EdCommand->text();
  if (line.isEmpty()) return;
  // A command repeated directly is kept once: "status", "status", "users" leaves two entries.
  // HistoryAt then stands one past the newest, where the next Up begins.
  if (History.empty() || History.back() != line) History.push_back(line);
  HistoryAt = History.size();
  EdCommand->clear();
  Console->Send(FromPane(line, TTextEncoding::Utf8));
  // Shows at once any text the console handed over during the sending, without waiting for the
  // timer.
  FlushPending();
}

// HistoryAt runs from 0, the oldest, to the size of the history, which stands for an empty line.
// With 3 entries it starts at 3: Up shows entry 2, the newest, and Down goes back to the empty
// line. At either end it stays put. Text typed but not sent is replaced and not kept.
void TFmConsole::HistoryStep(int step) {
  if (History.empty()) return;
  if (step < 0 && HistoryAt > 0) --HistoryAt;
  if (step > 0 && HistoryAt < History.size()) ++HistoryAt;
  EdCommand->setText(HistoryAt < History.size() ? History[HistoryAt] : QString());
}

bool TFmConsole::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EdCommand && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      HistoryStep(key == Qt::Key_Up ? -1 : 1);
      // The key is used up here, so the line edit does not see it.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Only begins the stop. The timer goes on pumping until the server has ended, so the window stays
// responsive meanwhile.
void TFmConsole::BtStopClick() {
  Console->Stop();
  FlushPending();
  ShowState();
}

void TFmConsole::BtRestartClick() {
  Console->Restart();
  FlushPending();
  ShowState();
  // Pump stopped the timer if the server had ended. Starting it while it runs only begins its
  // interval again, and if the restart brought nothing up, the next round stops it.
  Timer.start();
}

void TFmConsole::CbRestartToggled(bool on) {
  Console->SetRestartOn(on);
  SaveRestartOption();
}

// A new rule counts from now on: restarts already made within its window count against it.
void TFmConsole::SpRestartChanged() {
  // Both boxes are read, whichever changed, because the rule is set as a whole.
  Console->SetRestartRule({SpRestartCount->value(), SpRestartMinutes->value()});
  SaveRestartOption();
}

// The option is the editor's for every console: the next window opens with it.
void TFmConsole::SaveRestartOption() const {
  TState changes;
  changes.SetBool(KeyRestartOn, Console->IsRestartOn());
  changes.SetInt(KeyRestartCount, Console->RestartRule().Count);
  changes.SetInt(KeyRestartMinutes, Console->RestartRule().Minutes);
  Ignore(UpdateState(StateFile(), changes));  // an option; the server runs on without it
}

// Gives a running server to the relay program, so that it outlives this window. It must come
// before the window is destroyed, and the release must leave the console inactive, or the
// destructor would stop the server just handed over.
void TFmConsole::LeaveRunning() {
  if (!Console->IsActive()) return;
  // Taken before the release, while the console still has its server; the relay carries on with
  // the same log.
  const std::string log = Console->LogPath();
  const TReleasedProcess server = Console->Release();
  if (!StartRelay(RelayProgram(), server, log)) {
    // Without a relay the server still runs; its output has no reader left.
  }
#ifndef _WIN32
  // The relay holds the terminal and the keeper's status pipe now; this program's copies go.
  if (server.Output >= 0) ::close(static_cast<int>(server.Output));
  if (server.Status >= 0) ::close(server.Status);
#endif
}

// Blocks the caller until the server has ended or 15 seconds have passed, pumping the console
// itself because the timer cannot fire meanwhile. For the destructor and the program's exit only;
// BtStopClick is the way to stop without freezing the window.
void TFmConsole::StopAndWait() {
  Console->Stop();
  // Quit, then SIGTERM, then SIGKILL: the console's own deadlines bound the wait.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (Console->IsActive() && Console->State() != TConsoleState::Waiting &&
         std::chrono::steady_clock::now() < until)
    Console->Pump(RoundMs, BytesPerRound);
  // The loop also leaves when the console is waiting to restart; this second Stop is for that
  // state, so that no new server comes up.
  if (Console->State() == TConsoleState::Waiting) Console->Stop();
  // The window is about to go, so the text collected while waiting is not put into the pane.
  Pending.clear();
}

void TFmConsole::closeEvent(QCloseEvent* event) {
  // After a Yes, CloseWhenEnded lets a second close through without asking again. If the server is
  // still stopping then, the destructor waits for it.
  if (!Console->IsActive() || CloseWhenEnded) {
    event->accept();
    return;
  }
  const std::string question =
      std::string(Const::MsgConsoleStillRuns).append(Description()).append(Const::MsgConsoleStopIt);
  switch (User().MessageDlg(question, TMsgDlgType::Warning, mbYes | mbNo | mbCancel)) {
    case TModalResult::Yes:
      // The window goes once the server has ended, so that its last lines are seen.
      CloseWhenEnded = true;
      // CloseWhenEnded is set by now, so the round of Pump that sees the end closes the window.
      // The event is refused for the moment, unless the server has already ended when this
      // returns.
      BtStopClick();
      event->ignore();
      if (!Console->IsActive()) event->accept();
      return;
    case TModalResult::No:
      // Has to precede the accept: closing deletes the window, and the destructor stops a server
      // that is still its own.
      LeaveRunning();
      event->accept();
      return;
    // Cancel, like any other answer, keeps the window and its server as they are.
    default:
      event->ignore();
      return;
  }
}

// Gives the new window, or nullptr when no server was started, in which case any message has
// already been shown. The window belongs to itself and is gone after its close, so the caller must
// not delete it.
TFmConsole* StartConsole(const TStartCommand& command, const std::string& cfgFile) {
  const int port = ServerPort(command);
  // Looks only at consoles of this program with an active server. One whose server has ended keeps
  // its window but does not block its port.
  for (TFmConsole* other : TFmConsole::All())
    if (other->Server().IsActive() && ServerPort(other->Server().Command()) == port) {
      User().ShowMessage(std::string(Const::MsgPortTaken)
                             .append(std::to_string(port))
                             .append(Const::MsgPortTakenBy)
                             .append(other->Description())
                             .append(Const::MsgPortTakenEnd));
      other->raise();
      return nullptr;
    }
  auto* window =
      new TFmConsole(command, cfgFile, ConsoleLogPath(cfgFile, FolderPart(GlobalIni.IniFile())));
  const int result = window->Start();
  if (!IsStarted(result)) {
    const std::string_view message = RunResultMessage(result);
    // An empty message means that the result has nothing to tell the user.
    if (!message.empty()) User().ShowMessage(message);
    // The window was not shown yet, so it is deleted directly and no question about closing comes
    // up.
    delete window;
    return nullptr;
  }
  window->show();
  window->activateWindow();
  window->setFocus();
  return window;
}

// True when the exit may go on. stopThem then tells what EndConsolesForExit is to do, and it has a
// meaning only with that answer: after Cancel it is still true. With no active server there is no
// question.
bool AskConsolesBeforeExit(bool& stopThem) {
  stopThem = true;
  std::string list;
  for (TFmConsole* window : TFmConsole::All())
    if (window->Server().IsActive()) list.append("\r").append(window->Description());
  if (list.empty()) return true;
  const std::string question = std::string(Const::MsgServersStillRun)
                                   .append(list)
                                   .append("\r\r")
                                   .append(Const::MsgStopServers);
  switch (User().MessageDlg(question, TMsgDlgType::Warning, mbYes | mbNo | mbCancel)) {
    case TModalResult::Yes:
      return true;
    case TModalResult::No:
      stopThem = false;
      return true;
    default:
      return false;
  }
}

void EndConsolesForExit(bool stopThem) {
  // A copy, because each delete below takes its window out of the list and would upset a loop over
  // the original.
  const std::vector<TFmConsole*> windows = TFmConsole::All();
  for (TFmConsole* window : windows) {
    // Two passes keep the exit short: three servers that each need 4 seconds to quit take about 4
    // together, where stopping them one after the other would take 12.
    if (stopThem)
      window->Server().Stop();
    else
      window->LeaveRunning();
  }
  // All of them asked to quit at once; then each is waited for.
  for (TFmConsole* window : windows) {
    if (stopThem) window->StopAndWait();
    // Deleted and not closed, so closeEvent does not ask again for each window what
    // AskConsolesBeforeExit has already asked for all.
    delete window;
  }
}
