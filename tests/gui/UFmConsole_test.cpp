// The console window on the fake console server: its lines as they come, a command and its
// history, Stop, a port already held, a fast stream kept whole and bounded, and the questions
// of closing it and the editor with servers running.
#include "gui/UFmConsole.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <filesystem>

#include "core/settings/UIni.h"
#include "core/text/UConst.h"
#include "gui/support/FakeGuiUser.h"
#include "support/FakeConsole.h"
#include "support/TempDir.h"

namespace {

// Starts the fake server in a temporary folder and keeps settings and answers apart from the
// user's own. Each test therefore begins with default settings, no console open and no message
// recorded.
class FmConsoleTest : public ::testing::Test {
 protected:
  FmConsoleTest() { GlobalIni.SetFolder(Settings.Dir()); }
  ~FmConsoleTest() override {
    // Works on a copy, because the list of open windows changes as they are deleted. This body
    // runs before the members are destroyed, so the windows are gone before the folders and the
    // fake user they work with.
    for (TFmConsole* window : std::vector<TFmConsole*>(TFmConsole::All())) delete window;
  }

  TStartCommand Fake(const std::vector<std::string>& args) const {
    return FakeConsoleCommand(Doom, args);
  }

  template <class T>
  static T& Child(TFmConsole& window, const char* name) {
    // Finds a widget by type and object name. The name must exist in the window, since the result
    // is dereferenced even after the check has failed.
    T* child = window.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return *child;
  }
  static QString Shown(TFmConsole& window) {
    return Child<QPlainTextEdit>(window, "MeConsole").toPlainText();
  }

  TTempDir Doom;
  TTempDir Settings;
  // Answers the questions in place of a person: Answers is used up in order, and Shown records
  // each message with its buttons.
  TFakeGuiUser Gui;
};

}  // namespace

TEST_F(FmConsoleTest, showsTheLinesTakesACommandWithHistoryAndStops) {
  const std::string cfg = Doom.Write("a.cfg", "");
  // Without --exit the fake server prints its lines and goes on running, so it can take a command.
  TFmConsole* window = StartConsole(Fake({"--lines", "2"}), cfg);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->windowTitle().startsWith("a.cfg - process "));
  EXPECT_EQ(Child<QLabel>(*window, "LbLog").text().toStdString(),
            "Log: " + Doom.Path("a.console.log"));
  // The output comes from another process, so this lets events run until the text is there or the
  // time is up. A plain check would look too early.
  QTRY_VERIFY(Shown(*window).contains("line 2"));

  QLineEdit& command = Child<QLineEdit>(*window, "EdCommand");
  command.setText("maplist");
  QTest::keyClick(&command, Qt::Key_Return);
  EXPECT_TRUE(command.text().isEmpty());
  // The first line is the console's own record of the command, the second the server's reply to
  // it.
  QTRY_VERIFY(Shown(*window).contains("> maplist\necho: maplist"));
  QTest::keyClick(&command, Qt::Key_Up);
  EXPECT_EQ(command.text(), "maplist");
  // Going down past the newest command leaves the field empty again.
  QTest::keyClick(&command, Qt::Key_Down);
  EXPECT_TRUE(command.text().isEmpty());

  QTest::mouseClick(&Child<QPushButton>(*window, "BtStop"), Qt::LeftButton);
  // Only the beginning is compared, as the rest depends on when the test runs.
  QTRY_VERIFY(
      Child<QLabel>(*window, "LbState").text().startsWith("Server ended: exit code 0 at 20"));
  EXPECT_FALSE(command.isEnabled());
  // Stop asks no question, unlike closing the window.
  EXPECT_TRUE(Gui.Shown.empty());
  // The log holds the whole console.
  std::string log = TTempDir::Read(Doom.Path("a.console.log"));
  std::erase(log, '\r');  // the fake server's text output on Windows
  EXPECT_NE(log.find("line 2\n> maplist\necho: maplist\n"), std::string::npos) << log;
}

TEST_F(FmConsoleTest, theRestartRuleIsSetBesideItsCheckBoxAndRemembered) {
  const std::string cfg = Doom.Write("a.cfg", "");
  TFmConsole* first = StartConsole(Fake({"--lines", "1"}), cfg);
  ASSERT_NE(first, nullptr);
  // 5 and 10 are the defaults, seen here because the settings folder is new.
  EXPECT_EQ(Child<QSpinBox>(*first, "SpRestartCount").value(), 5);
  EXPECT_EQ(Child<QSpinBox>(*first, "SpRestartMinutes").value(), 10);
  Child<QCheckBox>(*first, "CbRestart").setChecked(true);
  Child<QSpinBox>(*first, "SpRestartCount").setValue(2);
  Child<QSpinBox>(*first, "SpRestartMinutes").setValue(30);
  EXPECT_EQ(first->Server().RestartRule().Count, 2);
  EXPECT_EQ(first->Server().RestartRule().Minutes, 30);

  // The first server is still running, so the second needs a port of its own. Nothing is set in
  // this window: its rule can only be the one remembered from the first.
  TFmConsole* next = StartConsole(Fake({"--lines", "1", "-port", "10700"}), cfg);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->Server().IsRestartOn());
  EXPECT_EQ(next->Server().RestartRule().Count, 2);
  EXPECT_EQ(next->Server().RestartRule().Minutes, 30);
  EXPECT_EQ(Child<QSpinBox>(*next, "SpRestartCount").value(), 2);
  EXPECT_EQ(Child<QSpinBox>(*next, "SpRestartMinutes").value(), 30);
}

TEST_F(FmConsoleTest, aPortHeldByAnotherConsolesServerIsRefusedByName) {
  const std::string cfg = Doom.Write("a.cfg", "");
  TFmConsole* first = StartConsole(Fake({"-port", "10700"}), cfg);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(StartConsole(Fake({"-port", "10700"}), Doom.Write("b.cfg", "")), nullptr);
  ASSERT_EQ(Gui.Shown.size(), 1u);
  // rfind with position 0 tests for a beginning. The process number that follows differs from run
  // to run.
  EXPECT_EQ(Gui.Shown[0].Text.rfind("Port 10700 is held by the server of a.cfg (process ", 0), 0u)
      << Gui.Shown[0].Text;
  // A refused start leaves no window behind.
  EXPECT_EQ(TFmConsole::All().size(), 1u);
  // Another port is free.
  EXPECT_NE(StartConsole(Fake({"-port", "10701"}), Doom.Write("b.cfg", "")), nullptr);
}

TEST_F(FmConsoleTest, aFastStreamArrivesWholeInOrderAndTheScrollBackIsBounded) {
  const std::string cfg = Doom.Write("a.cfg", "");
  // The server ends by itself after the last line, and the wait below relies on that.
  TFmConsole* window = StartConsole(Fake({"--lines", "150000", "--exit", "0"}), cfg);
  ASSERT_NE(window, nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(!window->Server().IsActive(), 30000);
  QPlainTextEdit& pane = Child<QPlainTextEdit>(*window, "MeConsole");
  EXPECT_LE(pane.blockCount(), 100000);
  // The lower limit shows that the pane drops only what exceeds its 100000 lines, not large blocks
  // at a time.
  EXPECT_GE(pane.blockCount(), 99990);
  // The last lines, each in its place: nothing lost, nothing out of order.
  QTextBlock block = pane.document()->lastBlock();
  while (block.isValid() && !block.text().startsWith("line ")) block = block.previous();
  // Goes back from 150000 to 51001, which is 99000 lines. That stays 1000 below the limit, leaving
  // room for lines that are not the server's numbered ones.
  for (int n = 150000; n > 150000 - 99000; --n, block = block.previous())
    ASSERT_EQ(block.text(), "line " + QString::number(n));
}

TEST_F(FmConsoleTest, closingARunningConsoleAsksAndStopsOrCancels) {
  const std::string cfg = Doom.Write("a.cfg", "");
  TFmConsole* window = StartConsole(Fake({"--lines", "1"}), cfg);
  ASSERT_NE(window, nullptr);
  // The first close takes Cancel, so window and server stay; the second takes Yes.
  Gui.Answers = {TModalResult::Cancel, TModalResult::Yes};
  window->close();
  EXPECT_TRUE(window->isVisible());
  window->close();  // Yes: stopped, and the window goes once the server has ended
  // The window deletes itself later, once its server has ended, so the pointer must not be used
  // from here on.
  QTRY_VERIFY(TFmConsole::All().empty());
  ASSERT_EQ(Gui.Shown.size(), 2u);
  EXPECT_NE(Gui.Shown[0].Text.find("a.cfg (process "), std::string::npos);
}

TEST_F(FmConsoleTest, theEditorsCloseListsTheServersAndStopsThemAllByDefault) {
  const std::string a = Doom.Write("a.cfg", "");
  // This server does not obey quit, so ending it takes more than the usual command.
  ASSERT_NE(StartConsole(Fake({"--lines", "1", "--ignore-quit"}), a), nullptr);
  ASSERT_NE(StartConsole(Fake({"--lines", "1", "-port", "10700"}), Doom.Write("b.cfg", "")),
            nullptr);
  // Starts as false, so that the true checked further down can only come from the answer Yes.
  bool stop = false;
  Gui.Answers = {TModalResult::Cancel, TModalResult::Yes};
  // Cancel means the editor must not close, and no server is stopped yet.
  EXPECT_FALSE(AskConsolesBeforeExit(stop));
  ASSERT_TRUE(AskConsolesBeforeExit(stop));
  ASSERT_EQ(Gui.Shown.size(), 2u);
  EXPECT_EQ(Gui.Shown[1].Buttons, unsigned{mbYes | mbNo | mbCancel});
  // Each server stands on a line of its own after a CR, named by its configuration.
  EXPECT_NE(Gui.Shown[1].Text.find("\ra.cfg (process "), std::string::npos);
  EXPECT_NE(Gui.Shown[1].Text.find("\rb.cfg (process "), std::string::npos);
  EXPECT_EQ(DefaultAnswer(Gui.Shown[1].Buttons), TModalResult::Yes);
  EXPECT_TRUE(stop);
  EndConsolesForExit(stop);
  // Checked at once, without waiting: the call above returns only when every console is gone.
  EXPECT_TRUE(TFmConsole::All().empty());
  // Both ended, the one that ignores quit too.
  const std::string log = TTempDir::Read(Doom.Path("a.console.log"));
  // The log proves the order of means: quit was tried and ignored, and the server still ended.
  EXPECT_NE(log.find(Const::MsgQuitIgnored), std::string::npos) << log;
  EXPECT_NE(log.find("Server ended: "), std::string::npos) << log;
}
