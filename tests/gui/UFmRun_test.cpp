// The run dialog driven for real: its first-showing reset, its sizes, the command it shows and
// the server it starts, its editable lists, and Save & Run through the main window.
#include "gui/UFmRun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include "core/settings/UIni.h"
#include "core/text/UConst.h"
#include "gui/UFmConsole.h"
#include "gui/UFmMain.h"
#include "gui/support/FakeGuiUser.h"
#include "gui/support/Palettes.h"
#include "support/FakeServer.h"
#include "support/ShellWords.h"
#include "support/TempDir.h"
#include "support/WadBytes.h"

namespace {

using Words = std::vector<std::string>;

// A word with a space as the shown command writes it: quoted for a POSIX shell, on Windows in
// double quotes for the C runtime's reading.
std::string Quoted(const std::string& word) {
#ifdef _WIN32
  return word.find(' ') == std::string::npos ? word : '"' + word + '"';
#else
  return ShellQuoted(word);
#endif
}

class FmRunTest : public ::testing::Test {
 protected:
  FmRunTest() {
    GlobalIni.SetFolder(Doom.Dir());
    GlobalIni.DoomDir = Doom.Dir();
    GlobalIni.ServExe = "zserv";
    GlobalIni.AddPwads = ClassStrList();
    GlobalIni.AddArgs = ClassStrList();
    // Added in the order of the settings file, each new entry in front.
    for (const char* pwad : {"w1.wad", "w2.wad"}) GlobalIni.AddPwads.Add(pwad);
    for (const char* arg : {"-port 10666", "+map map01"}) GlobalIni.AddArgs.Add(arg);
    // A launch the check finds sound: an IWAD with the map, a game type, a password.
    Doom.Write("doom2.wad", WadBytes("IWAD", MapLumps("MAP01")));
    for (const char* cfg : {"my server.cfg", "a.cfg"}) Doom.Write(cfg, Sound);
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
  std::string Shown() { return Child<QPlainTextEdit>("MeCommand").toPlainText().toStdString(); }
  std::string Status() { return Child<QLabel>("LbStatus").text().toStdString(); }
  void Click(const char* button) { QTest::mouseClick(&Child<QPushButton>(button), Qt::LeftButton); }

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
  // Run Server! and the check before the start; the start detached, as earlier versions made
  // it, unless asked otherwise (the console's start has tests of its own).
  void Run(bool detached = true) {
    Child<QCheckBox>("CbDetached").setChecked(detached);
    Click("BtRunServer");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Dialog.Checking(); }));
  }
  std::string Findings() { return Child<QPlainTextEdit>("MeFindings").toPlainText().toStdString(); }

  // The entries of a list, top to bottom, "+" in front of each checked one.
  static Words Marked(const QListWidget& list) {
    Words entries;
    for (int i = 0; i < list.count(); ++i)
      entries.push_back((list.item(i)->checkState() == Qt::Checked ? "+" : "") +
                        list.item(i)->text().toStdString());
    return entries;
  }
  std::string SavedIni() { return TTempDir::Read(Doom.Path("vsl.ini")); }

  const std::string Sound = "gametype 1\r\nrcon_password \"x7!Kq9\"\r\n";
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

// Boxes not ticked stand out from both lists in a light and in a dark scheme.
TEST_F(FmRunTest, uncheckedBoxesShowInEitherScheme) {
  Showing([&] {
    for (QListWidget* list : {&Pwads(), &Args()}) {
      for (const QPalette& palette : {LightPalette(), DarkPalette()}) {
        list->setPalette(palette);
        list->clearSelection();
        ASSERT_EQ(list->item(0)->checkState(), Qt::Unchecked);
        EXPECT_GE(CheckBoxContrast(*list, 0), 3.0) << list->objectName().toStdString();
      }
    }
  });
}

TEST_F(FmRunTest, resizingGivesThePwadsHalfTheWidth) {
  Showing([&] {
    const auto pnl = [&] { return Child<QWidget>("PnL").width(); };
    Dialog.resize(801, 500);
    EXPECT_EQ(pnl(), Dialog.frameGeometry().width() / 2);
    Child<QSplitter>("Splitter").setSizes({200, 598});  // as a drag of the splitter would
    EXPECT_EQ(pnl(), 200);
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
  EXPECT_EQ(RecordedArgs(Doom), (Words{"-cfg", cfg, "//reset", "+sv_hostname", "My Server", "+map",
                                       "map01", "-file", "w1.wad", "-file", "w2.wad"}));
  EXPECT_TRUE(Gui.Shown.empty());
  // The marker went to the server; the dialog resets at the next showing.
  Showing([&] { EXPECT_EQ(Memo().toPlainText(), ""); });
}

// Without "Start detached" (its default) the server runs in a console window of its own, and
// the dialog closes so that the window can be used; the tick is remembered.
TEST_F(FmRunTest, runOpensAConsoleWindowUnlessStartedDetached) {
  InstallServer(Doom, "zserv");
  Gui.Modal.push_back([&](QDialog& d) {
    EXPECT_FALSE(Child<QCheckBox>("CbDetached").isChecked());
    Args().item(0)->setCheckState(Qt::Checked);
    Run(false);
    EXPECT_FALSE(d.isVisible());
    return d.result();
  });
  EXPECT_EQ(Gui.ExecModal(Dialog), QDialog::Accepted);
  ASSERT_EQ(TFmConsole::All().size(), 1u);
  EXPECT_EQ(RecordedArgs(Doom), (Words{"-cfg", Doom.Path("my server.cfg"), "-port", "10666"}));
  QTRY_VERIFY(!TFmConsole::All()[0]->Server().IsActive());
  delete TFmConsole::All()[0];

  Showing([&] { Child<QCheckBox>("CbDetached").setChecked(true); });
  TFmRun next;
  EXPECT_TRUE(next.findChild<QCheckBox*>("CbDetached")->isChecked());
}

// The ticks of a start come back ticked in the next run of the program (a new dialog), and
// only those: an entry ticked since and not started with stays unticked.
TEST_F(FmRunTest, theTicksOfTheLastStartComeBackTickedInTheNextRun) {
  InstallServer(Doom, "zserv");
  Showing([&] {
    Pwads().item(1)->setCheckState(Qt::Checked);
    Args().item(0)->setCheckState(Qt::Checked);
    Run();
    Args().item(1)->setCheckState(Qt::Checked);
  });
  TFmRun next;
  Gui.Modal.push_back([&](QDialog& d) {
    EXPECT_EQ(Marked(*next.findChild<QListWidget*>("CLPWads")), (Words{"w1.wad", "+w2.wad"}));
    EXPECT_EQ(Marked(*next.findChild<QListWidget*>("CLArgs")),
              (Words{"+-port 10666", "+map map01"}));
    d.close();
    return d.result();
  });
  Gui.ExecModal(next);
  EXPECT_NE(TTempDir::Read(Doom.Path("state.ini")).find("run.pwads.ticked \"w2.wad\""),
            std::string::npos);
}

// Tab leaves the Additional Arguments instead of typing a tab into an argument; Add takes
// every PWAD chosen at once.
TEST_F(FmRunTest, tabMovesOnAndSeveralPwadsAreAddedAtOnce) {
  Gui.FileLists = {{Doom.Path("a.wad"), Doom.Path("b.wad")}};
  Showing([&] {
    Memo().setFocus();
    QTest::keyClicks(&Memo(), "+skill 4");
    QTest::keyClick(&Memo(), Qt::Key_Tab);
    EXPECT_EQ(Memo().toPlainText(), "+skill 4");
    EXPECT_NE(QApplication::focusWidget(), &Memo());
    Click("BtAddPwad");
    EXPECT_EQ(Marked(Pwads()),
              (Words{"w1.wad", "w2.wad", "+" + Doom.Path("a.wad"), "+" + Doom.Path("b.wad")}));
  });
}

TEST_F(FmRunTest, theCommandShownIsTheOneTheServerGets) {
  const std::string exe = InstallServer(Doom, "zserv");
  struct Case {
    std::string name;
    std::string runFile;
    std::vector<int> pwads;  // rows to tick
    std::vector<int> args;
    std::string memo;
    std::string shown;  // after the executable
  };
  const std::string cfg = Doom.Path("a.cfg");
  const std::vector<Case> cases = {
      {"nothing ticked", cfg, {}, {}, "", " -cfg " + cfg},
      {"one of each",
       cfg,
       {0},
       {0},
       "+skill 4",
       " -cfg " + cfg + " +skill 4 -port 10666 -file w1.wad"},
      {"two PWADs", cfg, {0, 1}, {}, "", " -cfg " + cfg + " -file w1.wad -file w2.wad"},
      {"a path with spaces",
       Doom.Path("my server.cfg"),
       {},
       {},
       "+sv_hostname \"My Server\"",
       " -cfg " + Quoted(Doom.Path("my server.cfg")) + " +sv_hostname " + Quoted("My Server")},
  };
  for (const Case& c : cases) {
    Memo().setPlainText("//reset");
    Dialog.SetRunFileName(c.runFile);
    for (const char* record : {"args", "cwd", "pid", "ppid"})
      std::filesystem::remove(Doom.Path(record));
    std::filesystem::remove(Doom.Path("state.ini"));  // each case from no ticks
    Showing([&] {
      EXPECT_EQ(Shown(), exe + " -cfg " + Quoted(c.runFile)) << c.name;
      EXPECT_EQ(Child<QPlainTextEdit>("MeCommand").toolTip().toStdString(),
                "Runs in " + Doom.Dir());
      // The command follows every tick and every typed line.
      for (const int row : c.pwads) Pwads().item(row)->setCheckState(Qt::Checked);
      for (const int row : c.args) Args().item(row)->setCheckState(Qt::Checked);
      Memo().setPlainText(QString::fromStdString(c.memo));
      EXPECT_EQ(Shown(), exe + c.shown) << c.name;
      // A "+" argument is told that the file, run after it, may set it again.
      EXPECT_EQ(Child<QLabel>("LbOrder").isVisibleTo(&Dialog),
                c.shown.find(" +") != std::string::npos)
          << c.name;
      EXPECT_EQ(Status(), "") << c.name;
      Run();
      Words started = RecordedArgs(Doom);
      started.insert(started.begin(), exe);
      EXPECT_EQ(ShellWords(Shown()), started) << c.name;
      EXPECT_EQ(Status(), "Server started (process " +
                              std::to_string(std::stoll(TTempDir::Read(Doom.Path("pid")))) + ")")
          << c.name;
      Click("BtCopyCommand");
      EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), Shown()) << c.name;
    });
  }
  // The word on a start belongs to its showing.
  Showing([&] { EXPECT_EQ(Status(), ""); });
}

TEST_F(FmRunTest, aFailedStartShowsItsMessageAndKeepsTheDialogOpen) {
  struct Case {
    std::string dir;
    std::string exe;
    std::string_view message;
  };
#ifdef _WIN32
  // The shell knows no execute permission; a folder that does not exist is a file it does not
  // find.
  InstallServer(Doom, ServerFile("garbage"), "not a program\n");
  const std::vector<Case> cases = {
      {Doom.Dir(), "missing", Const::MsgRunNotFound},
      {Doom.Path("gone\\"), "zserv", Const::MsgRunNotFound},
      {Doom.Dir(), "garbage.exe", Const::MsgRunBadFormat},
  };
#else
  InstallServer(Doom, "noexec", FakeServerScript, std::filesystem::perms::owner_read);
  const std::vector<Case> cases = {
      {Doom.Dir(), "missing", Const::MsgRunNotFound},
      {Doom.Path("gone/"), "zserv", Const::MsgRunPathNotFound},
      {Doom.Dir(), "noexec", Const::MsgRunAccessDenied},
  };
#endif
  for (const Case& c : cases) {
    GlobalIni.DoomDir = c.dir;
    GlobalIni.ServExe = c.exe;
    Gui.Shown.clear();
    Showing([&] {
      Run();
      // A folder that is gone holds no IWAD either: the check waits for a word first.
      if (Dialog.WaitingToRunAnyway()) Click("BtRunAnyway");
      EXPECT_TRUE(Dialog.isVisible());
      EXPECT_EQ(Status(), "") << c.exe;
    });
    ASSERT_EQ(Gui.Shown.size(), 1u) << c.exe;
    EXPECT_EQ(Gui.Shown[0].What, TShown::Kind::Message);
    EXPECT_EQ(Gui.Shown[0].Text, c.message);
  }
}

TEST_F(FmRunTest, theListsAreEditedInPlaceAndWrittenToVslIniInOrder) {
  Gui.Files = {Doom.Path("maps/new map.wad")};
  const auto removable = [&] {
    return Child<QPushButton>("BtRemovePwad").isEnabled() ||
           Child<QPushButton>("BtRemoveArg").isEnabled();
  };
  Showing([&] {
    EXPECT_FALSE(removable()) << "nothing selected";
    Pwads().item(1)->setCheckState(Qt::Checked);
    Click("BtAddPwad");
    ASSERT_EQ(Gui.Shown.size(), 1u);
    EXPECT_EQ(Gui.Shown[0].What, TShown::Kind::FileDialog);
    EXPECT_EQ(Gui.Shown[0].Request.Title, "Add PWAD");
    EXPECT_EQ(Gui.Shown[0].Request.Filter,
              "PWADs (*.wad *.pk3 *.zip)|*.wad *.pk3 *.zip|All files (*)|*");
    EXPECT_EQ(Gui.Shown[0].Request.InitialDir, Doom.Dir());
    Click("BtAddPwad");  // cancelled: nothing added

    auto& newArg = Child<QLineEdit>("EdNewArg");
    QTest::keyClicks(&newArg, "+sv_maxclients 8");
    QTest::keyClick(&newArg, Qt::Key_Return);
    EXPECT_EQ(newArg.text(), "");
    Click("BtAddArg");  // an empty line adds nothing

    // Edited in place as a user does: F2, the new text, Enter.
    Args().setCurrentRow(0);
    Args().setFocus();
    QTest::keyClick(&Args(), Qt::Key_F2);
    QLineEdit* editor = Args().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "-port 10667");
    QTest::keyClick(editor, Qt::Key_Return);  // commits once the events are handled
    EXPECT_TRUE(QTest::qWaitFor([&] { return Args().item(0)->text() == "-port 10667"; }));

    Pwads().setCurrentRow(0);
    EXPECT_TRUE(Child<QPushButton>("BtRemovePwad").isEnabled());
    Click("BtRemovePwad");
    Pwads().model()->moveRow(QModelIndex(), 1, QModelIndex(), 0);  // as a drag would

    EXPECT_EQ(Marked(Pwads()), (Words{"+" + Doom.Path("maps/new map.wad"), "+w2.wad"}));
    EXPECT_EQ(Marked(Args()), (Words{"-port 10667", "+map map01", "++sv_maxclients 8"}));
    EXPECT_EQ(Shown(), Doom.Path("zserv") + " -cfg " + Quoted(Doom.Path("my server.cfg")) +
                           " +sv_maxclients 8 -file " + Quoted(Doom.Path("maps/new map.wad")) +
                           " -file w2.wad");
  });
  EXPECT_EQ(SavedIni(), "doomdir \"" + Doom.Dir() +
                            "\"\r\n"
                            "servexe \"zserv\"\r\n"
                            "addarg \"-port 10667\"\r\n"
                            "addarg \"+map map01\"\r\n"
                            "addarg \"+sv_maxclients 8\"\r\n"
                            "addpwad \"" +
                            Doom.Path("maps/new map.wad") +
                            "\"\r\n"
                            "addpwad \"w2.wad\"\r\n");
  ClassIni again;
  again.SetFolder(Doom.Dir());
  again.ReadSettingsFile();
  EXPECT_EQ(OldestFirst(again.AddPwads), (Words{Doom.Path("maps/new map.wad"), "w2.wad"}));
  EXPECT_EQ(OldestFirst(again.AddArgs), (Words{"-port 10667", "+map map01", "+sv_maxclients 8"}));
  // A reset shows the lists as they were left, unchecked.
  Memo().setPlainText("//reset");
  Showing([&] {
    EXPECT_FALSE(removable()) << "nothing selected";
    EXPECT_EQ(Items(Pwads()), (Words{Doom.Path("maps/new map.wad"), "w2.wad"}));
    EXPECT_EQ(Items(Args()), (Words{"-port 10667", "+map map01", "+sv_maxclients 8"}));
  });
}

// Only a line break cannot be stored; an argument with quotes is kept, escaped in the file.
TEST_F(FmRunTest, anEntryTheSettingsFileCannotHoldIsRefused) {
  const std::string message(Const::MsgEntryNotStorable);
  Gui.Files = {Doom.Path("line\nbreak.wad")};
  Showing([&] {
    Click("BtAddPwad");
    for (const char* edit : {"a\nb", "a\rb", ""}) Args().item(0)->setText(edit);
    EXPECT_EQ(Marked(Pwads()), (Words{"w1.wad", "w2.wad"}));
    EXPECT_EQ(Marked(Args()), (Words{"-port 10666", "+map map01"}));
    // An edit is refused once its editor has closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Gui.Shown.size() == 4u; }));
    EXPECT_FALSE(std::filesystem::exists(Doom.Path("vsl.ini")));
    auto& newArg = Child<QLineEdit>("EdNewArg");
    newArg.setText("+sv_hostname \"My Server\"");
    Click("BtAddArg");
    EXPECT_EQ(newArg.text(), "");
    EXPECT_EQ(Marked(Args()), (Words{"-port 10666", "+map map01", "++sv_hostname \"My Server\""}));
  });
  EXPECT_EQ(Gui.Texts(), (Words{std::string(Const::TitleAddPwad), message, message, message}));
  EXPECT_NE(SavedIni().find("addargq \"+sv_hostname \\\"My Server\\\"\""), std::string::npos);
}

TEST_F(FmRunTest, aFailedWriteSaysSoAndKeepsTheDialogsLists) {
  GlobalIni.SetFolder(Doom.Path("no such folder/"));
  Showing([&] {
    Child<QLineEdit>("EdNewArg").setText("-nomonsters");
    Click("BtAddArg");
    EXPECT_EQ(Gui.Texts(), Words{"Could not write vsl.ini!"});
    EXPECT_EQ(Marked(Args()), (Words{"-port 10666", "+map map01", "+-nomonsters"}));
  });
  // The next save that succeeds writes them.
  EXPECT_EQ(OldestFirst(GlobalIni.AddArgs), (Words{"-port 10666", "+map map01", "-nomonsters"}));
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

// The check runs before every start: warnings and notes are listed and the start goes on; an
// error holds the start until "Run anyway", and Cancel or Escape drop it.
TEST_F(FmRunTest, theLaunchIsCheckedBeforeTheServerStarts) {
  InstallServer(Doom, "zserv");
  const std::string bad = Doom.Write("bad.cfg", "hostname \"no game type\"\r\n");
  Showing([&] {
    Pwads().item(0)->setCheckState(Qt::Checked);  // w1.wad, which is missing
    Run();
    EXPECT_EQ(Findings(),
              "command line: note: without -iwad the check assumes doom2.wad (found: doom2.wad); "
              "which one the server takes among several was not measured\n"
              "command line:4: warning: Can't find 'w1.wad' (the server starts without it)");
    EXPECT_EQ(RecordedArgs(Doom), (Words{"-cfg", Doom.Path("my server.cfg"), "-file", "w1.wad"}));
    AwaitFile(Doom.Path("ppid"));  // the server has written all it records
    Pwads().item(0)->setCheckState(Qt::Unchecked);

    Dialog.SetRunFileName(bad);
    for (const bool anyway : {false, true}) {
      for (const char* record : {"args", "cwd", "pid", "ppid"})
        std::filesystem::remove(Doom.Path(record));
      Run();
      EXPECT_TRUE(Dialog.WaitingToRunAnyway());
      EXPECT_TRUE(Child<QWidget>("PnRunAnyway").isVisibleTo(&Dialog));
      EXPECT_NE(Findings().find(bad + ": error: You need to specify at least the gametype"),
                std::string::npos)
          << Findings();
      EXPECT_FALSE(std::filesystem::exists(Doom.Path("args")));
      if (anyway) {
        Click("BtRunAnyway");
        EXPECT_EQ(RecordedArgs(Doom), (Words{"-cfg", bad}));
      } else {
        QTest::keyClick(&Dialog, Qt::Key_Escape);
        EXPECT_TRUE(Dialog.isVisible()) << "Escape ends the waiting start, not the dialog";
        EXPECT_EQ(Status(), "Start cancelled");
      }
      EXPECT_FALSE(Dialog.WaitingToRunAnyway());
      EXPECT_FALSE(Child<QWidget>("PnRunAnyway").isVisibleTo(&Dialog));
    }
    // Cancel drops a waiting start too.
    Run();
    Click("BtCancelStart");
    EXPECT_FALSE(Dialog.WaitingToRunAnyway());
  });
  EXPECT_TRUE(Gui.Shown.empty());
}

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
  const std::string cfg =
      Doom.Write(std::string("my configs") + TTempDir::Separator + "Caf\xC3\xA9 server.cfg", Sound);
  TFmMain main(cfg);
  FmMain = &main;
  EXPECT_EQ(RunAction(main).shortcut(), QKeySequence(Qt::Key_F12));
  Gui.Modal.push_back([&](QDialog& d) {
    Run();
    return d.result();
  });
  RunAction(main).trigger();
  EXPECT_EQ(Gui.ModalShown, std::vector<std::string>{"FmRun"});
  EXPECT_EQ(RecordedArgs(Doom), (Words{"-cfg", cfg}));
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
