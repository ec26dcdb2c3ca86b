// A scripted GUI seam: message boxes and file dialogs answered as by TFakeUser, and modal
// windows answered by scripted steps that may work the real dialog's widgets before it "closes".
#pragma once

#include <QDialog>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gui/UGuiUser.h"
#include "support/FakeUser.h"

class TFakeGuiUser : public TScriptedSeam<TGuiUser> {
 public:
  using TModalStep = std::function<int(QDialog&)>;

  TFakeGuiUser() { previous = SetGui(this); }
  ~TFakeGuiUser() override { SetGui(previous); }
  TFakeGuiUser(const TFakeGuiUser&) = delete;
  TFakeGuiUser& operator=(const TFakeGuiUser&) = delete;

  // Runs the next scripted step on the dialog (which is shown, not modal); with no step
  // left the dialog is rejected, as if its close box was pressed.
  int ExecModal(QDialog& dialog) override {
    ModalShown.push_back(dialog.objectName().toStdString());
    dialog.show();
    int result = QDialog::Rejected;
    if (!Modal.empty()) {
      TModalStep step = std::move(Modal.front());
      Modal.pop_front();
      result = step(dialog);
    }
    dialog.hide();
    return result;
  }

  std::deque<TModalStep> Modal;
  std::vector<std::string> ModalShown;  // objectName of every window shown modally

 private:
  TGuiUser* previous = nullptr;
};
