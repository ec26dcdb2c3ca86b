// TFmRun: the modal dialog that starts the server on the saved configuration.
#pragma once

#include <string>

#include <QDialog>

class TFmRun : public QDialog {
  Q_OBJECT
 public:
  explicit TFmRun(QWidget* parent = nullptr);

  // The configuration file to run (bytes as the document holds them).
  void SetRunFileName(const std::string& fileName);
};

extern TFmRun* FmRun;
