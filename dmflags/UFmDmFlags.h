// TFmDmFlags: the modal dialog of check boxes for the dmflags and dmflags2 bit masks.
#pragma once

#include <cstdint>
#include <string>

#include <QDialog>

class TFmDmFlags : public QDialog {
  Q_OBJECT
 public:
  explicit TFmDmFlags(QWidget* parent = nullptr);

  // Selects the mask (1 dmflags, 2 dmflags2): rebuilds the list and the caption.
  void SetKind(uint8_t kind);
  // Takes the editor text (bytes, CR LF) and the caret offset, and prepares the dialog.
  void StartEdit(const std::string& text, int32_t caret);
  // After OK: the new text (bytes, CR LF) and the caret offset to set.
  std::string ResultText();
  int32_t CaretPos() const;
};

extern TFmDmFlags* FmDmFlags;
