// The program's four dialogs (FmDmFlags, FmAbout, FmProp, FmRun), each made the first time the
// main window asks for it, so that the first window paints without waiting for them.
#pragma once

#include <optional>

#include "gui/UFmAbout.h"
#include "gui/UFmDmFlags.h"
#include "gui/UFmProp.h"
#include "gui/UFmRun.h"

// Where the dialogs live while the program runs: one at a time, made after the main window and
// ended before it.
class TDialogs {
 public:
  TDialogs();
  ~TDialogs();
  TDialogs(const TDialogs&) = delete;
  TDialogs& operator=(const TDialogs&) = delete;

 private:
  friend TFmDmFlags& DmFlagsWindow();
  friend TFmAbout& AboutWindow();
  friend TFmProp& PropWindow();
  friend TFmRun& RunWindow();
  // Ended in the reverse order.
  std::optional<TFmDmFlags> DmFlags;
  std::optional<TFmAbout> About;
  std::optional<TFmProp> Prop;
  std::optional<TFmRun> Run;
};

// Each dialog by its program-wide name, made now in the living TDialogs when it has none yet;
// one named from outside (a test's) is used as it is.
TFmDmFlags& DmFlagsWindow();
TFmAbout& AboutWindow();
TFmProp& PropWindow();
TFmRun& RunWindow();
