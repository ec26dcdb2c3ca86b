// A scripted user seam for tests: records everything shown and answers as told.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/text/UUser.h"

struct TShown {
  enum class Kind { Message, Dialog, FileDialog } What;
  std::string Text;  // the message, or the file dialog's title
  TMsgDlgType Type = TMsgDlgType::Warning;
  unsigned Buttons = 0;
  TFileDialogRequest Request;  // for a file dialog
};

// The scripted answers on top of a seam class (the core's TUser or the GUI's TGuiUser).
template <typename TSeam>
class TScriptedSeam : public TSeam {
 public:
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

  // Several files at once from FileLists; one from Files when FileLists is empty.
  std::vector<std::string> PromptForFileNames(const TFileDialogRequest& request) override {
    if (FileLists.empty()) return TSeam::PromptForFileNames(request);
    Shown.push_back({TShown::Kind::FileDialog, request.Title, TMsgDlgType::Warning, 0, request});
    std::vector<std::string> files = FileLists.front();
    FileLists.pop_front();
    return files;
  }

  // Texts of everything shown, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TShown& s : Shown) texts.push_back(s.Text);
    return texts;
  }

  std::vector<TShown> Shown;
  std::deque<TModalResult> Answers;                // for typed message boxes; Escape when empty
  std::deque<std::optional<std::string>> Files;    // for file dialogs; cancel when empty
  std::deque<std::vector<std::string>> FileLists;  // for dialogs that choose several
};

// Installed as the core's seam for its lifetime.
class TFakeUser : public TScriptedSeam<TUser> {
 public:
  TFakeUser() { previous = SetUser(this); }
  ~TFakeUser() override { SetUser(previous); }
  TFakeUser(const TFakeUser&) = delete;
  TFakeUser& operator=(const TFakeUser&) = delete;

 private:
  TUser* previous = nullptr;
};
