// The run dialog: the PWADs and the arguments beside each other, the command they give, and
// below the buttons, the file to run and the Additional Arguments. It collects the choices,
// hands them to the core and keeps the remembered lists in the settings.
#include "gui/UFmRun.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <algorithm>

#include "core/run/ULastStart.h"
#include "core/run/UServerStart.h"
#include "core/settings/UIni.h"
#include "core/settings/UState.h"
#include "core/text/UConst.h"
#include "core/text/UIgnore.h"
#include "core/text/UUser.h"
#include "gui/UColours.h"
#include "gui/UFmConsole.h"
#include "gui/UQtText.h"

TFmRun* FmRun = nullptr;

namespace {

constexpr int MinOuter = 320;  // the smallest outer width and height

QFrame* Panel(QWidget* parent, const char* name, bool lowered) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  if (lowered) panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return panel;
}

QWidget* Spacer(QWidget* parent, const char* name, int width, int height) {
  auto* spacer = new QWidget(parent);
  spacer->setObjectName(name);
  if (width > 0) spacer->setFixedWidth(width);
  if (height > 0) spacer->setFixedHeight(height);
  return spacer;
}

QVBoxLayout* Column(QWidget* owner) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

QHBoxLayout* Row(QWidget* owner = nullptr) {
  auto* layout = owner ? new QHBoxLayout(owner) : new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

// A lowered panel with a centred caption along its top and a check list filling the rest.
QListWidget* CaptionedList(QWidget* panel, std::string_view caption, const char* labelName,
                           const char* listName) {
  auto* layout = Column(panel);
  const int frame = static_cast<QFrame*>(panel)->frameWidth();
  layout->setContentsMargins(frame, frame, frame, frame);
  auto* label = new QLabel(Qs(caption), panel);
  label->setObjectName(labelName);
  label->setAlignment(Qt::AlignCenter);
  auto* list = new QListWidget(panel);
  list->setObjectName(listName);
  UseReadableCheckBoxes(*list);
  layout->addWidget(label);
  layout->addWidget(list, 1);
  return list;
}

// A button that Enter elsewhere in the dialog does not press. It may shrink to its text, below
// the style's usual width, so that two lists with their buttons fit the smallest window.
QPushButton* Button(QWidget* parent, std::string_view text, const char* name) {
  auto* button = new QPushButton(Qs(text), parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  QString shown = button->text();
  shown.remove(u'&');
  button->setMinimumWidth(button->fontMetrics().horizontalAdvance(shown) + 12);
  return button;
}

// ---- The remembered lists ----
// Each item shows its entry and holds the entry's bytes unchanged for the start and the
// settings file; the user ticks, edits in place and drags the items.

std::string EntryOf(const QListWidgetItem& item) {
  return item.data(Qt::UserRole).toByteArray().toStdString();
}

void SetEntry(QListWidgetItem& item, const std::string& entry) {
  item.setData(Qt::UserRole, QByteArray(entry.data(), static_cast<qsizetype>(entry.size())));
  item.setText(PathToQt(entry));
}

// A new item is no edit: its making tells no one.
void AddEntry(QListWidget& list, const std::string& entry, Qt::CheckState check) {
  const QSignalBlocker quiet(list);
  auto* item = new QListWidgetItem(&list);
  SetEntry(*item, entry);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                 Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
  item->setCheckState(check);
}

std::string StateFile() { return StateFilePath(GlobalIni.IniFile()); }

constexpr std::string_view DetachedKey = "run.detached";

// Fills a check list from a settings list, oldest entry first (the file's order), the entries
// ticked at the last start ticked again.
void FillFrom(QListWidget& list, const ClassStrList& entries,
              const std::vector<std::string>& ticked) {
  list.clear();
  for (const std::string& entry : OldestFirst(entries)) {
    const bool tick = std::find(ticked.begin(), ticked.end(), entry) != ticked.end();
    AddEntry(list, entry, tick ? Qt::Checked : Qt::Unchecked);
  }
}

std::vector<std::string> Entries(const QListWidget& list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list.count(); ++i) entries.push_back(EntryOf(*list.item(i)));
  return entries;
}

std::vector<std::string> CheckedEntries(const QListWidget& list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->checkState() == Qt::Checked) entries.push_back(EntryOf(*list.item(i)));
  return entries;
}

// Editing in place (double-click, F2), reordering by dragging, and a row of buttons below.
QHBoxLayout* MakeEditable(QListWidget& list) {
  list.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  list.setDragDropMode(QAbstractItemView::InternalMove);
  list.setDefaultDropAction(Qt::MoveAction);
  list.setToolTip(Qs(Const::TipRunLists));
  auto* buttons = Row();
  buttons->setContentsMargins(0, 2, 0, 0);
  buttons->setSpacing(4);
  static_cast<QBoxLayout*>(list.parentWidget()->layout())->addLayout(buttons);
  return buttons;
}

}  // namespace

TFmRun::TFmRun(QWidget* parent) : QDialog(parent) {
  setObjectName("FmRun");
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(Qs(Const::RunCaption));
  setMinimumSize(MinOuter, MinOuter);
  setSizeGripEnabled(true);
  auto* window = Column(this);

  // The two check lists side by side, their boundary draggable.
  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setObjectName("Splitter");
  Splitter->setHandleWidth(3);
  Splitter->setChildrenCollapsible(false);
  PnL = Panel(Splitter, "PnL", true);
  CLPWads = CaptionedList(PnL, Const::RunPwads, "PbPwads", "CLPWads");
  PnR = Panel(Splitter, "PnR", true);
  CLArgs = CaptionedList(PnR, Const::RunArgs, "Label1", "CLArgs");
  Splitter->addWidget(PnL);
  Splitter->addWidget(PnR);
  Splitter->setStretchFactor(1, 1);
  window->addWidget(Splitter, 1);

  // Below each list the buttons that change it: a PWAD comes from a file dialog, an argument
  // from the line beside its button.
  QHBoxLayout* pwadButtons = MakeEditable(*CLPWads);
  BtAddPwad = Button(PnL, Const::RunAddPwad, "BtAddPwad");
  BtRemovePwad = Button(PnL, Const::RunRemove, "BtRemovePwad");
  pwadButtons->addWidget(BtAddPwad);
  pwadButtons->addWidget(BtRemovePwad);
  pwadButtons->addStretch(1);
  QHBoxLayout* argButtons = MakeEditable(*CLArgs);
  EdNewArg = new QLineEdit(PnR);
  EdNewArg->setObjectName("EdNewArg");
  EdNewArg->setPlaceholderText(Qs(Const::RunNewArg));
  BtAddArg = Button(PnR, Const::RunAddArg, "BtAddArg");
  BtRemoveArg = Button(PnR, Const::RunRemove, "BtRemoveArg");
  argButtons->addWidget(EdNewArg, 1);
  argButtons->addWidget(BtAddArg);
  argButtons->addWidget(BtRemoveArg);
  connect(BtAddPwad, &QPushButton::clicked, this, &TFmRun::BtAddPwadClick);
  connect(BtAddArg, &QPushButton::clicked, this, &TFmRun::BtAddArgClick);
  connect(EdNewArg, &QLineEdit::returnPressed, this, &TFmRun::BtAddArgClick);
  ConnectList(*CLPWads, *BtRemovePwad);
  ConnectList(*CLArgs, *BtRemoveArg);

  // The command "&Run Server!" starts, read-only and selectable, with a button that copies it
  // whole; beside its caption the word on the last start.
  PnCommand = Panel(this, "PnCommand", true);
  auto* command = Column(PnCommand);
  command->setContentsMargins(4, 2, 4, 4);
  command->setSpacing(2);
  auto* caption = Row();
  caption->setSpacing(8);
  LbCommand = new QLabel(Qs(Const::RunCommand), PnCommand);
  LbCommand->setObjectName("LbCommand");
  LbStatus = new QLabel(PnCommand);
  LbStatus->setObjectName("LbStatus");
  LbStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
  LbStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  BtCopyCommand = Button(PnCommand, Const::RunCopy, "BtCopyCommand");
  connect(BtCopyCommand, &QPushButton::clicked, this, &TFmRun::BtCopyCommandClick);
  // Off: the server runs in a console window of its own; on: on its own, as before.
  CbDetached = new QCheckBox(Qs(Const::RunDetached), PnCommand);
  CbDetached->setObjectName("CbDetached");
  CbDetached->setToolTip(Qs(Const::TipRunDetached));
  CbDetached->setChecked(LoadState(StateFile()).GetBool(DetachedKey, false));
  connect(CbDetached, &QCheckBox::toggled, this, [](bool on) {
    TState changes;
    changes.SetBool(DetachedKey, on);
    Ignore(UpdateState(StateFile(), changes));  // a convenience: the start goes on without it
  });
  caption->addWidget(LbCommand);
  caption->addWidget(LbStatus, 1);
  caption->addWidget(CbDetached);
  caption->addWidget(BtCopyCommand);
  command->addLayout(caption);
  MeCommand = new QPlainTextEdit(PnCommand);
  MeCommand->setObjectName("MeCommand");
  MeCommand->setReadOnly(true);
  MeCommand->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  MeCommand->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  MeCommand->setFixedHeight(MeCommand->fontMetrics().lineSpacing() * 3 +
                            2 * (MeCommand->frameWidth() + 4));
  command->addWidget(MeCommand);
  // The server runs the "+" arguments before the configuration, so the file has the last word.
  LbOrder = new QLabel(Qs(Const::RunPlusFirst), PnCommand);
  LbOrder->setObjectName("LbOrder");
  LbOrder->setWordWrap(true);
  LbOrder->setVisible(false);
  command->addWidget(LbOrder);
  // What the check of the launch found, and, after an error, the start waiting for a word.
  MeFindings = new QPlainTextEdit(PnCommand);
  MeFindings->setObjectName("MeFindings");
  MeFindings->setReadOnly(true);
  MeFindings->setLineWrapMode(QPlainTextEdit::NoWrap);
  MeFindings->setFixedHeight(MeFindings->fontMetrics().lineSpacing() * 4 +
                             2 * (MeFindings->frameWidth() + 4));
  MeFindings->setVisible(false);
  command->addWidget(MeFindings);
  PnRunAnyway = new QWidget(PnCommand);
  PnRunAnyway->setObjectName("PnRunAnyway");
  auto* anyway = Row(PnRunAnyway);
  anyway->setSpacing(8);
  auto* stops = new QLabel(Qs(Const::RunCheckStops), PnRunAnyway);
  stops->setObjectName("LbRunAnyway");
  stops->setWordWrap(true);
  BtRunAnyway = Button(PnRunAnyway, Const::RunAnyway, "BtRunAnyway");
  BtCancelStart = Button(PnRunAnyway, Const::RunCancelStart, "BtCancelStart");
  connect(BtRunAnyway, &QPushButton::clicked, this, &TFmRun::BtRunAnywayClick);
  connect(BtCancelStart, &QPushButton::clicked, this, &TFmRun::CancelCheck);
  anyway->addWidget(stops, 1);
  anyway->addWidget(BtRunAnyway);
  anyway->addWidget(BtCancelStart);
  PnRunAnyway->setVisible(false);
  command->addWidget(PnRunAnyway);
  window->addWidget(PnCommand);

  // The bottom panel: buttons on the left, file name and Additional Arguments on the right.
  PnU = Panel(this, "PnU", true);
  PnU->setFixedHeight(80);
  window->addWidget(PnU);
  auto* bottom = Column(PnU);
  auto* upper = Row();
  bottom->addLayout(upper, 1);
  bottom->addWidget(Spacer(PnU, "PnUU", 0, 8));

  PnUL = Panel(PnU, "PnUL", false);
  PnUL->setFixedWidth(136);
  BtRunServer = new QPushButton(Qs(Const::RunServer), PnUL);
  BtRunServer->setObjectName("BtRunServer");
  BtRunServer->setGeometry(8, 8, 97, 25);
  BtnCancel = new QPushButton(Qs(Const::RunClose), PnUL);
  BtnCancel->setObjectName("BtnCancel");
  BtnCancel->setGeometry(8, 40, 97, 25);
  // Enter in a list or the memo must not start a server: neither button is a default one.
  BtRunServer->setAutoDefault(false);
  BtnCancel->setAutoDefault(false);
  connect(BtRunServer, &QPushButton::clicked, this, &TFmRun::BtRunServerClick);
  connect(BtnCancel, &QPushButton::clicked, this, &TFmRun::BtnCancelClick);
  upper->addWidget(PnUL);

  PnUR = Panel(PnU, "PnUR", false);
  auto* right = Column(PnUR);
  right->addWidget(Spacer(PnUR, "PnURO1", 0, 8));
  MeRunFileName = new QLineEdit(PnUR);
  MeRunFileName->setObjectName("MeRunFileName");
  MeRunFileName->setReadOnly(true);
  MeRunFileName->setFixedHeight(17);
  right->addWidget(MeRunFileName);
  right->addWidget(Spacer(PnUR, "PnURO2", 0, 8));
  auto* args = Row();
  LbAddArgs = new QLabel(Qs(Const::RunAddArgs), PnUR);
  LbAddArgs->setObjectName("LbAddArgs");
  // 53 pixels hold each word in the form font of Windows; a wider font gets room for its
  // longest word, so that no word is cut.
  int widest = 53;
  for (const QString& word : LbAddArgs->text().split(' '))
    widest = std::max(widest, LbAddArgs->fontMetrics().horizontalAdvance(word) + 2);
  LbAddArgs->setFixedWidth(widest);
  LbAddArgs->setWordWrap(true);
  LbAddArgs->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Lines are not wrapped, so each line reaches the server as the user typed it.
  MeAddArgs = new QPlainTextEdit(PnUR);
  MeAddArgs->setObjectName("MeAddArgs");
  MeAddArgs->setLineWrapMode(QPlainTextEdit::NoWrap);
  MeAddArgs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A tab would reach the server inside an argument; Tab moves on, as in the other fields.
  MeAddArgs->setTabChangesFocus(true);
  MeAddArgs->setPlainText(Qs(Const::RunResetMarker));
  connect(MeAddArgs, &QPlainTextEdit::textChanged, this, [this] { ShowCommand(); });
  args->addWidget(LbAddArgs);
  args->addWidget(MeAddArgs, 1);
  right->addLayout(args, 1);
  upper->addWidget(PnUR, 1);
  upper->addWidget(Spacer(PnU, "PnURR", 8, 0));

  setTabOrder(CLPWads, BtAddPwad);
  setTabOrder(BtAddPwad, BtRemovePwad);
  setTabOrder(BtRemovePwad, CLArgs);
  setTabOrder(CLArgs, EdNewArg);
  setTabOrder(EdNewArg, BtAddArg);
  setTabOrder(BtAddArg, BtRemoveArg);
  setTabOrder(BtRemoveArg, MeCommand);
  setTabOrder(MeCommand, CbDetached);
  setTabOrder(CbDetached, BtCopyCommand);
  setTabOrder(BtCopyCommand, BtRunServer);
  setTabOrder(BtRunServer, BtnCancel);
  setTabOrder(BtnCancel, MeAddArgs);

  SetOuterSize(655, 361);
}

void TFmRun::SetOuterSize(int width, int height) {
  // The frame is known once the window is shown; before that the two sizes are equal.
  const QSize frame = frameGeometry().size() - size();
  resize(width - frame.width(), height - frame.height());
}

void TFmRun::ApplyOuterSizes() {
  const QSize frame = frameGeometry().size() - size();
  setMinimumSize(MinOuter - frame.width(), MinOuter - frame.height());
  if (PendingOuterSize.isValid() && frameGeometry().size() != PendingOuterSize) {
    SetOuterSize(PendingOuterSize.width(), PendingOuterSize.height());
    Centre();
  }
  if (frame != QSize(0, 0)) PendingOuterSize = QSize();
}

void TFmRun::Centre() {
  if (const QScreen* s = screen()) {
    QRect outer = frameGeometry();
    outer.moveCenter(s->availableGeometry().center());
    move(outer.topLeft());
  }
}

bool TFmRun::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) ApplyOuterSizes();
  return QDialog::event(event);
}

void TFmRun::SetRunFileName(const std::string& fileName) {
  RunFileName = fileName;
  MeRunFileName->setText(PathToQt(fileName));
  ShowCommand();
}

void TFmRun::ResetIfMarked() {
  const QString text = MeAddArgs->toPlainText();
  if (text.section('\n', 0, 0) != Qs(Const::RunResetMarker)) return;
  MeAddArgs->clear();
  SetOuterSize(600, 400);
  PendingOuterSize = QSize(600, 400);
  const TRunChoices last = LoadLastStart(StateFile());
  FillFrom(*CLPWads, GlobalIni.AddPwads, last.CheckedPwads);
  FillFrom(*CLArgs, GlobalIni.AddArgs, last.CheckedArgs);
  ShowCommand();
}

TRunChoices TFmRun::Choices() const {
  TRunChoices choices;
  for (const std::string& line : MemoLines(PathFromQt(MeAddArgs->toPlainText())))
    choices.AddArgLines.push_back(line);
  choices.CheckedArgs = CheckedEntries(*CLArgs);
  choices.CheckedPwads = CheckedEntries(*CLPWads);
  choices.RunFileName = RunFileName;
  return choices;
}

TLaunch TFmRun::Launch() const { return LaunchOf(GlobalIni.DoomDir, GlobalIni.ServExe, Choices()); }

TStartCommand TFmRun::Command() const { return ServerCommand(Launch()); }

void TFmRun::ShowCommand() {
  if (!PnRunAnyway) return;  // not while the dialog is being built
  const TLaunch launch = Launch();
  ShowCommand(ServerCommand(launch));
  LbOrder->setVisible(HasPlusArgument(launch));
}

void TFmRun::ShowCommand(const TStartCommand& command) {
  MeCommand->setPlainText(PathToQt(ShownCommand(command)));
  // Relative PWADs and paths are the server's own folder's.
  MeCommand->setToolTip(Qs(Const::TipRunsIn) + PathToQt(command.Dir));
}

TFmRun::~TFmRun() {
  CancelCheck();
  CheckThreads.waitForDone();
}

void TFmRun::RunServer() {
  if (Checking()) return;
  CancelCheck();
  // One command is checked, shown and started, so the three cannot differ.
  const TLaunch launch = Launch();
  const TStartCommand command = ServerCommand(launch);
  ShowCommand(command);
  RememberTicks();
  auto run = std::make_shared<TCheckRun>();
  CurrentCheck = run;
  BtRunServer->setEnabled(false);
  LbStatus->setText(Qs(Const::RunChecking));
  CheckThreads.start([this, run, command, args = LaunchArguments(launch), dir = launch.ServerDir] {
    auto check = std::make_shared<TLaunchCheck>(CheckLaunch(args, dir, std::nullopt, &run->Cancel));
    // The dialog waits for this thread before it goes, so the call reaches it.
    QMetaObject::invokeMethod(
        this, [this, run, check, command] { CheckDone(run, *check, command); },
        Qt::QueuedConnection);
  });
}

void TFmRun::CheckDone(const std::shared_ptr<TCheckRun>& run, const TLaunchCheck& check,
                       const TStartCommand& command) {
  if (run != CurrentCheck) return;  // cancelled
  CurrentCheck.reset();
  BtRunServer->setEnabled(true);
  LbStatus->clear();
  ShowFindings(check);
  if (check.HasError()) {
    PendingStart = command;
    PnRunAnyway->setVisible(true);
    BtRunAnyway->setFocus();
    return;
  }
  StartNow(command);
}

void TFmRun::ShowFindings(const TLaunchCheck& check) {
  MeFindings->setPlainText(PathToQt(FindingsText(check)).trimmed());
  MeFindings->setVisible(!check.Findings.empty());
}

void TFmRun::CancelCheck() {
  if (CurrentCheck) CurrentCheck->Cancel = true;
  const bool was = Checking() || WaitingToRunAnyway();
  CurrentCheck.reset();
  PendingStart.reset();
  PnRunAnyway->setVisible(false);
  BtRunServer->setEnabled(true);
  if (was) LbStatus->setText(Qs(Const::RunStartCancelled));
}

void TFmRun::BtRunAnywayClick() {
  if (!PendingStart) return;
  const TStartCommand command = *PendingStart;
  PendingStart.reset();
  PnRunAnyway->setVisible(false);
  StartNow(command);
}

void TFmRun::keyPressEvent(QKeyEvent* event) {
  // Escape ends a check or a waiting start first; only then does it close the dialog.
  if (event->key() == Qt::Key_Escape && (Checking() || WaitingToRunAnyway())) {
    CancelCheck();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFmRun::StartNow(const TStartCommand& command) {
  if (!CbDetached->isChecked()) {
    // The console window takes over; the dialog closes, so that it can be used at once.
    if (StartConsole(command, RunFileName)) accept();
    return;
  }
  const TStartResult start = StartServer(command);
  LbStatus->setText(IsStarted(start.Result) ? Qs(StartedMessage(start.ProcessId)) : QString());
  const std::string_view message = RunResultMessage(start.Result);
  if (!message.empty()) User().ShowMessage(message);
}

void TFmRun::RememberTicks() {
  const bool kept = SaveLastStart(StateFile(), Choices());
  Ignore(kept);  // the ticks are a convenience: a start goes on without them
}

void TFmRun::BtCopyCommandClick() {
  QGuiApplication::clipboard()->setText(MeCommand->toPlainText());
}

// ---- The remembered lists ----

void TFmRun::ConnectList(QListWidget& list, QPushButton& remove) {
  remove.setEnabled(false);
  connect(&list, &QListWidget::itemSelectionChanged, &remove,
          [&list, &remove] { remove.setEnabled(!list.selectedItems().isEmpty()); });
  connect(&remove, &QPushButton::clicked, this, [this, &list] { RemoveSelected(list); });
  auto* del = new QShortcut(QKeySequence::Delete, &list, nullptr, nullptr, Qt::WidgetShortcut);
  connect(del, &QShortcut::activated, this, [this, &list] { RemoveSelected(list); });
  connect(&list, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { ListItemChanged(*item); });
  connect(list.model(), &QAbstractItemModel::rowsMoved, this, [this] {
    WriteLists();
    ShowCommand();
  });
}

void TFmRun::BtAddPwadClick() {
  TFileDialogRequest request;
  request.Title = Const::TitleAddPwad;
  request.Filter = Const::FilterPwads;
  if (GlobalIni.DoomDir != Unset) request.InitialDir = GlobalIni.DoomDir;
  bool added = false;
  for (const std::string& file : User().PromptForFileNames(request)) {
    if (!FitsSettingsList(file)) {
      User().ShowMessage(Const::MsgEntryNotStorable);
      continue;
    }
    AddEntry(*CLPWads, file, Qt::Checked);
    added = true;
  }
  if (!added) return;
  CLPWads->setCurrentRow(CLPWads->count() - 1);
  WriteLists();
  ShowCommand();
}

void TFmRun::BtAddArgClick() {
  const std::string arg = PathFromQt(EdNewArg->text());
  if (arg.find_first_not_of(' ') == std::string::npos) return;
  // A refused argument stays in its line, to be mended.
  if (!FitsSettingsList(arg)) {
    User().ShowMessage(Const::MsgEntryNotStorable);
    return;
  }
  EdNewArg->clear();
  AddEntry(*CLArgs, arg, Qt::Checked);
  CLArgs->setCurrentRow(CLArgs->count() - 1);
  WriteLists();
  ShowCommand();
}

void TFmRun::RemoveSelected(QListWidget& list) {
  const QList<QListWidgetItem*> selected = list.selectedItems();
  if (selected.isEmpty()) return;
  for (QListWidgetItem* item : selected) delete item;
  WriteLists();
  ShowCommand();
}

// A tick changes only the command. An edit in place is kept when the settings file can hold
// it; otherwise the entry goes back to what it was and the user is told once the editor has
// closed (a message box while it closes would have it commit again). An emptied entry goes
// back too: Remove is the way to drop one.
void TFmRun::ListItemChanged(QListWidgetItem& item) {
  const std::string entry = EntryOf(item);
  if (item.text() != PathToQt(entry)) {
    const std::string edited = PathFromQt(item.text());
    if (edited.empty() || !FitsSettingsList(edited)) {
      item.setText(PathToQt(entry));
      if (!edited.empty())
        QTimer::singleShot(0, this, [] { User().ShowMessage(Const::MsgEntryNotStorable); });
      return;
    }
    {
      const QSignalBlocker quiet(item.listWidget());
      SetEntry(item, edited);
    }
    WriteLists();
  }
  ShowCommand();
}

// The settings keep the dialog's lists even when the file cannot be written (Save has said
// so), and the next save that succeeds writes them.
void TFmRun::WriteLists() {
  GlobalIni.AddPwads = ListOldestFirst(Entries(*CLPWads));
  GlobalIni.AddArgs = ListOldestFirst(Entries(*CLArgs));
  const bool saved = GlobalIni.Save();
  Ignore(saved);
}

void TFmRun::FormActivate() { ResetIfMarked(); }

void TFmRun::FormResize() {
  // The list panels split the window's width in two; a dragged boundary lasts until then.
  const int left = frameGeometry().width() / 2;
  const int rest = Splitter->width() - Splitter->handleWidth() - left;
  Splitter->setSizes({left, rest > 0 ? rest : 0});
}

void TFmRun::BtRunServerClick() { RunServer(); }

void TFmRun::BtnCancelClick() { reject(); }

void TFmRun::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window system's own showing (a restore after minimising) is no new use of the dialog.
  if (event->spontaneous()) return;
  FormActivate();
  ApplyOuterSizes();
  Centre();
  // The word on a start belongs to that showing; the settings may have changed since.
  LbStatus->clear();
  MeFindings->clear();
  MeFindings->setVisible(false);
  ShowCommand();
}

void TFmRun::done(int result) {
  // A check under way when the dialog closes starts nothing.
  CancelCheck();
  LbStatus->clear();
  QDialog::done(result);
}

void TFmRun::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}
