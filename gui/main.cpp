// The editor's entry: the heap's rule for large blocks and the settings object first, then the
// application, the Qt user seam and the five windows, each created once, in the order the main
// window relies on.
#include <QApplication>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/settings/UIni.h"
#include "gui/UQtUser.h"
#include "gui/UWindows.h"

namespace {

// Every block of a megabyte or more gets memory of its own, given back to the system when it
// is freed. glibc otherwise raises that size each time it frees such a block: once a large
// routing's blocks were freed on a work thread, the routing pane's document grew inside the
// heap instead, and the heap kept the holes it left (about 20 MB after "Route && Delete both"
// of a routing of a million lines, a fifth of the program's memory).
void KeepLargeBlocksApart() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  KeepLargeBlocksApart();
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
