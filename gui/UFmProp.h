// TFmProp: the preferences dialog, in which the user picks the server executable; the pick
// gives the DOOM directory and the executable's file name.
#pragma once

#include <QDialog>
#include <string>
#include <utility>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class TFmProp : public QDialog {
  Q_OBJECT
 public:
  explicit TFmProp(QWidget* parent = nullptr);

  // The directory and the file name shown in the two read-only boxes (bytes of the paths).
  void SetServerEdits(const std::string& dir, const std::string& exe);
  std::pair<std::string, std::string> GetServerEdits() const;

  QScrollArea* ScrollBox1 = nullptr;
  QGroupBox* GrServer = nullptr;
  QPushButton* BtnSelServ = nullptr;
  QLabel* LbPath = nullptr;
  QLineEdit* EdPath = nullptr;
  QLabel* LbExe = nullptr;
  QLineEdit* EdExe = nullptr;
  QPushButton* BtnOK = nullptr;
  QPushButton* BtnC = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private slots:
  void BtnSelServClick();

 private:
  // The boxes show the paths; these hold their exact bytes, which a display form may not.
  std::string PathBytes;
  std::string ExeBytes;
  // The two boxes in the colours of read-only fields, greyed, in the current scheme.
  void GreyEdits();
};

extern TFmProp* FmProp;
