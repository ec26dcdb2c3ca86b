// The main window on a real X server (run under xvfb-run, bare and with a window manager): the
// caption the window manager sees, the overall size and place, the place kept from start to
// start, and the settings check at the first showing only.
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include "core/settings/UState.h"
#include "gui/support/EditorFixture.h"

namespace {

class FmMainX11Test : public EditorFixture {};

// A property of an X window as xprop prints it, e.g. WM_NAME(STRING) = "Vostrel".
QString XProperty(WId window, const char* name) {
  QProcess xprop;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LC_ALL", "C.UTF-8");  // UTF-8 captions printed as they are, not escaped
  xprop.setProcessEnvironment(environment);
  xprop.start("xprop", {"-id", QString::number(window), name});
  if (!xprop.waitForFinished(5000)) return {};
  return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

TEST_F(FmMainX11Test, RealWindow_captionSizePlaceAndOneCheck) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  InitApplication();  // as the program does: the title is set, the caption must stay bare
  Create();
  // Missing settings: OK to correct them, then the executable picked in the dialog.
  Fake.Answers = {TModalResult::Ok};
  Fake.Files = {Doom.Write("zserv", "")};
  Fake.Modal = {[](QDialog& dialog) {
    auto& prop = dynamic_cast<TFmProp&>(dialog);
    prop.BtnSelServ->click();
    prop.BtnOK->click();
    return dialog.result();
  }};
  Main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
  ASSERT_TRUE(WaitFor([&] { return !Fake.ModalShown.empty(); }));
  EXPECT_FALSE(Main->IsClosing());

  EXPECT_EQ(XProperty(Main->winId(), "WM_NAME"), "WM_NAME(STRING) = \"Vostrel\"");
  EXPECT_EQ(XProperty(Main->winId(), "_NET_WM_NAME"), "_NET_WM_NAME(UTF8_STRING) = \"Vostrel\"");
  EXPECT_EQ(Main->frameGeometry().size(), QSize(700, 500));
  const QPoint middle = Main->screen()->availableGeometry().center();
  EXPECT_LE((Main->frameGeometry().center() - middle).manhattanLength(), 2);

  // Loaded and checked once: the dialog and a message box closing start nothing again. What is
  // awaited here is that nothing comes, so the waits are fixed.
  QTest::qWait(50);
  const size_t shown = Fake.Shown.size();
  Main->activateWindow();
  QTest::qWait(50);
  EXPECT_EQ(Fake.Shown.size(), shown);
  EXPECT_EQ(Fake.ModalShown, std::vector<std::string>{"FmProp"});

  // The caption names the file, and its unsaved changes, where the window manager reads it.
  OpenFile(Doom.Write("server.cfg", "a 1"));
  auto captionIs = [&](const char* caption) {
    return WaitFor([&] {
      return XProperty(Main->winId(), "_NET_WM_NAME") ==
             QString("_NET_WM_NAME(UTF8_STRING) = \"%1\"").arg(QString::fromUtf8(caption));
    });
  };
  EXPECT_TRUE(captionIs("server.cfg \u2013 Vostrel"))
      << XProperty(Main->winId(), "_NET_WM_NAME").toStdString();
  Type("x");
  EXPECT_TRUE(captionIs("server.cfg* \u2013 Vostrel"))
      << XProperty(Main->winId(), "_NET_WM_NAME").toStdString();
}

// Each start shows the window where the last one left it, frame included, however often it
// starts: placed before the window manager had put its frame round it, the window used to grow
// by its frame at each start. A size or place the screen cannot show is brought onto it.
TEST_F(FmMainX11Test, KeptPlace_staysTheSameFromStartToStartAndFitsTheScreen) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  Doom.Write("zserv", "#!/bin/sh\n");
  Ini.Write("vsl.ini", "doomdir \"" + Doom.Dir() + "\"\r\nservexe \"zserv\"\r\n");
  const std::string stateFile = StateFilePath(GlobalIni.IniFile());
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  const auto kept = [&] {
    const TState state = LoadState(stateFile);
    return QRect(static_cast<int>(state.GetInt("window.x", -1)),
                 static_cast<int>(state.GetInt("window.y", -1)),
                 static_cast<int>(state.GetInt("window.width", -1)),
                 static_cast<int>(state.GetInt("window.height", -1)));
  };
  struct TCase {
    const char* Name;
    QRect Kept;
  } cases[] = {
      {"on the screen", QRect(100, 80, 900, 700)},
      {"larger than the screen", QRect(50, 40, 3000, 2500)},
      {"reaching past its corner", QRect(900, 700, 800, 600)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TState state;
    state.SetInt("window.x", c.Kept.x());
    state.SetInt("window.y", c.Kept.y());
    state.SetInt("window.width", c.Kept.width());
    state.SetInt("window.height", c.Kept.height());
    ASSERT_TRUE(SaveState(stateFile, state));
    const bool fits = room.contains(c.Kept);
    QRect first;
    for (int start = 0; start < 3; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      Create();
      Main->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
      const QRect shown = Main->frameGeometry();
      if (fits) {
        EXPECT_TRUE(WaitFor([&] { return Main->frameGeometry() == c.Kept; }))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
      }
      // The window manager may keep a frame's edge a pixel off the screen.
      EXPECT_TRUE(
          WaitFor([&] { return room.adjusted(-2, -2, 2, 2).contains(Main->frameGeometry()); }));
      Main->close();
      ASSERT_FALSE(Main->isVisible());
      if (start == 0) first = kept();
      EXPECT_EQ(kept(), first);
      EXPECT_TRUE(room.adjusted(-2, -2, 2, 2).contains(kept()));
    }
  }
}

}  // namespace
