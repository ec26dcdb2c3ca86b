// The preferences dialog: its fixed layout and the Browse button.
#include "gui/UFmProp.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>

#include "core/settings/UIni.h"
#include "core/text/UConfig.h"
#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UUser.h"
#include "gui/UQtText.h"

// Builds a fixed-size dialog that shows a server's folder and file name, and lets the user change
// them only by picking a file. The caller fills it through SetServerEdits and, once the dialog is
// accepted, reads the result with GetServerEdits; Browse goes through the same setter. The exact
// path bytes are kept beside the boxes, and these, not the displayed text, are what is handed
// back. Nothing here writes settings, so cancelling has no effect unless the caller acts on it.
TFmProp* FmProp = nullptr;

namespace {

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name, int x, int y, int width) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  // The height comes from the style and font, so only place and width are fixed.
  edit->setGeometry(x, y, width, edit->sizeHint().height());
  return edit;
}

QLabel* Label(QWidget* parent, const char* name, std::string_view text, int x, int y) {
  auto* label = new QLabel(Qs(text), parent);
  label->setObjectName(name);
  label->move(x, y);
  return label;
}

QPushButton* Button(QWidget* parent, const char* name, std::string_view text, QRect geometry) {
  auto* button = new QPushButton(Qs(text), parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
  return button;
}

}  // namespace

TFmProp::TFmProp(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("FmProp");
  setWindowTitle(Qs(Const::PrefCaption));
  setFixedSize(426, 187);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setGeometry(0, 0, 426, 137);
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  auto* scrolled = new QWidget;
  scrolled->setFixedSize(424, 133);
  GrServer = new QGroupBox(Qs(Const::PrefGroup), scrolled);
  GrServer->setObjectName("GrServer");
  GrServer->setGeometry(0, 0, 424, 129);
  // The scroll area takes ownership of the widget, and with it the group box and its fields.
  ScrollBox1->setWidget(scrolled);

  BtnSelServ = Button(GrServer, "BtnSelServ", Const::PrefBrowse, {16, 24, 97, 25});
  LbPath = Label(GrServer, "LbPath", Const::PrefPath, 16, 64);
  EdPath = ReadOnlyEdit(GrServer, "EdPath", 88, 64, 321);
  LbExe = Label(GrServer, "LbExe", Const::PrefExe, 16, 88);
  EdExe = ReadOnlyEdit(GrServer, "EdExe", 88, 88, 321);
  LbPath->setBuddy(EdPath);
  LbExe->setBuddy(EdExe);

  BtnOK = Button(this, "BtnOK", Const::PrefOk, {64, 152, 129, 25});
  BtnC = Button(this, "BtnC", Const::PrefCancel, {232, 152, 129, 25});
  BtnOK->setDefault(true);
  // Browse has the focus; Return still means OK, the space bar Browse.
  BtnSelServ->setAutoDefault(false);

  setTabOrder(EdPath, EdExe);
  setTabOrder(EdExe, BtnSelServ);
  setTabOrder(BtnSelServ, BtnOK);
  setTabOrder(BtnOK, BtnC);

  connect(BtnSelServ, &QPushButton::clicked, this, &TFmProp::BtnSelServClick);
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnC, &QPushButton::clicked, this, &QDialog::reject);  // Escape and the close box too
  GreyEdits();
}

// The boxes take no typing; white boxes would say that they do.
void TFmProp::GreyEdits() {
  for (QLineEdit* edit : {EdPath, EdExe}) {
    // Starting from the application's palette, not the box's own, picks up the new colours after a
    // scheme change; the box's own still holds the Base set last time.
    QPalette palette = QApplication::palette(edit);
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
  }
}

void TFmProp::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The boxes carry a Base colour of their own, which would stay at the old scheme's grey without
  // this.
  if (event->type() == QEvent::ApplicationPaletteChange) GreyEdits();
}

// Browse is what the dialog is for.
void TFmProp::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show, such as a restore after minimising, leaves the focus where the user had
  // it.
  if (!event->spontaneous()) BtnSelServ->setFocus(Qt::OtherFocusReason);
}

void TFmProp::SetServerEdits(const std::string& dir, const std::string& exe) {
  PathBytes = dir;
  ExeBytes = exe;
  EdPath->setText(PathToQt(dir));
  EdExe->setText(PathToQt(exe));
}

std::pair<std::string, std::string> TFmProp::GetServerEdits() const {
  return {PathBytes, ExeBytes};
}

void TFmProp::BtnSelServClick() {
  TFileDialogRequest request;
  request.DialogKind = TFileDialogRequest::Kind::Open;
  request.Title = Const::TitleSelectServer;
#ifdef _WIN32
  request.Filter = Const::FilterServerWindows;
#else
  request.Filter = Const::FilterServerOther;
#endif
  // With no directory set yet, browsing starts in the program's own folder.
  request.InitialDir = PathBytes != Unset ? PathBytes : AppDir();
  const std::optional<std::string> chosen = User().PromptForFileName(request);
  // Enter then accepts the dialog instead of opening the file dialog again.
  BtnOK->setFocus(Qt::OtherFocusReason);
  // A cancelled file dialog leaves both paths as they were.
  if (!chosen) return;
  const std::string dir = FolderPart(*chosen);
  // The name is what follows the folder part, which must therefore be an exact prefix of the path:
  // if "/srv/doom/" (10 bytes) is cut from "/srv/doom/serv", "serv" remains.
  SetServerEdits(dir, chosen->substr(dir.size()));
}
