// The main window as Windows shows it (run under Wine on a virtual X display with a window
// manager): the caption, the overall size and place read through Win32 calls, and the settings
// check at the first showing only.
#include <windows.h>

#include <QGuiApplication>
#include <QPushButton>

#include "gui/support/EditorFixture.h"

namespace {

class FmMainWin32Test : public EditorFixture {};

HWND WindowOf(const QWidget& widget) { return reinterpret_cast<HWND>(widget.winId()); }

std::wstring CaptionOf(HWND window) {
  wchar_t text[256];
  const int length = GetWindowTextW(window, text, 256);
  return std::wstring(text, static_cast<size_t>(length > 0 ? length : 0));
}

// The window's rectangle with its frame, as the system keeps it.
QRect FrameOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

// The size of the window's client area, as the system keeps it.
QSize ClientOf(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return QSize(r.right - r.left, r.bottom - r.top);
}

// The desktop without the task bar, where a window is centred.
QRect WorkArea() {
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

TEST_F(FmMainWin32Test, RealWindow_captionSizePlaceAndOneCheck) {
  ASSERT_EQ(QGuiApplication::platformName(), "windows");
  InitApplication();  // as the program does: the title is set, the caption must stay bare
  Create();
  // Missing settings: OK to correct them, then the executable picked in the dialog.
  Fake.Answers = {TModalResult::Ok};
  Fake.Files = {Doom.Write("zserv.exe", "")};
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

  const HWND window = WindowOf(*Main);
  EXPECT_EQ(CaptionOf(window), L"Vostrel");
  // The system's client area is the one the program laid out for a 700 by 500 window with its
  // frame. (Under Wine with openbox the system's outer rectangle is 708 by 504: Qt's frame
  // margins there hold the caption but not Wine's 4-pixel borders.)
  EXPECT_EQ(ClientOf(window),
            QSize(700, 500) - QSize(0, Main->frameGeometry().height() - Main->geometry().height()));
  EXPECT_LE((FrameOf(window).center() - WorkArea().center()).manhattanLength(), 2)
      << FrameOf(window).x() << "," << FrameOf(window).y();

  // Loaded and checked once: the dialog and a message box closing start nothing again. What is
  // awaited here is that nothing comes, so the waits are fixed.
  QTest::qWait(50);
  const size_t shown = Fake.Shown.size();
  Main->activateWindow();
  QTest::qWait(50);
  EXPECT_EQ(Fake.Shown.size(), shown);
  EXPECT_EQ(Fake.ModalShown, std::vector<std::string>{"FmProp"});

  // The caption names the file, and its unsaved changes, where the system keeps it.
  OpenFile(Doom.Write("server.cfg", "a 1"));
  EXPECT_TRUE(WaitFor([&] { return CaptionOf(window) == L"server.cfg \u2013 Vostrel"; }));
  Type("x");
  EXPECT_TRUE(WaitFor([&] { return CaptionOf(window) == L"server.cfg* \u2013 Vostrel"; }));
}

}  // namespace
