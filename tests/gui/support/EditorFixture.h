// The program's windows as main creates them, over a scripted seam and a settings file in a
// temporary folder, for tests of the main window and its dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/settings/UIni.h"
#include "gui/UFmAbout.h"
#include "gui/UFmDmFlags.h"
#include "gui/UFmMain.h"
#include "gui/UFmProp.h"
#include "gui/UFmRun.h"
#include "gui/UQtUser.h"
#include "gui/URouteView.h"
#include "gui/support/FakeGuiUser.h"
#include "support/TempDir.h"

// Runs the event loop until the condition holds or two seconds have passed.
inline bool WaitFor(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > 2000) return false;
    QTest::qWait(5);
  }
  return true;
}

class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication::setQuitOnLastWindowClosed(false);
    InstallKeyLabels();
    GlobalIni = ClassIni();
    GlobalIni.SetFolder(Ini.Dir());
  }
  void TearDown() override {
    if (Main) Main->hide();
    FmMain = nullptr;
    FmDmFlags = nullptr;
    FmAbout = nullptr;
    FmProp = nullptr;
    FmRun = nullptr;
  }

  // Creates the five windows in the program's order; the main window loads startFile.
  void Create(const std::string& startFile = {}) {
    Main = std::make_unique<TFmMain>(startFile);
    FmMain = Main.get();
    DmFlags = std::make_unique<TFmDmFlags>();
    FmDmFlags = DmFlags.get();
    About = std::make_unique<TFmAbout>();
    FmAbout = About.get();
    Prop = std::make_unique<TFmProp>();
    FmProp = Prop.get();
    Run = std::make_unique<TFmRun>();
    FmRun = Run.get();
  }

  // Settings that pass the check: a server executable in a DOOM directory.
  void UsableSettings() {
    GlobalIni.DoomDir = Doom.Dir();
    GlobalIni.ServExe = "zserv";
    Doom.Write("zserv", "#!/bin/sh\n");
  }

  // Shows the main window as the event loop does, letting the activation hook run.
  void ShowMain() {
    Main->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  // Types into the editor as the user does.
  void Type(const QString& text) {
    Editor()->setFocus();
    QTest::keyClicks(Editor(), text);
  }

  // The main window's widgets and menu items, found as the user sees them.
  QPlainTextEdit* Editor() const { return Main->findChild<QPlainTextEdit*>("MeEdit"); }
  TRouteView* Routing() const { return Main->findChild<TRouteView*>("MeRoute"); }
  QWidget* Widget(const char* name) const { return Main->findChild<QWidget*>(name); }
  QAction* Action(const char* name) const { return Main->findChild<QAction*>(name); }
  // Triggers a menu item as the user does, and lets a Route command's work end, as the user
  // waits for the pane to show it.
  void Trigger(const char* name) const {
    Action(name)->trigger();
    AwaitWork();
  }
  void AwaitWork() const {
    QElapsedTimer timer;
    timer.start();
    while (Main->IsWorking() && timer.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }

  // File, Open... on a file, answering No to the unsaved-changes prompt when there is one;
  // what the command showed is not kept in Fake.Shown.
  void OpenFile(const std::string& path) {
    const size_t shown = Fake.Shown.size();
    if (Main->IsModified()) Fake.Answers.push_front(TModalResult::No);
    Fake.Files.push_front(path);
    Trigger("MMOpen");
    Fake.Shown.resize(shown);
  }

  // Drags the splitter bar so that the routing pane gets the height (0, or more than 30).
  void DragRouteTo(int height) {
    QWidget* bar = Widget("Splitter");
    const int grab = 1;
    const int to = height - Main->RouteHeight() + grab;
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, grab));
    QTest::mouseMove(bar, QPoint(5, to));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(5, to));
  }
  std::string IniText() const { return TTempDir::Read(Ini.Path("vsl.ini")); }
  bool IniExists() const { return std::filesystem::exists(Ini.Path("vsl.ini")); }

  TTempDir Ini;   // the folder of vsl.ini
  TTempDir Doom;  // DOOM directory and configuration files
  TFakeGuiUser Fake;
  std::unique_ptr<TFmMain> Main;
  std::unique_ptr<TFmDmFlags> DmFlags;
  std::unique_ptr<TFmAbout> About;
  std::unique_ptr<TFmProp> Prop;
  std::unique_ptr<TFmRun> Run;
};
