// The editor's entry: the settings object first, then the application, the Qt user seam and
// the five windows, each created once, in the order the main window relies on.
#include <QApplication>

#include "core/settings/UIni.h"
#include "gui/UQtUser.h"
#include "gui/UWindows.h"

int main(int argc, char** argv) {
  // GlobalIni already exists here, with every path setting "?"; it is read at first activation.
  QApplication app(argc, argv);
  InitApplication();
  TQtUser user;
  SetGui(&user);

  // The first argument names a file to load; Qt has removed its own options from argv.
  const std::string startFile = argc > 1 ? std::string(argv[1]) : std::string();
  int result = 0;
  {
    TProgramWindows windows(startFile);
    windows.Main.show();
    result = app.exec();
  }
  SetGui(nullptr);
  return result;
}
