// The one seam through which the program tells and asks the user anything.
// The GUI installs a Qt implementation, tests a scripted one; the default writes to stderr.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TMsgDlgType { Warning, Error };

// Buttons of a typed message box, combined as a bit set.
enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };

enum class TModalResult { Yes, No, Ok, Cancel };

// The default button: OK if present, else Yes (else No, else Cancel).
TModalResult DefaultAnswer(unsigned buttons);
// What Escape or the close box chooses: Cancel if present, else No, else OK.
TModalResult EscapeAnswer(unsigned buttons);

// A file dialog as the program asks for it; the filter is "display text|pattern".
struct TFileDialogRequest {
  enum class Kind { Open, Save };
  Kind DialogKind = Kind::Open;
  std::string Title;
  std::string Filter;
  std::string InitialDir;
  std::string FileName;  // proposed name; may carry a folder
  // Added to a name chosen in a save dialog without an extension ("cfg"); empty: none.
  std::string DefaultSuffix;
};

class TUser {
 public:
  virtual ~TUser() = default;
  // The plain message box: caption "Vostrel V1.2", no icon, one button "OK".
  virtual void ShowMessage(std::string_view text) = 0;
  // The typed message box.
  virtual TModalResult MessageDlg(std::string_view text, TMsgDlgType type, unsigned buttons) = 0;
  // A file dialog: the chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> PromptForFileName(const TFileDialogRequest& request) = 0;
  // An open dialog in which several files may be chosen: each of them; none when the user
  // cancelled. A seam that offers one file at a time answers with that one.
  virtual std::vector<std::string> PromptForFileNames(const TFileDialogRequest& request);
};

// For a command-line user: every text on standard error; questions take the Escape answer.
class TStderrUser : public TUser {
 public:
  void ShowMessage(std::string_view text) override;
  TModalResult MessageDlg(std::string_view text, TMsgDlgType type, unsigned buttons) override;
  std::optional<std::string> PromptForFileName(const TFileDialogRequest& request) override;
};

// The installed seam (a TStderrUser until something else is installed).
TUser& User();
// Installs a seam and returns the one it replaces; nullptr restores the default.
TUser* SetUser(TUser* user);
