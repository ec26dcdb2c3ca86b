// TFmRun: the modal dialog that starts the server on the saved configuration with the
// remembered PWADs and arguments the user ticks and the additional arguments typed, shows the
// command before it starts it, and keeps the remembered lists.
#pragma once

#include <QDialog>
#include <QSize>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "core/route/UCheck.h"
#include "core/run/UServerCommand.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QWidget;

class TFmRun : public QDialog {
  Q_OBJECT
 public:
  explicit TFmRun(QWidget* parent = nullptr);
  // A check still running is cancelled and its thread waited for.
  ~TFmRun() override;

  // The configuration file to run (bytes as the document holds them).
  void SetRunFileName(const std::string& fileName);

  // On a showing whose Additional Arguments begin with the line "//reset": empties them,
  // sizes the window 600 x 400 and fills both lists from the settings, file order, unchecked.
  void ResetIfMarked();
  // The choices as they stand, and the start of the server on them (with its message).
  TRunChoices Choices() const;
  // The launch and the command "&Run Server!" starts now, from the settings and the choices.
  TLaunch Launch() const;
  TStartCommand Command() const;
  // Checks the launch on a thread of its own, then starts the server: at once after warnings
  // and notes (listed), after "Run anyway" when the check found an error.
  void RunServer();
  // A check is running, or a start waits for "Run anyway".
  bool Checking() const { return CurrentCheck != nullptr; }
  bool WaitingToRunAnyway() const { return PendingStart.has_value(); }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormActivate();
  void FormResize();
  // The window's size with its frame.
  void SetOuterSize(int width, int height);
  // The outer sizes again once the window system has told the frame (at the latest on the
  // first activation): the smallest size, and the size of a reset at this showing.
  void ApplyOuterSizes();
  // Centred on the screen, frame included.
  void Centre();
  void BtRunServerClick();
  void BtnCancelClick();
  void BtCopyCommandClick();
  // The ticks of this start, to be ticked again when the lists are next filled.
  void RememberTicks();
  // The check's answer on the window's thread; a cancelled check's is dropped.
  struct TCheckRun {
    std::atomic<bool> Cancel{false};
  };
  void CheckDone(const std::shared_ptr<TCheckRun>& run, const TLaunchCheck& check,
                 const TStartCommand& command);
  void ShowFindings(const TLaunchCheck& check);
  void CancelCheck();
  void BtRunAnywayClick();
  void StartNow(const TStartCommand& command);
  // The command box follows every change of the choices.
  void ShowCommand();
  void ShowCommand(const TStartCommand& command);

  // The remembered lists: an entry added, edited in place, removed or moved is written back
  // to the settings file at once.
  void ConnectList(QListWidget& list, QPushButton& remove);
  void BtAddPwadClick();
  void BtAddArgClick();
  void RemoveSelected(QListWidget& list);
  void ListItemChanged(QListWidgetItem& item);
  void WriteLists();

  QWidget* PnU = nullptr;
  QWidget* PnUL = nullptr;
  QWidget* PnUR = nullptr;
  QPushButton* BtRunServer = nullptr;
  QPushButton* BtnCancel = nullptr;
  QLineEdit* MeRunFileName = nullptr;
  QLabel* LbAddArgs = nullptr;
  QPlainTextEdit* MeAddArgs = nullptr;
  QSplitter* Splitter = nullptr;
  QWidget* PnL = nullptr;
  QListWidget* CLPWads = nullptr;
  QWidget* PnR = nullptr;
  QListWidget* CLArgs = nullptr;
  QPushButton* BtAddPwad = nullptr;
  QPushButton* BtRemovePwad = nullptr;
  QLineEdit* EdNewArg = nullptr;
  QPushButton* BtAddArg = nullptr;
  QPushButton* BtRemoveArg = nullptr;
  QWidget* PnCommand = nullptr;
  QLabel* LbCommand = nullptr;
  QLabel* LbStatus = nullptr;
  QPushButton* BtCopyCommand = nullptr;
  QCheckBox* CbDetached = nullptr;
  QPlainTextEdit* MeCommand = nullptr;
  QLabel* LbOrder = nullptr;
  QPlainTextEdit* MeFindings = nullptr;
  QWidget* PnRunAnyway = nullptr;
  QPushButton* BtRunAnyway = nullptr;
  QPushButton* BtCancelStart = nullptr;
  std::shared_ptr<TCheckRun> CurrentCheck;
  std::optional<TStartCommand> PendingStart;
  QThreadPool CheckThreads;
  std::string RunFileName;
  QSize PendingOuterSize;  // set by a reset until the frame is known
};

extern TFmRun* FmRun;
