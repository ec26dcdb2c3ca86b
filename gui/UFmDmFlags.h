// TFmDmFlags: the modal dialog of check boxes for the dmflags, dmflags2 and dmflags3 bit masks;
// it binds its widgets to a TDmFlagsState and leaves every rule to the core.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "core/dmflags/UDmFlagsEdit.h"

class QFrame;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFmDmFlags : public QDialog {
  Q_OBJECT
 public:
  explicit TFmDmFlags(QWidget* parent = nullptr);

  // Selects the mask (1 dmflags, 2 dmflags2, 3 dmflags3): rebuilds the list and the caption.
  void SetKind(uint8_t kind);
  // Takes the editor text (bytes, CR LF) and the caret offset, and prepares the dialog; off a
  // flags line it starts from endValue, the value the configuration ends with.
  void StartEdit(const std::string& text, int32_t caret, uint32_t endValue = 0);
  // After OK: the new text (bytes, CR LF) and the caret offset to set.
  std::string ResultText();
  int32_t CaretPos() const;

  // The state the widgets show, for the main window's tests and tools.
  const TDmFlagsState& State() const { return Flags; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FlagListClick(int item);
  void EdFlagsKeyUp();
  void EdFlagsMouseUp();
  // The edit box's text into the state, and the state back into the widgets.
  void PullEdit();
  void PushState();
  // Rows as tall as the list's font needs.
  void FitRows();

  QListWidget* FlagList = nullptr;
  QFrame* Pn = nullptr;
  QPushButton* BtnOK = nullptr;
  QPushButton* BtnC = nullptr;
  QLineEdit* EdFlags = nullptr;
  TDmFlagsState Flags;
};

extern TFmDmFlags* FmDmFlags;
