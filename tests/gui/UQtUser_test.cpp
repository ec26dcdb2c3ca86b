// The real Qt message boxes and file dialogs: captions, icons, buttons, default and Escape
// answers, titles, filters, start folders and proposed names.
#include "gui/UQtUser.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "gui/UQtText.h"
#include "support/FakeUser.h"
#include "support/ScopedState.h"
#include "support/TempDir.h"

namespace {

// Runs the step on the next modal window once it is up; the step must close it.
void OnModal(std::function<void(QWidget&)> step) {
  // The call that opens the window blocks in an event loop of its own, so the step must be queued
  // before that call and runs from inside it. The timer keeps a copy of the step, as OnModal has
  // long returned by then. If no modal window is visible after 5 ms, it queues itself again.
  QTimer::singleShot(5, [step] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
      step(*modal);
    else
      OnModal(step);
  });
}

QStringList ButtonTexts(QMessageBox& box) {
  QStringList texts;
  for (QAbstractButton* b : box.buttons()) texts << b->text();
  // The order of the buttons in a box depends on the platform's style, so the texts are sorted.
  // '&' sorts before letters, which puts "&Ja" ahead of "Abbrechen" in the expected lists.
  texts.sort();
  return texts;
}

// The text must match in full, with the '&' that marks the shortcut letter. Without a match the
// result is null.
QAbstractButton* ButtonNamed(QMessageBox& box, const QString& text) {
  for (QAbstractButton* b : box.buttons())
    if (b->text() == text) return b;
  return nullptr;
}

class QtUserTest : public ::testing::Test {
 protected:
  // GoogleTest builds the fixture anew for each test, so this runs before each test body and its
  // boxes.
  QtUserTest() { FitBoxesToTheirCaptions(); }
  // The member shares its name with Qt's namespace. Before "::" the compiler looks only for
  // namespaces and types, so Qt::Key_Escape still means the namespace, while Qt.ShowMessage means
  // this object.
  TQtUser Qt;
};

TEST_F(QtUserTest, ShowMessage_isAPlainBoxWithOneOk) {
  OnModal([](QWidget& w) {
    auto& box = dynamic_cast<QMessageBox&>(w);
    EXPECT_EQ(box.windowTitle(), "Vostrel V1.2");
    EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box.text(), "Could not save File!\n/x/a.cfg");
    EXPECT_EQ(ButtonTexts(box), QStringList{"OK"});
    // Escape closes the box because QMessageBox takes a lone button as its Escape button.
    QTest::keyClick(&box, Qt::Key_Escape);
  });
  // Returns only after the queued step has closed the box. The CR in the message is the line break
  // the step expects to see as '\n'.
  Qt.ShowMessage("Could not save File!\r/x/a.cfg");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A short message must not make the box so narrow that the title bar cuts its caption: not in
// the program's boxes, nor in the toolkit's own (the file dialog's replace question).
TEST_F(QtUserTest, Boxes_areWideEnoughForTheirCaption) {
  const auto wideEnough = [](QWidget& w) {
    // The caption is measured in the application's font, and the box must be at least 120 pixels
    // wider than that.
    const int caption = QFontMetrics(QApplication::font()).horizontalAdvance(w.windowTitle());
    EXPECT_GE(w.width(), caption + 120) << w.windowTitle().toStdString();
    QTest::keyClick(&w, Qt::Key_Escape);
  };
  OnModal(wideEnough);
  Qt.ShowMessage("Could not save File!\r/a");
  OnModal(wideEnough);
  Qt.ShowMessage("x");
  OnModal(wideEnough);
  Qt.MessageDlg("x", TMsgDlgType::Error, mbOK);
  OnModal(wideEnough);
  // This box is opened by Qt's own static function, not by a TQtUser method, so its width cannot
  // come from the code of those methods. Escape answers it with No.
  QMessageBox::warning(nullptr, "Save Server Configuration as...",
                       "a.cfg already exists.\nDo you want to replace it?",
                       QMessageBox::Yes | QMessageBox::No);
}

TEST_F(QtUserTest, MessageDlg_captionsIconsButtonsDefaultAndEscape) {
  struct TCase {
    TMsgDlgType Type;
    unsigned Buttons;
    QString Caption;
    QMessageBox::Icon Icon;
    QStringList Texts;
    QString Default;
    // Escape answers Cancel where the box has that button, and No where it offers only Yes and No.
    TModalResult OnEscape;
  } cases[] = {
      {TMsgDlgType::Warning,
       mbYes | mbNo | mbCancel,
       "Warnung",
       QMessageBox::Warning,
       {"&Ja", "&Nein", "Abbrechen"},
       "&Ja",
       TModalResult::Cancel},
      {TMsgDlgType::Error,
       mbOK | mbCancel,
       "Fehler",
       QMessageBox::Critical,
       {"Abbrechen", "OK"},
       "OK",
       TModalResult::Cancel},
      {TMsgDlgType::Warning,
       mbYes | mbNo,
       "Warnung",
       QMessageBox::Warning,
       {"&Ja", "&Nein"},
       "&Ja",
       TModalResult::No},
  };
  for (const TCase& c : cases) {
    // The step may hold the case by reference, as MessageDlg below does not return before the step
    // has closed the box.
    OnModal([&c](QWidget& w) {
      auto& box = dynamic_cast<QMessageBox&>(w);
      EXPECT_EQ(box.windowTitle(), c.Caption);
      EXPECT_EQ(box.icon(), c.Icon);
      EXPECT_EQ(box.text(), "Preferences are wrong!\nCorrect them!");
      EXPECT_EQ(ButtonTexts(box), c.Texts);
      ASSERT_NE(box.defaultButton(), nullptr);
      EXPECT_EQ(box.defaultButton()->text(), c.Default);
      QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(Qt.MessageDlg("Preferences are wrong!\rCorrect them!", c.Type, c.Buttons),
              c.OnEscape);
  }
  // Enter takes the default button; a click takes its own.
  OnModal([](QWidget& w) { QTest::keyClick(&w, Qt::Key_Return); });
  EXPECT_EQ(Qt.MessageDlg("q", TMsgDlgType::Error, mbOK | mbCancel), TModalResult::Ok);
  // "&Ja" is the default with these buttons, so the answer No shows that the click decided and not
  // the default.
  OnModal([](QWidget& w) { ButtonNamed(dynamic_cast<QMessageBox&>(w), "&Nein")->click(); });
  EXPECT_EQ(Qt.MessageDlg("q", TMsgDlgType::Warning, mbYes | mbNo | mbCancel), TModalResult::No);
}

// A folder as the dialog shows it, in the system's form with its trailing separator.
std::string FolderOf(const QFileDialog& dialog) {
  // QDir gives the path without a trailing separator (a root folder aside), so one is added before
  // it is compared with the temporary folder's path.
  return FileNameFromQt(dialog.directory().absolutePath()) + TTempDir::Separator;
}

// A name under a temporary folder written with forward slashes, in the system's form.
std::string Native(std::string name) {
  // Where the separator is '/' the name stays as it is; elsewhere "sub/x.cfg" becomes "sub\x.cfg".
  if (TTempDir::Separator[0] != '/') std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

TEST_F(QtUserTest, FileDialogs_titleFilterFolderAndProposedName) {
  TTempDir dir;
  const std::string existing = dir.Write("a.cfg", "a");
  dir.Write("b.txt", "b");

  OnModal([&](QWidget& w) {
    auto& dialog = dynamic_cast<QFileDialog&>(w);
    EXPECT_EQ(dialog.windowTitle(), "Select ZDaemon Server Configuration");
    EXPECT_EQ(dialog.nameFilters(), QStringList{"DOOM Server Configurations (*.cfg)"});
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(FolderOf(dialog), dir.Dir());
    dialog.selectFile("a.cfg");
    // QFileDialog declares accept() as protected, while in QDialog it is public. The call through
    // the base class compiles and, being virtual, still runs the file dialog's own version.
    static_cast<QDialog&>(dialog).accept();
  });
  TFileDialogRequest open{TFileDialogRequest::Kind::Open,
                          "Select ZDaemon Server Configuration",
                          "DOOM Server Configurations (*.cfg)|*.cfg",
                          dir.Dir(),
                          "",
                          ""};
  EXPECT_EQ(Qt.PromptForFileName(open), existing);

  OnModal([&](QWidget& w) {
    auto& dialog = dynamic_cast<QFileDialog&>(w);
    EXPECT_EQ(dialog.windowTitle(), "Save Server Configuration as...");
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.defaultSuffix(), "cfg");
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    // "fileNameEdit" is the object name of the name field in Qt's own file dialog. A native system
    // dialog would have no such child, so the tests rely on Qt's dialog being used.
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "noname.cfg");
    EXPECT_EQ(FolderOf(dialog), dir.Dir());
    name->setText("server");  // gets the extension, so that the Open dialog lists it
    static_cast<QDialog&>(dialog).accept();
  });
  // The start folder is "/", yet the step expects the dialog in the temporary folder: the folder
  // of the proposed name goes before the start folder. The last value is the extension for names
  // typed without one, so "server" is returned as "server.cfg".
  TFileDialogRequest save{TFileDialogRequest::Kind::Save,
                          "Save Server Configuration as...",
                          "DOOM Server Configurations (*.cfg)|*.cfg",
                          "/",
                          dir.Path("noname.cfg"),
                          "cfg"};
  EXPECT_EQ(Qt.PromptForFileName(save), dir.Path("server.cfg"));
  OnModal([&](QWidget& w) {
    dynamic_cast<QFileDialog&>(w).findChild<QLineEdit*>("fileNameEdit")->setText("server.txt");
    static_cast<QDialog&>(dynamic_cast<QFileDialog&>(w)).accept();
  });
  EXPECT_EQ(Qt.PromptForFileName(save), dir.Path("server.txt")) << "an extension of its own stays";

  // Several files where the request allows it, each of them.
  dir.Write("c.cfg", "c");
  OnModal([&](QWidget& w) {
    auto& dialog = dynamic_cast<QFileDialog&>(w);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    // Quoted names with a space between them are how the dialog's name field takes several files.
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText("\"a.cfg\" \"c.cfg\"");
    static_cast<QDialog&>(dialog).accept();
  });
  // It is the same request that gave a single-file dialog above; the method called makes the
  // difference, not the request.
  EXPECT_EQ(Qt.PromptForFileNames(open), (std::vector<std::string>{existing, dir.Path("c.cfg")}));

  // Closing the dialog without a choice gives no name at all, rather than an empty one.
  OnModal([](QWidget& w) { dynamic_cast<QDialog&>(w).reject(); });
  EXPECT_EQ(Qt.PromptForFileName(save), std::nullopt);

  // A relative proposed name with a folder is taken from where the program was started.
  std::filesystem::create_directories(dir.Path("sub"));
  // Kept in an optional so that the change of folder can be ended by hand before the test is over.
  std::optional<TScopedCurrentPath> there(std::in_place, dir.Root);
  OnModal([&](QWidget& w) {
    auto& dialog = dynamic_cast<QFileDialog&>(w);
    EXPECT_EQ(FolderOf(dialog), Native(dir.Path("sub/")));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("fileNameEdit")->text(), "x.cfg");
    static_cast<QDialog&>(dialog).accept();
  });
  // Only the proposed name differs from the save request; the start folder is still "/", and "sub"
  // must not be looked for there.
  TFileDialogRequest relative = save;
  relative.FileName = "sub/x.cfg";
  const auto chosen = Qt.PromptForFileName(relative);
  // The starting folder is given up before the check, so the chosen name must already be a full
  // path that does not depend on it.
  there.reset();
  EXPECT_EQ(chosen, Native(dir.Path("sub/x.cfg")));

  // A name in a folder that does not exist is refused; the dialog stays for another name.
  TFakeUser told;
  OnModal([&](QWidget& w) {
    auto& dialog = dynamic_cast<QFileDialog&>(w);
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText(Qs(dir.Path("gone/a.cfg")));
    static_cast<QDialog&>(dialog).accept();
    // accept() has returned with the dialog still open, which shows that the name was refused.
    EXPECT_TRUE(dialog.isVisible());
    // The dialog has to be closed here, or PromptForFileName would go on waiting for another name.
    static_cast<QDialog&>(dialog).reject();
  });
  EXPECT_EQ(Qt.PromptForFileName(save), std::nullopt);
  // The refusal reaches the fake user as one message, the name in the system's form, then a CR and
  // the reason.
  EXPECT_EQ(told.Texts(),
            std::vector<std::string>{Native(dir.Path("gone/a.cfg")) +
                                     "\rThe folder does not exist. Choose another name."});
}

TEST_F(QtUserTest, FileDialogs_refuseANameWithALineBreak) {
#ifdef _WIN32
  // GTEST_SKIP returns from the test, so on Windows the folder below is never created.
  GTEST_SKIP() << "Windows allows no line break in a name";
#endif
  TTempDir dir;
  // The break is in the folder's name while "x.cfg" itself has none, so looking at the last part
  // of the path would not be enough.
  const std::string folder = dir.Path("a\nexec y");
  std::filesystem::create_directories(folder);
  // The file really exists, so Open cannot be refusing it as missing; the line break is the reason
  // left.
  dir.Write("a\nexec y/x.cfg", "x");
  TFakeUser told;
  for (const TFileDialogRequest::Kind kind :
       {TFileDialogRequest::Kind::Open, TFileDialogRequest::Kind::Save}) {
    OnModal([&](QWidget& w) {
      auto& dialog = dynamic_cast<QFileDialog&>(w);
      dialog.findChild<QLineEdit*>("fileNameEdit")->setText(Qs(folder + "/x.cfg"));
      static_cast<QDialog&>(dialog).accept();
      EXPECT_TRUE(dialog.isVisible());
      static_cast<QDialog&>(dialog).reject();
    });
    // Built inside the loop because the kind changes; both kinds must refuse the same name and
    // return nothing.
    const TFileDialogRequest request{kind,      "t", "DOOM Server Configurations (*.cfg)|*.cfg",
                                     dir.Dir(), "",  ""};
    EXPECT_EQ(Qt.PromptForFileName(request), std::nullopt);
  }
  const std::string refused = folder + "/x.cfg\rThe name holds a line break. Choose another name.";
  // One message from each round, Open and Save, with the same text.
  EXPECT_EQ(told.Texts(), (std::vector<std::string>{refused, refused}));
}

TEST(QtUser, NameFilters_showPatternOnce) {
  // The description already ends with its pattern, so the pattern is not added a second time.
  EXPECT_EQ(NameFilters("DOOM Server Configurations (*.cfg)|*.cfg"),
            QStringList{"DOOM Server Configurations (*.cfg)"});
  EXPECT_EQ(NameFilters("DOOM Server (*)|*"), QStringList{"DOOM Server (*)"});
  // Descriptions and patterns alternate between the bars, so four parts make two filters. Neither
  // description shows its pattern here, so it is added in brackets.
  EXPECT_EQ(NameFilters("Text|*.txt|All|*"), (QStringList{"Text (*.txt)", "All (*)"}));
}

// Qt's own texts come from its translation file, which a Windows copy finds in translations/
// beside the program.
TEST(QtUser, ToolkitTexts_areGerman) {
  // Must come before the box is made, as the button takes its text from the translations in place
  // when it is created.
  InitApplication();
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Abbrechen");
}

TEST(QtUser, KeyLabels_areGerman) {
  InstallKeyLabels();
  // NativeText is the form shown to the user, so this one carries the German key names.
  EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F).toString(QKeySequence::NativeText),
            "Strg+Alt+F");
  EXPECT_EQ(QKeySequence(Qt::SHIFT | Qt::Key_F2).toString(QKeySequence::NativeText), "Umsch+F2");
  // PortableText is Qt's form that does not depend on the language, so it must stay English even
  // with the German labels installed.
  EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::PortableText), "Ctrl+N");
}

}  // namespace
