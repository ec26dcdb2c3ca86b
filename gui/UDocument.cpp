// The document: the editor's text and its file, the questions that keep either from being
// lost, and the list of recent files.
#include "gui/UDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/settings/UIni.h"
#include "core/settings/URecent.h"
#include "core/text/UConfig.h"
#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UIgnore.h"
#include "core/text/UUser.h"
#include "gui/UHighlight.h"
#include "gui/UMessageBar.h"

namespace {

// Where a configuration is looked for or proposed: the folder last used, else the DOOM directory.
std::string RememberedCfgFolder() {
  return GlobalIni.CfgPath != Unset ? GlobalIni.CfgPath : GlobalIni.DoomDir;
}

// A name typed without an extension gets the suffix, so that the file shows where it is looked
// for (the Open dialog lists *.cfg only).
TFileDialogRequest SaveDialogRequest(std::string_view title, std::string_view filter,
                                     const std::string& initialDir, const std::string& proposed,
                                     std::string_view suffix) {
  TFileDialogRequest request;
  request.DefaultSuffix = suffix;
  request.DialogKind = TFileDialogRequest::Kind::Save;
  request.Title = title;
  request.Filter = filter;
  request.InitialDir = initialDir;
  request.FileName = proposed;
  return request;
}

// A caption's text for a path: the file's name alone, without its folder.
QString NameOfFile(const std::string& path) {
  return QFileInfo(QDir::fromNativeSeparators(PathToQt(path))).fileName();
}

}  // namespace

TDocument::TDocument(QPlainTextEdit& meEdit, const TPaneHighlighter& editColours, QObject* parent)
    : QObject(parent), MeEdit(meEdit), EditColours(editColours), SaveDialogDir(AppDir()) {
  connect(&MeEdit, &QPlainTextEdit::textChanged, this, &TDocument::MeEditChange);
  // Undone back to the text last loaded or saved, the document has no changes again.
  connect(MeEdit.document(), &QTextDocument::modificationChanged, this, [this](bool changed) {
    if (!changed && Modified && !Clearing && HasUndoSteps()) ClearModified();
  });
  Recent = LoadRecentFiles(RecentFilesPath(GlobalIni.IniFile()));
}

std::string TDocument::EditorText() const { return PaneBytes(MeEdit, TextEncoding); }

// An untitled text shows its changes too, under a name of its own.
QString TDocument::Caption() const {
  QString caption = Qs(Const::MainCaption);
  if (Name != Unset || Modified)
    caption = (Name != Unset ? NameOfFile(Name) : Qs(Const::CaptionUntitled)) +
              (Modified ? Qs(Const::CaptionUnsaved) : QString()) + Qs(Const::CaptionSeparator) +
              caption;
  return caption;
}

// A file too large for the memory left leaves everything as it was: the editor's text, its
// name and the routing pane.
void TDocument::LoadFile(const std::string& path) {
  try {
    TFileBytes bytes = ReadFileBytes(path, MaxDocumentSize);
    if (bytes.Status != TReadStatus::Read) {
      emit Loading();
      Name = Unset;
      OnDisk = {};
      User().ShowMessage(std::string(bytes.Status == TReadStatus::TooLarge
                                         ? Const::MsgFileTooLarge
                                         : Const::MsgFileNotFound) +
                         path);
      ClearModified();
      return;
    }
    const TPaneText shown = DocumentToPane(bytes.Bytes);
    const bool shownAlready = PaneShows(MeEdit, shown.Text);
    if (!shownAlready && !RoomToShow(shown.Text)) throw std::bad_alloc();
    emit Loading();  // a routing of the text before has no place beside this one
    Name = path;
    OnDisk = VersionOf(path, bytes.Bytes);
    Announced.reset();
    const TLineEnds ends = LineEndsOf(bytes.Bytes, NativeLineEnd());
    Ends = ends.Kind;
    Binary = LooksBinary(bytes.Bytes);
    std::string().swap(bytes.Bytes);  // the pane needs the room
    TextEncoding = shown.Encoding;
    if (!shownAlready) MeEdit.setPlainText(shown.Text);
    MeEdit.setReadOnly(Binary);
    AnnounceLoaded(ends);
  } catch (const std::bad_alloc&) {
    User().ShowMessage(Const::MsgPaneWorkFailed);
    return;
  }
  ClearModified();
  emit Loaded();
}

void TDocument::AnnounceLoaded(const TLineEnds& ends) {
  if (!Bar) return;
  if (Binary) {
    ShowBinaryBar();
  } else if (ends.Mixed) {
    const char* kind = ends.Kind == TLineEnd::CrLf ? "CR LF"
                       : ends.Kind == TLineEnd::Lf ? "LF"
                                                   : "CR";
    Bar->Show(Qs(Const::BarMixedEnds) + QLatin1String(kind) + u'.',
              TMessageBar::TKind::Information);
  } else if (ends.Kind == TLineEnd::Cr) {
    Bar->Show(Qs(Const::BarLoneCr), TMessageBar::TKind::Warning);
  } else {
    Bar->Dismiss();
  }
}

// Editing is the user's choice; the file is then saved as any other.
void TDocument::ShowBinaryBar() {
  if (!Bar) return;
  Bar->Show(Qs(Const::BarBinary), TMessageBar::TKind::Warning,
            {{Qs(Const::BarEditAnyway), "BtEditAnyway", [this] {
                Binary = false;
                MeEdit.setReadOnly(false);
                FocusEditor();
              }}});
}

void TDocument::ClearAll() {
  Clearing = true;
  MeEdit.clear();
  Clearing = false;
  TextEncoding = TTextEncoding::Utf8;
  Ends = NativeLineEnd();
  Binary = false;
  MeEdit.setReadOnly(false);
  if (Bar) Bar->Dismiss();
  Name = Unset;
  OnDisk = {};
  ClearModified();
}

void TDocument::FocusEditor() { MeEdit.setFocus(Qt::OtherFocusReason); }

void TDocument::ShowEditorLine(int line) {
  QTextBlock block = MeEdit.document()->findBlockByNumber(line - 1);
  if (!block.isValid()) block = MeEdit.document()->lastBlock();
  MeEdit.setTextCursor(QTextCursor(block));
  MeEdit.centerCursor();
  FocusEditor();
}

void TDocument::MeEditChange() {
  if (!Clearing && !EditColours.IsColouring()) MarkModified();
}

// The text of the last load or save is told by the undo steps; a text put in whole (which
// leaves none) is a change in any case.
bool TDocument::HasUndoSteps() const {
  const QTextDocument& text = *MeEdit.document();
  return text.isUndoAvailable() || text.isRedoAvailable();
}

void TDocument::MarkModified() {
  ++EditCount;
  Modified = !HasUndoSteps() || MeEdit.document()->isModified();
  emit Edited();
  emit Changed();
}

void TDocument::ClearModified() {
  Modified = false;
  MeEdit.document()->setModified(false);
  emit Changed();
}

// ---- Commands ----

bool TDocument::AskSave() {
  if (!Modified) return true;
  switch (User().MessageDlg(Const::MsgAskSave, TMsgDlgType::Warning, mbYes | mbNo | mbCancel)) {
    case TModalResult::Yes:
      return SaveFile();  // a cancelled or failed save keeps the text: the command stops
    case TModalResult::No:
      return true;
    default:
      return false;
  }
}

void TDocument::OpenFile() {
  if (!AskSave()) return;
  TFileDialogRequest request;
  request.DialogKind = TFileDialogRequest::Kind::Open;
  request.Title = Const::TitleOpenCfg;
  request.Filter = Const::FilterCfg;
  request.InitialDir = RememberedCfgFolder();
  const std::optional<std::string> chosen = User().PromptForFileName(request);
  if (!chosen) return;
  LoadFile(*chosen);
  RememberCfgFolder(Name == Unset ? std::string() : FolderPart(Name));
  if (Name != Unset) RememberRecent(Name);
  SaveSettings();
}

// As Open with the file chosen, except that a file that cannot be read leaves the remembered
// folder alone and leaves the recent files.
bool TDocument::OpenPath(const std::string& path) {
  if (Closing || !AskSave()) return false;
  LoadFile(path);
  if (Name == Unset) {
    ForgetRecent(path);
    return false;
  }
  RememberRecent(Name);
  RememberCfgFolder(FolderPart(Name));
  SaveSettings();
  return !Closing;
}

bool TDocument::IsDocument(const std::string& path) const {
  return path == Name ||
         (Name != Unset && path != Unset && AbsoluteFilePath(path) == AbsoluteFilePath(Name));
}

// A folder whose name holds a line break cannot be stored in the settings: the one remembered
// before stays, and the settings can still be saved.
void TDocument::RememberCfgFolder(const std::string& folder) {
  if (!HoldsLineBreak(folder)) GlobalIni.CfgPath = folder;
}

void TDocument::SaveSettings() {
  if (!GlobalIni.Save()) emit SettingsNotSaved();
}

bool TDocument::SaveFile() {
  if (Name == Unset) return SaveFileAs();
  // A file that is no text is written only once the user has chosen to edit it.
  if (Binary) {
    ShowBinaryBar();
    return false;
  }
  if (!MayOverwrite()) return false;
  TTextEncoding encoding = TextEncoding;
  const std::optional<std::string> bytes = BytesToSave(encoding);
  if (!bytes) return false;
  std::string problem;
  errno = 0;
  if (!WriteWholeFile(Name, *bytes, problem)) {
    // Why it failed, as the system says it (a read-only file system, a full disk).
    const int error = errno;
    if (problem.empty() && error != 0) problem = std::strerror(error);
    User().ShowMessage(std::string(Const::MsgCouldNotSave) + Name +
                       (problem.empty() ? std::string() : "\r" + problem));
    return false;
  }
  TextEncoding = encoding;
  OnDisk = VersionOf(Name, *bytes);
  Announced.reset();
  ClearModified();
  RememberRecent(Name);
  return true;
}

bool TDocument::SaveFileAs() {
  const std::string proposed =
      Name != Unset ? Name : RememberedCfgFolder() + std::string(Const::NoName);
  const std::optional<std::string> chosen = User().PromptForFileName(
      SaveDialogRequest(Const::TitleSaveCfg, Const::FilterCfg, SaveDialogDir, proposed, "cfg"));
  if (!chosen) return false;
  Name = *chosen;
  OnDisk = {};  // the dialog has asked about replacing the chosen file
  emit Changed();
  RememberCfgFolder(FolderPart(Name));
  SaveSettings();
  return SaveFile();
}

std::string TDocument::ChangedOnDiskQuestion(std::string_view question) const {
  std::string text(Const::MsgChangedOnDisk);
  text.append(Name).append(Const::MsgChangedSince).append(question);
  return text;
}

bool TDocument::MayOverwrite() {
  if (OnDisk.Name != Name || !ChangedOnDisk(OnDisk)) return true;
  return User().MessageDlg(ChangedOnDiskQuestion(Const::MsgOverwriteChanged), TMsgDlgType::Warning,
                           mbYes | mbCancel) == TModalResult::Yes;
}

std::optional<std::string> TDocument::BytesToSave(TTextEncoding& encoding) {
  const QString text = MeEdit.document()->toRawText();
  if (!EncodingHolds(text, encoding)) {
    const std::string question = Name + std::string(Const::MsgAskSaveUtf8);
    if (User().MessageDlg(question, TMsgDlgType::Warning, mbYes | mbNo) != TModalResult::Yes)
      return std::nullopt;
    encoding = TTextEncoding::Utf8;
  }
  return WithLineEnds(FromPane(text, encoding), Ends);
}

// Said in the bar, so that the keys being typed go on into the text. Once said, the same
// change is not said again; Keep makes a later save overwrite it without asking.
void TDocument::CheckDiskFile() {
  if (!Bar || Closing || Modified || Name == Unset || OnDisk.Name != Name) return;
  const std::optional<TFileVersion> changed = ChangedOnDisk(OnDisk);
  if (!changed ||
      (Announced && Announced->Digest == changed->Digest && Announced->Size == changed->Size))
    return;
  Announced = *changed;
  const std::string name = Name;
  Bar->Show(PathToQt(Name) + Qs(Const::BarChangedOnDisk), TMessageBar::TKind::Warning,
            {{Qs(Const::BarReload), "BtReload",
              [this, name] {
                // Changes typed since the bar came up are asked about first.
                if (Name == name && AskSave()) LoadFile(name);
              }},
             {Qs(Const::BarKeep), "BtKeep", [this, version = *changed] { OnDisk = version; }}});
}

void TDocument::FormCloseQuery(bool& canClose) {
  canClose = AskSave();
  if (canClose) Closing = true;
}

void TDocument::ExportRouting(const std::string& routing) {
  std::string proposed = RememberedCfgFolder() + std::string(Const::NoNameRouting);
  if (Name != Unset) {  // server.cfg: server-routing.txt beside it
    const std::string folder = FolderPart(Name);
    std::string name = Name.substr(folder.size());
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    proposed = folder + name + std::string(Const::RoutingFileSuffix);
  }
  const std::optional<std::string> chosen = User().PromptForFileName(SaveDialogRequest(
      Const::TitleExportRouting, Const::FilterRouting, SaveDialogDir, proposed, "txt"));
  if (!chosen) return;
  std::string problem;
  if (!WriteWholeFile(*chosen, routing, problem))
    User().ShowMessage(std::string(Const::MsgCouldNotExport) + *chosen +
                       (problem.empty() ? "" : "\r" + problem));
}

// A copy that the file holds again has nothing to give back; the others are offered once each.
void TDocument::OfferKeptCopies() {
  for (const TKeptCopy& kept : FindKeptCopies()) {
    const std::optional<std::string> old = ReadRegularFile(kept.Copy, MaxDocumentSize);
    if (!old) continue;
    if (ReadRegularFile(kept.Target, MaxDocumentSize) == old) {
      RemoveKeptCopy(kept);
      continue;
    }
    const std::string question = std::string(Const::MsgKeptCopyFound) + kept.Target +
                                 std::string(Const::MsgKeptCopyWhere) + kept.Copy +
                                 std::string(Const::MsgKeptCopyQuestion);
    const TModalResult answer =
        User().MessageDlg(question, TMsgDlgType::Warning, mbYes | mbNo | mbCancel);
    if (answer == TModalResult::No) {
      RemoveKeptCopy(kept);
    } else if (answer == TModalResult::Yes) {
      if (!PutBackKeptCopy(kept))
        User().ShowMessage(std::string(Const::MsgKeptCopyNotPutBack) + kept.Target);
      else if (IsDocument(kept.Target) && !Modified)
        LoadFile(Name);  // the editor shows what the file holds now
    }
  }
}

// ---- Recent files ----

void TDocument::RememberRecent(const std::string& path) {
  SetRecentFiles(WithRecentFile(LoadRecentFiles(RecentFilesPath(GlobalIni.IniFile())),
                                AbsoluteFilePath(path)));
}

void TDocument::ForgetRecent(const std::string& path) {
  SetRecentFiles(WithoutRecentFile(LoadRecentFiles(RecentFilesPath(GlobalIni.IniFile())),
                                   AbsoluteFilePath(path)));
}

void TDocument::ForgetMissingRecent() {
  std::vector<std::string> kept;
  for (const std::string& file : Recent)
    if (MayReadFile(file, MaxDocumentSize)) kept.push_back(file);
  if (kept.size() != Recent.size()) SetRecentFiles(std::move(kept));
}

// The list file is read before each change, so that two editors running at once keep what
// the other added. Where it cannot be written the list lasts as long as the program runs.
void TDocument::SetRecentFiles(std::vector<std::string> files) {
  Recent = std::move(files);
  const bool saved = SaveRecentFiles(RecentFilesPath(GlobalIni.IniFile()), Recent);
  Ignore(saved);
  emit RecentFilesChanged();
}
