// TFmConsole: the non-modal window of one running server: its console as it comes, a command
// line with a history, Stop, Restart and the restart when it dies; and the list of them all.
#pragma once

#include <QStringDecoder>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/run/UServerConsole.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TFmConsole : public QWidget {
  Q_OBJECT
 public:
  // The window of a server not yet started: the command, the configuration it runs (for the
  // title) and the log's path.
  TFmConsole(const TStartCommand& command, const std::string& cfgFile, const std::string& logPath,
             TConsoleTimes times = {});
  ~TFmConsole() override;

  // Starts the server; the result number as StartServer gives it.
  int Start();
  TServerConsole& Server() { return *Console; }
  // "server.cfg (process 1234, port 10666)", as the list of running servers names it.
  std::string Description() const;
  // One round of the timer: reads what arrived and shows it, in one batch.
  void Pump();
  // Leaves the server running without this window: a relay writes its log on (POSIX).
  void LeaveRunning();
  // Stops the server and waits (at most until the console's own deadlines have passed).
  void StopAndWait();

  // Every console window open, oldest first.
  static const std::vector<TFmConsole*>& All();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EdCommandReturn();
  void BtStopClick();
  void BtRestartClick();
  void CbRestartToggled(bool on);
  void SpRestartChanged();
  void SaveRestartOption() const;
  void HistoryStep(int step);
  void ShowState();
  void Received(std::string_view bytes);
  void FlushPending();

  std::string CfgFile;
  std::unique_ptr<TServerConsole> Console;
  QPlainTextEdit* MeConsole = nullptr;
  QLineEdit* EdCommand = nullptr;
  QPushButton* BtSend = nullptr;
  QPushButton* BtStop = nullptr;
  QPushButton* BtRestart = nullptr;
  QCheckBox* CbRestart = nullptr;
  QSpinBox* SpRestartCount = nullptr;
  QSpinBox* SpRestartMinutes = nullptr;
  QLabel* LbLog = nullptr;
  QLabel* LbState = nullptr;
  QTimer Timer;
  QStringDecoder Decoder{QStringDecoder::Utf8};
  QString Pending;
  std::vector<QString> History;
  size_t HistoryAt = 0;
  bool CloseWhenEnded = false;
};

// Starts a server in a console window of its own, unless another console's server holds its
// port (a message names it); the window, or null after a message.
TFmConsole* StartConsole(const TStartCommand& command, const std::string& cfgFile);

// Before the editor closes: lists the running servers and asks whether to stop them all (the
// default) or leave them running. False when the user cancelled the close.
bool AskConsolesBeforeExit(bool& stopThem);
// Stops them, or leaves them running with their relays, and closes every console window.
void EndConsolesForExit(bool stopThem);
