// The Qt side of the user seam: the plain and typed message boxes, the file dialogs and the
// modal showing of the program's windows, with the toolkit's German key labels.
#pragma once

#include <QStringList>

#include "gui/UGuiUser.h"

class TQtUser : public TGuiUser {
 public:
  void ShowMessage(std::string_view text) override;
  TModalResult MessageDlg(std::string_view text, TMsgDlgType type, unsigned buttons) override;
  std::optional<std::string> PromptForFileName(const TFileDialogRequest& request) override;
  std::vector<std::string> PromptForFileNames(const TFileDialogRequest& request) override;
  int ExecModal(QDialog& dialog) override;
};

// Qt name filters for "display|pattern|display|pattern...": each display text, followed by
// its pattern in parentheses unless the display text already ends with it.
QStringList NameFilters(std::string_view filter);

// Shortcut labels as the program shows them: "Strg+" for Ctrl, "Umsch+" for Shift.
void InstallKeyLabels();
// Makes every message box at least as wide as its caption needs in the title bar.
void FitBoxesToTheirCaptions();

// The application's title, icon and key labels, set once before any window is made.
void InitApplication();
