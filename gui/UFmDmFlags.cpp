// The DmFlags dialog: a fixed-size tool window with the flag list above OK, Cancel and the
// number. A list click flips exactly one flag and shows the new sum; typing in the number
// sets the boxes and leaves the text as typed.
#include "gui/UFmDmFlags.h"

#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

#include "core/dmflags/UDmFlagsTables.h"
#include "core/text/UConst.h"
#include "gui/UColours.h"
#include "gui/UQtText.h"

TFmDmFlags* FmDmFlags = nullptr;

namespace {
constexpr int ClientWidth = 412;
constexpr int ClientHeight = 289;
constexpr int ListHeight = 249;
constexpr int ItemHeight = 13;  // the least row height; a taller font gets taller rows
}  // namespace

TFmDmFlags::TFmDmFlags(QWidget* parent) : QDialog(parent) {
  setObjectName("FmDmFlags");
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(Qs(Const::CaptionDmFlags));
  setFixedSize(ClientWidth, ClientHeight);

  FlagList = new QListWidget(this);
  FlagList->setObjectName("FlagList");
  FlagList->setGeometry(0, 0, ClientWidth, ListHeight);
  // The labels right-align their bracketed values with leading spaces: a fixed pitch shows it.
  QFont listFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  listFont.setPixelSize(11);
  FlagList->setFont(listFont);
  FlagList->setUniformItemSizes(true);
  UseReadableCheckBoxes(*FlagList);
  FlagList->installEventFilter(this);
  connect(FlagList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { FlagListClick(FlagList->row(item)); });

  Pn = new QFrame(this);
  Pn->setObjectName("Pn");
  Pn->setGeometry(0, ListHeight, ClientWidth, ClientHeight - ListHeight);
  Pn->setFrameStyle(QFrame::Panel | QFrame::Sunken);

  BtnOK = new QPushButton(Qs(Const::FlagsOk), Pn);
  BtnOK->setObjectName("BtnOK");
  BtnOK->setGeometry(8, 8, 97, 25);
  BtnOK->setDefault(true);
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);

  BtnC = new QPushButton(Qs(Const::FlagsCancel), Pn);
  BtnC->setObjectName("BtnC");
  BtnC->setGeometry(112, 8, 97, 25);
  connect(BtnC, &QPushButton::clicked, this, &QDialog::reject);

  EdFlags = new QLineEdit(Pn);
  EdFlags->setObjectName("EdFlags");
  EdFlags->setGeometry(304, 8, 97, 21);
  EdFlags->setMaxLength(10);
  // Digits only: the number is what the server reads, and OK writes what the box shows.
  EdFlags->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EdFlags));
  EdFlags->setText("0");
  EdFlags->installEventFilter(this);
  // Changes made without a key or a mouse release in the box (the context menu's paste or
  // delete) set the boxes as well, so they never lag behind the text.
  connect(EdFlags, &QLineEdit::textEdited, this, [this] { EdFlagsKeyUp(); });

  setTabOrder(FlagList, BtnOK);
  setTabOrder(BtnOK, BtnC);
  setTabOrder(BtnC, EdFlags);

  SetKind(1);
}

void TFmDmFlags::SetKind(uint8_t kind) {
  ::SetKind(Flags, kind);
  setWindowTitle(Qs(KindCaption(Flags)));
  FlagList->clear();
  const auto labels = FlagLabels(Flags.FlagKind);
  for (size_t i = 0; i < labels.size(); ++i) {
    auto* item = new QListWidgetItem(Qs(labels[i]), FlagList);
    item->setToolTip(Qs(FlagVariableOf(Flags.FlagKind, i)));
    // The list never flips a box by itself (the item is not user-checkable); every click and
    // the space bar go through FlagListClick, which flips exactly one flag.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }
  FitRows();
  PushState();
}

// The style's own row height holds the font's descenders and the check box; the classic 13
// pixels cut them off wherever the font is larger than the classic one.
void TFmDmFlags::FitRows() {
  if (FlagList->count() == 0) return;
  const int rowHeight = std::max(ItemHeight, FlagList->sizeHintForRow(0));
  for (int i = 0; i < FlagList->count(); ++i)
    FlagList->item(i)->setSizeHint(QSize(ClientWidth - 4, rowHeight));
}

void TFmDmFlags::StartEdit(const std::string& text, int32_t caret, uint32_t endValue) {
  ::StartEdit(Flags, text, caret, endValue);
  PushState();
}

std::string TFmDmFlags::ResultText() {
  PullEdit();
  std::string result = ::ResultText(Flags);
  PushState();
  return result;
}

int32_t TFmDmFlags::CaretPos() const { return ::CaretPos(Flags); }

void TFmDmFlags::FlagListClick(int item) {
  PullEdit();
  ::FlagListClick(Flags, item);
  PushState();
}

void TFmDmFlags::EdFlagsKeyUp() {
  PullEdit();
  NumberToChecks(Flags);
  PushState();
}

void TFmDmFlags::EdFlagsMouseUp() { EdFlagsKeyUp(); }

void TFmDmFlags::PullEdit() { Flags.EdFlags = EdFlags->text().toStdString(); }

void TFmDmFlags::PushState() {
  for (int i = 0; i < FlagList->count(); ++i)
    FlagList->item(i)->setCheckState(Flags.Checks[static_cast<size_t>(i)] ? Qt::Checked
                                                                          : Qt::Unchecked);
  // Written only when it differs, so that the box keeps its cursor while the user types.
  const QString text = QString::fromStdString(Flags.EdFlags);
  if (EdFlags->text() != text) EdFlags->setText(text);
}

void TFmDmFlags::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window system's own showing (a restore after minimising) is no new use of the dialog.
  if (event->spontaneous()) return;
  if (const QScreen* s = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
  }
}

bool TFmDmFlags::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FlagList && event->type() == QEvent::KeyPress) {
    // The space bar flips the current item once, as a click would; arrows only move.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
      if (!key->isAutoRepeat()) FlagListClick(FlagList->currentRow());
      return true;
    }
  }
  if (watched == EdFlags) {
    if (event->type() == QEvent::KeyRelease) EdFlagsKeyUp();
    if (event->type() == QEvent::MouseButtonRelease) EdFlagsMouseUp();
  }
  return QDialog::eventFilter(watched, event);
}
