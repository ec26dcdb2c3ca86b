// The main window on a real X server (run under xvfb-run): the caption the window manager
// sees, the overall size and place, and the settings check at the first showing only.
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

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

}  // namespace
