// Message boxes and file dialogs of the program, built with Qt Widgets.
#include "gui/UQtUser.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTranslator>
#include <algorithm>

#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UTxtFile.h"
#include "gui/UFmAbout.h"
#include "gui/UQtText.h"

namespace {

// Refuses a read-only file as the target of a save before the replace question is asked, and
// any name with a line break: the settings keep folders one a line and could not store it.
class TFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

 protected:
  void accept() override {
    if (!selectedFiles().isEmpty()) {
      const std::string chosen = FileNameFromQt(selectedFiles().constFirst());
      if (chosen.find_first_of("\r\n") != std::string::npos) {
        User().ShowMessage(chosen + std::string(Const::MsgLineBreakInName));
        return;
      }
    }
    if (acceptMode() == QFileDialog::AcceptSave && !selectedFiles().isEmpty()) {
      const QFileInfo target(selectedFiles().constFirst());
      if (target.isFile() && !MayWriteFile(FileNameFromQt(target.filePath()))) {
        User().ShowMessage(FileNameFromQt(target.filePath()) + std::string(Const::MsgReadOnlyFile));
        return;
      }
      if (!target.absoluteDir().exists()) {
        User().ShowMessage(FileNameFromQt(target.filePath()) + std::string(Const::MsgNoSuchFolder));
        return;
      }
    }
    QFileDialog::accept();
  }
};

class TKeyLabels : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* sourceText, const char*, int) const override {
    if (qstrcmp(context, "QShortcut") != 0) return {};
    if (qstrcmp(sourceText, "Ctrl") == 0) return Qs(Const::KeyCtrl).chopped(1);
    if (qstrcmp(sourceText, "Shift") == 0) return Qs(Const::KeyShift).chopped(1);
    return {};
  }
};

// The title bar's icon and buttons beside the caption.
constexpr int TitleBarChrome = 120;

// Every message box, the toolkit's own among them (the file dialog's replace question), is at
// least as wide as its caption and the title bar around it, so that a short message does not
// cut the caption. The box sizes itself as it is shown, around a spacer of that width.
class TCaptionFit : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box && !box->property(Fitted).toBool()) {
      box->setProperty(Fitted, true);
      Fit(*box);
    }
    return false;
  }

 private:
  static constexpr const char* Fitted = "vostrelCaptionFitted";

  // Window managers draw captions in a title font of their own, often bold and larger than the
  // program's form font: the wider of the two measures counts.
  static int CaptionWidth(const QString& caption) {
    const QFont form = QApplication::font();
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    if (title.pointSizeF() < form.pointSizeF()) title = form;
    title.setBold(true);
    return std::max(QFontMetrics(form).horizontalAdvance(caption),
                    QFontMetrics(title).horizontalAdvance(caption));
  }

  static void Fit(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const int wanted = CaptionWidth(box.windowTitle()) + TitleBarChrome;
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(wanted - margins.left() - margins.right(), 0,
                                  QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
};

}  // namespace

void TQtUser::ShowMessage(std::string_view text) {
  QMessageBox box;
  box.setWindowTitle(Qs(Const::AppTitle));
  box.setIcon(QMessageBox::NoIcon);
  box.setTextFormat(Qt::PlainText);
  box.setText(MessageToQt(text));
  QPushButton* ok = box.addButton(Qs(Const::ButtonOk), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

TModalResult TQtUser::MessageDlg(std::string_view text, TMsgDlgType type, unsigned buttons) {
  QMessageBox box;
  const bool error = type == TMsgDlgType::Error;
  box.setWindowTitle(Qs(error ? Const::CaptionError : Const::CaptionWarning));
  box.setIcon(error ? QMessageBox::Critical : QMessageBox::Warning);
  box.setTextFormat(Qt::PlainText);
  box.setText(MessageToQt(text));

  struct TChoice {
    TMsgDlgBtn Bit;
    TModalResult Result;
    std::string_view Caption;
    QMessageBox::ButtonRole Role;
  };
  static constexpr TChoice Choices[] = {
      {mbYes, TModalResult::Yes, Const::ButtonYes, QMessageBox::YesRole},
      {mbNo, TModalResult::No, Const::ButtonNo, QMessageBox::NoRole},
      {mbOK, TModalResult::Ok, Const::ButtonOk, QMessageBox::AcceptRole},
      {mbCancel, TModalResult::Cancel, Const::ButtonCancel, QMessageBox::RejectRole},
  };
  if ((buttons & (mbYes | mbNo | mbOK | mbCancel)) == 0) buttons = mbOK;
  const TModalResult defaultAnswer = DefaultAnswer(buttons);
  const TModalResult escapeAnswer = EscapeAnswer(buttons);
  std::vector<std::pair<QAbstractButton*, TModalResult>> added;
  for (const TChoice& choice : Choices) {
    if (!(buttons & choice.Bit)) continue;
    QPushButton* button = box.addButton(Qs(choice.Caption), choice.Role);
    added.emplace_back(button, choice.Result);
    if (choice.Result == defaultAnswer) box.setDefaultButton(button);
    if (choice.Result == escapeAnswer) box.setEscapeButton(button);
  }
  box.exec();
  for (const auto& [button, result] : added)
    if (button == box.clickedButton()) return result;
  return escapeAnswer;
}

namespace {

// The chosen files of a dialog as the request asks for it, one or several; none on cancel.
QStringList ChooseFiles(const TFileDialogRequest& request, bool several) {
  const bool save = request.DialogKind == TFileDialogRequest::Kind::Save;
  TFileDialog dialog(nullptr, Qs(request.Title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save      ? QFileDialog::AnyFile
                     : several ? QFileDialog::ExistingFiles
                               : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(save ? Qs(request.DefaultSuffix) : QString());
  dialog.setNameFilters(NameFilters(request.Filter));
  if (!request.InitialDir.empty()) dialog.setDirectory(PathToQt(request.InitialDir));
  if (!request.FileName.empty()) {
    // A proposed name with a folder opens in that folder (a relative one as the program was
    // started, like the file it names); a bare name opens in the initial folder.
    const QFileInfo proposed(PathToQt(request.FileName));
    if (!FolderPart(request.FileName).empty()) {
      dialog.setDirectory(proposed.absolutePath());
      dialog.selectFile(proposed.fileName());
    } else {
      dialog.selectFile(proposed.filePath());
    }
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

}  // namespace

std::optional<std::string> TQtUser::PromptForFileName(const TFileDialogRequest& request) {
  const QStringList files = ChooseFiles(request, false);
  if (files.isEmpty()) return std::nullopt;
  return FileNameFromQt(files.constFirst());
}

std::vector<std::string> TQtUser::PromptForFileNames(const TFileDialogRequest& request) {
  std::vector<std::string> files;
  for (const QString& file : ChooseFiles(request, true)) files.push_back(FileNameFromQt(file));
  return files;
}

int TQtUser::ExecModal(QDialog& dialog) { return dialog.exec(); }

QStringList NameFilters(std::string_view filter) {
  const QStringList parts = Qs(filter).split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& display = parts[i];
    const QString& pattern = parts[i + 1];
    const QString suffix = u'(' + pattern + u')';
    filters << (display.endsWith(suffix) ? display : display + u' ' + suffix);
  }
  return filters;
}

void InitApplication() {
  // The title is the application name; the display name stays unset, because Qt appends a
  // set display name to every window caption on Linux, and the main caption is "Vostrel".
  QCoreApplication::setApplicationName(Qs(Const::AppTitle));
  LoadResources();
  QApplication::setWindowIcon(QIcon(ProgramIcon));
  // Every window of the program uses the small sans-serif form font.
  QFont font("MS Sans Serif", 8);
  font.setStyleHint(QFont::SansSerif);
  QApplication::setFont(font);
  // The toolkit's own texts (the file dialogs and their questions) are German like its key
  // labels; without Qt's translation files they stay English. A portable copy carries them in
  // translations/ beside the program, an installed one uses Qt's own.
  static QTranslator toolkitTexts;
  const QLocale german(QLocale::German);
  if (toolkitTexts.load(german, "qtbase", "_",
                        QCoreApplication::applicationDirPath() + "/translations") ||
      toolkitTexts.load(german, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&toolkitTexts);
  FitBoxesToTheirCaptions();
  InstallKeyLabels();  // installed last, so its labels ("Umsch+") take precedence
}

void FitBoxesToTheirCaptions() {
  static TCaptionFit fit;
  qApp->removeEventFilter(&fit);  // installed once, however often this runs
  qApp->installEventFilter(&fit);
}

void InstallKeyLabels() {
  static TKeyLabels labels;
  QCoreApplication::installTranslator(&labels);
}
