// The program's five windows, each created once in the order the main window relies on, and
// known by their program-wide names (FmMain, FmDmFlags, FmAbout, FmProp, FmRun) while they live.
#pragma once

#include <string>

#include "gui/UFmAbout.h"
#include "gui/UFmDmFlags.h"
#include "gui/UFmMain.h"
#include "gui/UFmProp.h"
#include "gui/UFmRun.h"

class TProgramWindows {
 public:
  // The main window is created first and loads startFile when it is not empty.
  explicit TProgramWindows(const std::string& startFile);
  ~TProgramWindows();
  TProgramWindows(const TProgramWindows&) = delete;
  TProgramWindows& operator=(const TProgramWindows&) = delete;

  TFmMain Main;
  TFmDmFlags DmFlags;
  TFmAbout About;
  TFmProp Prop;
  TFmRun Run;
};
