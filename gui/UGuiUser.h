// The GUI's side of the user seam: the core's message boxes and file dialogs, plus the
// modal showing of the program's own windows, so that tests can answer every one of them.
#pragma once

#include "core/text/UUser.h"

class QDialog;

class TGuiUser : public TUser {
 public:
  // Shows a window of the program modally and returns its result (QDialog::Accepted, ...).
  virtual int ExecModal(QDialog& dialog) = 0;
};

// The installed GUI seam; installing one also installs it as the core's User().
TGuiUser& Gui();
TGuiUser* SetGui(TGuiUser* user);
