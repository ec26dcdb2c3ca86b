// A scripted GUI seam: message boxes and file dialogs as in TFakeUser, and modal windows
// answered by scripted steps that may work the real dialog's widgets before it "closes".
#pragma once

#include <QDialog>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/UGuiUser.h"
#include "support/FakeUser.h"

class TFakeGuiUser : public TGuiUser {
 public:
  using TModalStep = std::function<int(QDialog&)>;

  TFakeGuiUser() { previous = SetGui(this); }
  ~TFakeGuiUser() override { SetGui(previous); }
  TFakeGuiUser(const TFakeGuiUser&) = delete;
  TFakeGuiUser& operator=(const TFakeGuiUser&) = delete;

  void ShowMessage(std::string_view text) override {
    Shown.push_back({TShown::Kind::Message, std::string(text), TMsgDlgType::Warning, 0, {}});
  }
  TModalResult MessageDlg(std::string_view text, TMsgDlgType type, unsigned buttons) override {
    Shown.push_back({TShown::Kind::Dialog, std::string(text), type, buttons, {}});
    if (Answers.empty()) return EscapeAnswer(buttons);
    const TModalResult answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  std::optional<std::string> PromptForFileName(const TFileDialogRequest& request) override {
    Shown.push_back({TShown::Kind::FileDialog, request.Title, TMsgDlgType::Warning, 0, request});
    if (Files.empty()) return std::nullopt;
    std::optional<std::string> file = Files.front();
    Files.pop_front();
    return file;
  }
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

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TShown& s : Shown) texts.push_back(s.Text);
    return texts;
  }

  std::vector<TShown> Shown;
  std::deque<TModalResult> Answers;
  std::deque<std::optional<std::string>> Files;
  std::deque<TModalStep> Modal;
  std::vector<std::string> ModalShown;  // objectName of every window shown modally

 private:
  TGuiUser* previous = nullptr;
};
