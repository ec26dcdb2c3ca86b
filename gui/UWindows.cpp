// Creating the program's windows and naming them; no window's constructor uses another.
#include "gui/UWindows.h"

TProgramWindows::TProgramWindows(const std::string& startFile) : Main(startFile) {
  FmMain = &Main;
  FmDmFlags = &DmFlags;
  FmAbout = &About;
  FmProp = &Prop;
  FmRun = &Run;
}

TProgramWindows::~TProgramWindows() {
  FmMain = nullptr;
  FmDmFlags = nullptr;
  FmAbout = nullptr;
  FmProp = nullptr;
  FmRun = nullptr;
}
