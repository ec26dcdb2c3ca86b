// The preferences dialog, the preferences loop and the settings check at the first showing.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <filesystem>

#include "core/text/UConfig.h"
#include "gui/support/EditorFixture.h"

namespace {

// The user is scripted ahead of time: Fake.Answers holds the buttons for the message boxes,
// Fake.Files the picks for the file dialogs and Fake.Modal the steps for the modal dialogs, while
// Fake.Shown logs boxes and file dialogs together in order. Scripts must be in place before
// ShowMain or Trigger, since the dialogs run to their end inside those calls.
class FmPropTest : public EditorFixture {
 protected:
  // A modal step: optionally Browse (answered by the next scripted file), then OK or Cancel.
  TFakeGuiUser::TModalStep Close(bool ok, bool browse = false) {
    // The flags are captured by value because the step runs after Close has returned. The cast to
    // a reference throws if some other dialog opens, so the test cannot press buttons in the wrong
    // one.
    return [ok, browse](QDialog& dialog) {
      auto& prop = dynamic_cast<TFmProp&>(dialog);
      if (browse) prop.BtnSelServ->click();
      (ok ? prop.BtnOK : prop.BtnC)->click();
      return dialog.result();
    };
  }
  // The reason stands on a line of its own between the two sentences.
  static constexpr const char* NoServer =
      "Preferences are wrong!\rNo server program is chosen yet.\rCorrect them!";
  // The log expected when the box came up n times and no file dialog did, as Fake.Texts() lists
  // file dialog titles too.
  std::vector<std::string> Pref(int n) { return std::vector<std::string>(n, NoServer); }
};

TEST_F(FmPropTest, Layout_namesTextsAndPlaces) {
  Create();
  EXPECT_EQ(Prop->windowTitle(), "Preferences");
  EXPECT_EQ(Prop->size(), QSize(426, 187));
  // Equal minimum and maximum sizes keep the user from resizing the window.
  EXPECT_EQ(Prop->minimumSize(), Prop->maximumSize());
  EXPECT_EQ(Prop->ScrollBox1->height(), 137);
  EXPECT_EQ(Prop->GrServer->title(), "Server (in DOOM directory)");
  EXPECT_EQ(Prop->GrServer->height(), 129);
  EXPECT_EQ(Prop->BtnSelServ->text(), "&Browse...");
  EXPECT_EQ(Prop->BtnSelServ->geometry(), QRect(16, 24, 97, 25));
  EXPECT_EQ(Prop->LbPath->text(), "Path");
  EXPECT_EQ(Prop->LbExe->text(), "Executable");
  EXPECT_EQ(Prop->EdPath->pos(), QPoint(88, 64));
  EXPECT_EQ(Prop->EdExe->geometry().topLeft(), QPoint(88, 88));
  EXPECT_EQ(Prop->EdExe->width(), 321);
  // Read-only, and looking so: the boxes are greyed as the window is, not white as a box to
  // type into; Browse has the focus when the dialog opens.
  for (QLineEdit* edit : {Prop->EdPath, Prop->EdExe}) {
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->palette().color(QPalette::Base), Prop->palette().color(QPalette::Window));
    // Without this the check above would also pass, with no greying at all, under a palette whose
    // Base and Window colours are the same.
    EXPECT_NE(edit->palette().color(QPalette::Base),
              QApplication::palette(edit).color(QPalette::Base));
  }
  Prop->show();
  QApplication::setActiveWindow(Prop.get());
  EXPECT_EQ(Prop->focusWidget(), Prop->BtnSelServ);
  Prop->hide();
  EXPECT_EQ(Prop->BtnOK->text(), "&OK");
  EXPECT_EQ(Prop->BtnOK->geometry(), QRect(64, 152, 129, 25));
  EXPECT_TRUE(Prop->BtnOK->isDefault());
  EXPECT_EQ(Prop->BtnC->text(), "&Cancel");
  EXPECT_EQ(Prop->BtnC->geometry(), QRect(232, 152, 129, 25));
  // The focus chain also holds widgets that Tab skips, such as labels, so this walks on to the
  // next one that accepts Tab. It steps before it tests, so the start is not its own answer; the
  // chain is a ring, so the walk ends at the latest back at a start that takes Tab.
  auto nextTabStop = [](QWidget* w) {
    do w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    return w;
  };
  EXPECT_EQ(nextTabStop(Prop->EdPath), Prop->EdExe);
  EXPECT_EQ(nextTabStop(Prop->EdExe), Prop->BtnSelServ);
  EXPECT_EQ(nextTabStop(Prop->BtnSelServ), Prop->BtnOK);
  EXPECT_EQ(nextTabStop(Prop->BtnOK), Prop->BtnC);
  struct TKey {
    Qt::Key Key;
    int Result;
  } keys[] = {{Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Escape, QDialog::Rejected}};
  // Return comes first on purpose: it leaves Accepted behind, so the Rejected after Escape cannot
  // be the zero a fresh dialog starts with.
  for (const TKey& key : keys) {
    Prop->show();
    QTest::keyClick(Prop.get(), key.Key);
    EXPECT_EQ(Prop->result(), key.Result);
    EXPECT_FALSE(Prop->isVisible());
  }
  for (const char* name : {"ScrollBox1", "GrServer", "BtnSelServ", "LbPath", "EdPath", "LbExe",
                           "EdExe", "BtnOK", "BtnC"})
    EXPECT_NE(Prop->findChild<QWidget*>(name), nullptr) << name;
}

TEST_F(FmPropTest, Browse_startsInThePathOrTheProgramFolderAndSplitsThePick) {
  Create();
  // "?" stands for a setting not made yet, so Browse has no path to start from and falls back to
  // the program folder.
  Prop->SetServerEdits("?", "?");
  // One pick for two clicks: the second file dialog finds no script left and counts as cancelled.
  Fake.Files = {Doom.Dir() + "bin/zserv"};
  Prop->BtnSelServ->click();
  ASSERT_EQ(Fake.Shown.size(), 1u);
  EXPECT_EQ(Fake.Shown[0].Request.Title, "Select DOOM server! (for example ZDeamon)");
#ifdef _WIN32
  EXPECT_EQ(Fake.Shown[0].Request.Filter, "DOOM Server (*.exe)|*.exe");
#else
  EXPECT_EQ(Fake.Shown[0].Request.Filter, "DOOM Server (*)|*");
#endif
  EXPECT_EQ(Fake.Shown[0].Request.InitialDir, AppDir());
  // The pick is cut after its last separator: ".../bin/zserv" gives ".../bin/" and "zserv". The
  // directory keeps its slash, so joining the two needs no separator.
  EXPECT_EQ(Prop->GetServerEdits(), std::make_pair(Doom.Dir() + "bin/", std::string("zserv")));
  EXPECT_EQ(Prop->EdPath->text().toStdString(), Doom.Dir() + "bin/");
  EXPECT_EQ(Prop->EdExe->text(), "zserv");

  Prop->BtnSelServ->click();  // cancelled: nothing changes
  EXPECT_EQ(Fake.Shown[1].Request.InitialDir, Doom.Dir() + "bin/");
  EXPECT_EQ(Prop->EdExe->text(), "zserv");
}

// After Browse the focus is on OK, so Enter accepts the dialog rather than browsing again,
// whether a server was chosen or the file dialog was cancelled.
TEST_F(FmPropTest, Browse_leavesTheFocusOnOkForEnter) {
  UsableSettings();
  Create();
  ShowMain();
  for (const bool chosen : {true, false}) {
    SCOPED_TRACE(chosen ? "chosen" : "cancelled");
    Fake.Shown.clear();
    Fake.Files = {chosen ? std::optional<std::string>(Doom.Path("zserv")) : std::nullopt};
    // Neither Accepted (1) nor Rejected (0), so a step that never ran cannot pass.
    int result = -1;
    Fake.Modal = {[&result](QDialog& dialog) {
      auto& prop = dynamic_cast<TFmProp&>(dialog);
      prop.BtnSelServ->setFocus();
      QTest::keyClick(prop.BtnSelServ, Qt::Key_Space);
      // The key goes to whatever has the focus after Browse. Were that still the Browse button,
      // Enter would open a second file dialog and its title would show up in the texts below.
      QTest::keyClick(prop.focusWidget(), Qt::Key_Return);
      result = dialog.result();
      return result;
    }};
    Trigger("MMPref");
    EXPECT_EQ(Fake.Texts(), std::vector<std::string>{"Select DOOM server! (for example ZDeamon)"});
    EXPECT_EQ(result, QDialog::Accepted);
  }
  EXPECT_EQ(GlobalIni.DoomDir, Doom.Dir());
}

TEST_F(FmPropTest, FirstStart_withoutIni_cancelEndsAndWritesNothing) {
  Create();
  Fake.Answers = {TModalResult::Cancel};
  ShowMain();
  EXPECT_EQ(Fake.Texts(), Pref(1));
  EXPECT_EQ(Fake.Shown[0].Type, TMsgDlgType::Error);
  EXPECT_EQ(Fake.Shown[0].Buttons, unsigned(mbOK | mbCancel));
  EXPECT_TRUE(Main->IsClosing());
  EXPECT_FALSE(Main->isVisible());
  // Cancel in the very first box leaves no file, unlike the loop test below, where the dialog was
  // opened in between and "?" values are written.
  EXPECT_FALSE(IniExists());
}

TEST_F(FmPropTest, FirstStart_okThenBrowseWritesTheTwoSettings) {
  Create();
  // An empty file is enough to pass as the chosen server.
  Doom.Write("zserv", "");
  Fake.Answers = {TModalResult::Ok};
  Fake.Files = {Doom.Path("zserv")};
  Fake.Modal = {Close(true, true)};
  ShowMain();
  EXPECT_EQ(Fake.Texts(),
            (std::vector<std::string>{NoServer, "Select DOOM server! (for example ZDeamon)"}));
  EXPECT_EQ(Fake.Shown[1].Request.InitialDir, AppDir());
  EXPECT_EQ(GlobalIni.DoomDir, Doom.Dir());
  EXPECT_EQ(IniText(), "doomdir \"" + Doom.Dir() + "\"\r\nservexe \"zserv\"\r\n");
  EXPECT_FALSE(Main->IsClosing());
  EXPECT_EQ(Main->focusWidget(), Editor());

  // The check ran once: neither another showing nor a closed dialog runs it again.
  Main->hide();
  ShowMain();
  Trigger("MMAbout");
  // Handles whatever is still queued, so a check put off until later would show before the count
  // is taken.
  QCoreApplication::processEvents();
  EXPECT_EQ(Fake.Shown.size(), 2u);
}

TEST_F(FmPropTest, Loop_repeatsUntilUsableOrGivenUp) {
  Create();
  // OK in the box, Cancel in the dialog: the box again; its Cancel ends, writing "?" settings.
  Fake.Answers = {TModalResult::Ok, TModalResult::Ok, TModalResult::Cancel};
  // Three boxes enclose two dialogs: OK, dialog cancelled, OK, dialog cancelled, Cancel. The
  // settings stay "?" throughout, so the check keeps failing.
  Fake.Modal = {Close(false), Close(false)};
  ShowMain();
  EXPECT_EQ(Fake.Texts(), Pref(3));
  EXPECT_EQ(Fake.ModalShown, (std::vector<std::string>{"FmProp", "FmProp"}));
  EXPECT_TRUE(Main->IsClosing());
  EXPECT_EQ(IniText(), "doomdir \"?\"\r\nservexe \"?\"\r\n");
}

TEST_F(FmPropTest, GivingUpWithChanges_asksAboutThemFirst) {
  UsableSettings();
  Create();
  ShowMain();
  Type("x");
  // Changed only after the showing, so the check there still passes and the missing file is first
  // met through the menu.
  GlobalIni.ServExe = "gone";
  Fake.Answers = {TModalResult::Cancel, TModalResult::Cancel};  // give up; then keep the window
  Trigger("MMPref");
  EXPECT_EQ(Fake.Texts(),
            (std::vector<std::string>{"Preferences are wrong!\rThe server program is missing: " +
                                          GlobalIni.DoomDir + "gone\rCorrect them!",
                                      "Wanna save before doing this?"}));
  EXPECT_FALSE(Main->IsClosing());
  EXPECT_TRUE(Main->isVisible());
  // Keeping the window does not undo the write: the unusable name is in the file already.
  EXPECT_NE(IniText().find("servexe \"gone\""), std::string::npos);
}

TEST_F(FmPropTest, Preferences_withUsableSettings) {
  UsableSettings();
  Doom.Write("other/srv", "");
  Create();
  ShowMain();
  // A check that passes writes nothing; the file first appears after the menu command below.
  EXPECT_FALSE(IniExists());

  Fake.Modal = {Close(false)};  // Cancel: unchanged, no message, written again
  Trigger("MMPref");
  EXPECT_TRUE(Fake.Shown.empty());
  EXPECT_EQ(IniText(), "doomdir \"" + Doom.Dir() + "\"\r\nservexe \"zserv\"\r\n");

  Fake.Files = {Doom.Path("other/srv")};
  Fake.Modal = {Close(false, true)};  // Browse, then Cancel: the settings stay
  Trigger("MMPref");
  // Browse fills only the dialog's edits; the settings take them over on OK.
  EXPECT_EQ(GlobalIni.ServExe, "zserv");

  Fake.Files = {Doom.Path("other/srv")};
  Fake.Modal = {Close(true, true)};  // Browse, then OK: the new directory and file
  Trigger("MMPref");
  EXPECT_EQ(GlobalIni.DoomDir, Doom.Dir() + "other/");
  EXPECT_EQ(GlobalIni.ServExe, "srv");
  EXPECT_NE(IniText().find("servexe \"srv\""), std::string::npos);
}

TEST_F(FmPropTest, UnwritableIni_closesTheProgram) {
  UsableSettings();
  // The folder does not exist, so the file cannot be created. The server settings stay usable,
  // which leaves the write error as the only message.
  GlobalIni.SetFolder(Doom.Path("no/such/folder/"));
  Create();
  ShowMain();
  Trigger("MMPref");
  EXPECT_EQ(Fake.Texts(), std::vector<std::string>{"Could not write vsl.ini!"});
  EXPECT_TRUE(Main->IsClosing());
}

}  // namespace
