// The default user seam and the rules for default and Escape buttons.
#include "core/text/UUser.h"

#include <iostream>

// The tests run in order of precedence, so mbYes | mbCancel (9) gives Yes; a mask with none of the
// first three bits, even 0, gives Cancel.
TModalResult DefaultAnswer(unsigned buttons) {
  if (buttons & mbOK) return TModalResult::Ok;
  if (buttons & mbYes) return TModalResult::Yes;
  if (buttons & mbNo) return TModalResult::No;
  return TModalResult::Cancel;
}

TModalResult EscapeAnswer(unsigned buttons) {
  if (buttons & mbCancel) return TModalResult::Cancel;
  if (buttons & mbNo) return TModalResult::No;
  return TModalResult::Ok;
}

namespace {

// Message texts mark a line break with a lone CR; a terminal wants LF.
void WriteText(std::string_view text) {
  // The view is read-only, so the CRs are replaced in a copy; a CR LF pair would come out as two
  // line ends.
  std::string out(text);
  for (char& c : out)
    if (c == '\r') c = '\n';
  std::cerr << out << '\n';
}

TStderrUser defaultUser;
// Not owned: nothing here deletes a seam, so an installed one must outlive its use through User().
TUser* installedUser = &defaultUser;

}  // namespace

void TStderrUser::ShowMessage(std::string_view text) { WriteText(text); }

TModalResult TStderrUser::MessageDlg(std::string_view text, TMsgDlgType, unsigned buttons) {
  WriteText(text);
  return EscapeAnswer(buttons);
}

std::optional<std::string> TStderrUser::PromptForFileName(const TFileDialogRequest&) {
  return std::nullopt;
}

std::vector<std::string> TUser::PromptForFileNames(const TFileDialogRequest& request) {
  std::optional<std::string> file = PromptForFileName(request);
  if (!file) return {};
  return {std::move(*file)};
}

TUser& User() { return *installedUser; }

TUser* SetUser(TUser* user) {
  TUser* previous = installedUser;
  installedUser = user ? user : &defaultUser;
  // The default is reported as nullptr, so handing the result back to SetUser restores the earlier
  // seam in either case.
  return previous == &defaultUser ? nullptr : previous;
}
