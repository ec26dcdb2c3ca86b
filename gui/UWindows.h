// The program's windows: the main window, made first, and the dialogs, each made when it is
// first needed (UDialogs); all known by their program-wide names while they live.
#pragma once

#include <string>

#include "gui/UDialogs.h"
#include "gui/UFmMain.h"

class TProgramWindows {
 public:
  // The main window is created first and loads startFile when it is not empty.
  explicit TProgramWindows(const std::string& startFile);
  ~TProgramWindows();
  TProgramWindows(const TProgramWindows&) = delete;
  TProgramWindows& operator=(const TProgramWindows&) = delete;

  TFmMain Main;
  TDialogs Dialogs;  // ended before the main window, as they were made after it
};
