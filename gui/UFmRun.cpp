// The run dialog: the PWADs and the arguments beside each other above the buttons, the file
// to run and the Additional Arguments. It collects the choices and hands them to the core.
#include "gui/UFmRun.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <algorithm>

#include "core/run/UServerStart.h"
#include "core/settings/UIni.h"
#include "core/text/UConst.h"
#include "core/text/UUser.h"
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
  layout->addWidget(label);
  layout->addWidget(list, 1);
  return list;
}

// Fills a check list from a settings list, oldest entry first (the file's order), each item
// unchecked and holding its bytes unchanged for the start.
void FillFrom(QListWidget& list, const ClassStrList& entries) {
  list.clear();
  for (int i = entries.Count(); i >= 1; --i) {
    const std::string entry = entries.Get(i);
    auto* item = new QListWidgetItem(PathToQt(entry), &list);
    item->setData(Qt::UserRole, QByteArray(entry.data(), static_cast<qsizetype>(entry.size())));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

std::vector<std::string> CheckedEntries(const QListWidget& list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->checkState() == Qt::Checked)
      entries.push_back(list.item(i)->data(Qt::UserRole).toByteArray().toStdString());
  return entries;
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
  MeAddArgs->setPlainText(Qs(Const::RunResetMarker));
  args->addWidget(LbAddArgs);
  args->addWidget(MeAddArgs, 1);
  right->addLayout(args, 1);
  upper->addWidget(PnUR, 1);
  upper->addWidget(Spacer(PnU, "PnURR", 8, 0));

  setTabOrder(CLPWads, CLArgs);
  setTabOrder(CLArgs, BtRunServer);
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
}

void TFmRun::ResetIfMarked() {
  const QString text = MeAddArgs->toPlainText();
  if (text.section('\n', 0, 0) != Qs(Const::RunResetMarker)) return;
  MeAddArgs->clear();
  SetOuterSize(600, 400);
  PendingOuterSize = QSize(600, 400);
  FillFrom(*CLPWads, GlobalIni.AddPwads);
  FillFrom(*CLArgs, GlobalIni.AddArgs);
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

void TFmRun::RunServer() {
  const int result = StartServer(GlobalIni.DoomDir, GlobalIni.ServExe, Choices());
  const std::string_view message = RunResultMessage(result);
  if (!message.empty()) User().ShowMessage(message);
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
}

void TFmRun::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}
