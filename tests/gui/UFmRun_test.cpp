// The run dialog driven for real: its first-showing reset, its sizes, the server it starts,
// and Save & Run through the main window.
#include "gui/UFmRun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include "core/settings/UIni.h"
#include "core/text/UConst.h"
#include "gui/UFmMain.h"
#include "gui/support/FakeGuiUser.h"
#include "support/FakeServer.h"
#include "support/TempDir.h"

namespace {

using Words = std::vector<std::string>;

class FmRunTest : public ::testing::Test {
 protected:
  FmRunTest() {
    GlobalIni.DoomDir = Doom.Dir();
    GlobalIni.ServExe = "zserv";
    GlobalIni.AddPwads = ClassStrList();
    GlobalIni.AddArgs = ClassStrList();
    // Added in the order of the settings file, each new entry in front.
    for (const char* pwad : {"w1.wad", "w2.wad"}) GlobalIni.AddPwads.Add(pwad);
    for (const char* arg : {"-port 10666", "+map map01"}) GlobalIni.AddArgs.Add(arg);
    Dialog.SetRunFileName(Doom.Path("my server.cfg"));
  }
  ~FmRunTest() override {
    GlobalIni.DoomDir = GlobalIni.ServExe = Unset;
    GlobalIni.AddPwads = ClassStrList();
    GlobalIni.AddArgs = ClassStrList();
  }

  template <class T>
  T& Child(const char* name) {
    T* child = Dialog.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return *child;
  }
  QListWidget& Pwads() { return Child<QListWidget>("CLPWads"); }
  QListWidget& Args() { return Child<QListWidget>("CLArgs"); }
  QPlainTextEdit& Memo() { return Child<QPlainTextEdit>("MeAddArgs"); }

  // Shows the dialog as SaveAndRun does, runs the step, and closes it with its close box.
  void Showing(const std::function<void()>& step = [] {}) {
    Gui.Modal.push_back([step](QDialog& d) {
      step();
      d.close();
      return d.result();
    });
    EXPECT_EQ(Gui.ExecModal(Dialog), QDialog::Rejected);
  }

  static Words Items(const QListWidget& list) {
    Words items;
    for (int i = 0; i < list.count(); ++i) {
      items.push_back(list.item(i)->text().toStdString());
      EXPECT_EQ(list.item(i)->checkState(), Qt::Unchecked) << items.back();
    }
    return items;
  }
  void Run() { QTest::mouseClick(&Child<QPushButton>("BtRunServer"), Qt::LeftButton); }

  TTempDir Doom;
  TFakeGuiUser Gui;
  TFmRun Dialog;
};

}  // namespace

TEST_F(FmRunTest, createdWithItsLayoutAndTheMarker) {
  EXPECT_EQ(Dialog.windowTitle(), "Run DOOM Server");
  EXPECT_EQ(Dialog.size(), QSize(655, 361));
  EXPECT_EQ(Dialog.minimumSize(), QSize(320, 320));
  EXPECT_EQ(Memo().toPlainText(), "//reset");
  EXPECT_EQ(Child<QWidget>("PnU").height(), 80);
  EXPECT_EQ(Child<QWidget>("PnUL").width(), 136);
  EXPECT_EQ(Child<QPushButton>("BtRunServer").geometry(), QRect(8, 8, 97, 25));
  EXPECT_EQ(Child<QPushButton>("BtRunServer").text(), "&Run Server!");
  EXPECT_EQ(Child<QPushButton>("BtnCancel").geometry(), QRect(8, 40, 97, 25));
  EXPECT_EQ(Child<QPushButton>("BtnCancel").text(), "&Close");
  EXPECT_EQ(Child<QLabel>("LbAddArgs").text(), "Additional Arguments:");
  EXPECT_EQ(Child<QLabel>("PbPwads").text(), "PWADs");
  EXPECT_EQ(Child<QLabel>("Label1").text(), "Arguments");
  EXPECT_EQ(Child<QSplitter>("Splitter").handleWidth(), 3);
  EXPECT_TRUE(Child<QLineEdit>("MeRunFileName").isReadOnly());
  EXPECT_EQ(Child<QLineEdit>("MeRunFileName").text().toStdString(), Doom.Path("my server.cfg"));
}

TEST_F(FmRunTest, firstShowingResetsAndLaterShowingsKeepTheChoices) {
  Showing([&] {
    EXPECT_EQ(Memo().toPlainText(), "");
    EXPECT_EQ(Dialog.frameGeometry().size(), QSize(600, 400));
    EXPECT_EQ(Child<QWidget>("PnL").width(), 300);
    EXPECT_EQ(Items(Pwads()), (Words{"w1.wad", "w2.wad"}));
    EXPECT_EQ(Items(Args()), (Words{"-port 10666", "+map map01"}));
    Pwads().item(1)->setCheckState(Qt::Checked);
    Memo().setPlainText("+skill 4");
  });
  GlobalIni.AddPwads.Add("w3.wad");  // not shown until a reset
  Showing([&] {
    EXPECT_EQ(Pwads().count(), 2);
    EXPECT_EQ(Pwads().item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(Memo().toPlainText(), "+skill 4");
  });

  // Only the exact marker as the first line resets, and only at the next showing.
  for (const char* notMarker : {"//Reset", " //reset", "x\n//reset"}) {
    Showing([&] { Memo().setPlainText(notMarker); });
    Showing([&] { EXPECT_EQ(Memo().toPlainText(), notMarker); });
  }
  Showing([&] { Memo().setPlainText("//reset\n+skill 4"); });
  Showing([&] {
    EXPECT_EQ(Memo().toPlainText(), "");
    EXPECT_EQ(Items(Pwads()), (Words{"w1.wad", "w2.wad", "w3.wad"}));
  });
}

TEST_F(FmRunTest, resizingGivesThePwadsHalfTheWidth) {
  Showing([&] {
    const auto pnl = [&] { return Child<QWidget>("PnL").width(); };
    Dialog.resize(801, 500);
    EXPECT_EQ(pnl(), Dialog.frameGeometry().width() / 2);
    Child<QSplitter>("Splitter").setSizes({100, 698});  // as a drag of the splitter would
    EXPECT_EQ(pnl(), 100);
    Dialog.resize(700, 500);
    EXPECT_EQ(pnl(), Dialog.frameGeometry().width() / 2);
  });
}

TEST_F(FmRunTest, runStartsTheServerWithTheCheckedChoices) {
  InstallServer(Doom, "zserv");
  Showing([&] {
    Pwads().item(0)->setCheckState(Qt::Checked);
    Pwads().item(1)->setCheckState(Qt::Checked);
    Args().item(1)->setCheckState(Qt::Checked);
    Memo().setPlainText("//reset\n\n+sv_hostname \"My Server\"\n");
    Run();
    EXPECT_TRUE(Dialog.isVisible()) << "the dialog stays open";
  });
  const std::string cfg = Doom.Path("my server.cfg");
  EXPECT_EQ(RecordedArgs(Doom), (Words{"//reset", "+sv_hostname", "My Server", "+map", "map01",
                                       "+exec", cfg, "-file", "w1.wad", "-file", "w2.wad", "+map",
                                       "map01", "//reset", "+sv_hostname", "My Server"}));
  EXPECT_TRUE(Gui.Shown.empty());
  // The marker went to the server; the dialog resets at the next showing.
  Showing([&] { EXPECT_EQ(Memo().toPlainText(), ""); });
}

TEST_F(FmRunTest, aFailedStartShowsItsMessageAndKeepsTheDialogOpen) {
  InstallServer(Doom, "noexec", FakeServerScript, std::filesystem::perms::owner_read);
  struct Case {
    std::string dir;
    std::string exe;
    std::string_view message;
  };
  const std::vector<Case> cases = {
      {Doom.Dir(), "missing", Const::MsgRunNotFound},
      {Doom.Path("gone/"), "zserv", Const::MsgRunPathNotFound},
      {Doom.Dir(), "noexec", Const::MsgRunAccessDenied},
  };
  for (const Case& c : cases) {
    GlobalIni.DoomDir = c.dir;
    GlobalIni.ServExe = c.exe;
    Gui.Shown.clear();
    Showing([&] {
      Run();
      EXPECT_TRUE(Dialog.isVisible());
    });
    ASSERT_EQ(Gui.Shown.size(), 1u) << c.exe;
    EXPECT_EQ(Gui.Shown[0].What, TShown::Kind::Message);
    EXPECT_EQ(Gui.Shown[0].Text, c.message);
  }
}

TEST_F(FmRunTest, closeButtonAndCloseBoxCancel) {
  Gui.Modal.push_back([&](QDialog& d) {
    QTest::mouseClick(&Child<QPushButton>("BtnCancel"), Qt::LeftButton);
    return d.result();
  });
  EXPECT_EQ(Gui.ExecModal(Dialog), QDialog::Rejected);
  EXPECT_FALSE(Dialog.isVisible());
}

namespace {

// Save & Run (F12) through the main window: the saved file runs, an unsaved one does not.
class SaveAndRunFlowTest : public FmRunTest {
 protected:
  SaveAndRunFlowTest() {
    GlobalIni.SetFolder(Doom.Dir());
    FmRun = &Dialog;
  }
  ~SaveAndRunFlowTest() override {
    FmRun = nullptr;
    FmMain = nullptr;
  }
  QAction& RunAction(TFmMain& main) { return *main.findChild<QAction*>("MMRun"); }
};

}  // namespace

TEST_F(SaveAndRunFlowTest, f12RunsTheStoredFileInTheDoomDir) {
  InstallServer(Doom, "zserv");
  const std::string cfg = Doom.Write("my configs/Caf\xC3\xA9 server.cfg", "hostname x\r\n");
  TFmMain main(cfg);
  FmMain = &main;
  EXPECT_EQ(RunAction(main).shortcut(), QKeySequence(Qt::Key_F12));
  Gui.Modal.push_back([&](QDialog& d) {
    Run();
    return d.result();
  });
  RunAction(main).trigger();
  EXPECT_EQ(Gui.ModalShown, std::vector<std::string>{"FmRun"});
  EXPECT_EQ(RecordedArgs(Doom), (Words{"+exec", cfg}));
  EXPECT_EQ(AwaitFile(Doom.Path("cwd")), std::filesystem::canonical(Doom.Root).string() + "\n");
}

TEST_F(SaveAndRunFlowTest, unsavedWorkIsNotRun) {
  TFmMain main;
  FmMain = &main;
  RunAction(main).trigger();  // a new, never saved configuration
  main.findChild<QPlainTextEdit*>("MeEdit")->setPlainText("hostname x");
  RunAction(main).trigger();  // modified; the save dialog is cancelled
  EXPECT_EQ(Gui.Texts(), (Words{std::string(Const::MsgSaveFirst), std::string(Const::TitleSaveCfg),
                                std::string(Const::MsgSaveFirst)}));
  EXPECT_TRUE(Gui.ModalShown.empty());
}
