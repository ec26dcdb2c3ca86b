// TDocument: the editor's text and the file it belongs to: loading and saving, the
// unsaved-changes gate, a change by another program on disk, and the recent files.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/ULineEnds.h"
#include "core/text/UTxtFile.h"
#include "gui/UQtText.h"

class QPlainTextEdit;
class TMessageBar;
class TPaneHighlighter;

class TDocument : public QObject {
  Q_OBJECT
 public:
  // The document shown in the editor pane MeEdit, coloured by editColours.
  TDocument(QPlainTextEdit& meEdit, const TPaneHighlighter& editColours, QObject* parent);

  // The file the editor text belongs to ("?" for none), unsaved changes, and whether a close
  // has been allowed (no command opens a window after that).
  const std::string& FileName() const { return Name; }
  bool IsModified() const { return Modified; }
  bool IsClosing() const { return Closing; }
  // The editor's text as the core sees it (bytes, CR LF), and the encoding it is saved in.
  std::string EditorText() const;
  TTextEncoding Encoding() const { return TextEncoding; }
  // Counts the changes of the editor's text, so that a routing of a text changed since it
  // started shows as out of date.
  uint64_t Edits() const { return EditCount; }
  // The window's caption: the document's name with "*" for unsaved changes, then the
  // program's name.
  QString Caption() const;
  const std::vector<std::string>& RecentFiles() const { return Recent; }

  // Where the document tells what needs no answer: line ends, a file that is no text, a change
  // on disk. Set once, before the first load.
  void SetMessageBar(TMessageBar& bar) { Bar = &bar; }
  // The line ends a save writes: those the file was loaded with (the majority of a mixed
  // file), the system's own for a new document.
  TLineEnd LineEnd() const { return Ends; }
  // True while a file that is mostly not text is shown read-only.
  bool IsBinaryReadOnly() const { return Binary; }

  // Loads a file into the editor; one that cannot be read is said and leaves no document, one
  // for which memory is short is said and leaves everything as it was.
  void LoadFile(const std::string& path);
  // The editor empty, with no file.
  void ClearAll();
  void FocusEditor();
  // The caret at the start of a line (the last one when the text has fewer), in view.
  void ShowEditorLine(int line);

  // The commands and their gate. The saves answer true when the document was written.
  bool AskSave();
  void OpenFile();
  bool SaveFile();
  bool SaveFileAs();
  // Opens a file named without the open dialog (dropped, or picked from the recent files),
  // through the unsaved-changes prompt. True when the file is the document afterwards.
  bool OpenPath(const std::string& path);
  // True when the path names the document's own file.
  bool IsDocument(const std::string& path) const;
  // On activation: offers to load the file again when another program changed it.
  void CheckDiskFile();
  // At the start: offers back the old contents that saves cut short by a kill left in kept
  // copies (Yes puts them back, No removes the copy, Cancel keeps it for the next start).
  void OfferKeptCopies();
  void FormCloseQuery(bool& canClose);
  // A routing, written to a file proposed beside the document, as documents are saved.
  void ExportRouting(const std::string& routing);

  // The recent files: kept in their own file beside vsl.ini.
  void RememberRecent(const std::string& path);
  void ForgetRecent(const std::string& path);
  void SetRecentFiles(std::vector<std::string> files);
  // Drops the entries whose file can no longer be read (moved, deleted, on a drive gone).
  void ForgetMissingRecent();

 signals:
  // Before the editor's text is replaced by a file's, and once it has been.
  void Loading();
  void Loaded();
  // The editor's text was changed by the user or a command.
  void Edited();
  // The name or the unsaved-changes state changed: the caption changes with them.
  void Changed();
  void RecentFilesChanged();
  // The settings could not be saved after the folder of configurations was remembered.
  void SettingsNotSaved();

 private:
  void MeEditChange();
  void MarkModified();
  bool HasUndoSteps() const;
  void ClearModified();
  // The questions before a save: may a file changed by another program be overwritten, and
  // the bytes to write (nothing when the user declined the encoding they need).
  bool MayOverwrite();
  std::optional<std::string> BytesToSave(TTextEncoding& encoding);
  std::string ChangedOnDiskQuestion(std::string_view question) const;
  void RememberCfgFolder(const std::string& folder);
  void SaveSettings();
  // What the bar says of a file just loaded: that it is no text, or of its line ends.
  void AnnounceLoaded(const TLineEnds& ends);
  void ShowBinaryBar();

  QPlainTextEdit& MeEdit;
  const TPaneHighlighter& EditColours;
  std::string Name = "?";
  bool Modified = false;
  bool Closing = false;
  uint64_t EditCount = 0;
  TTextEncoding TextEncoding = TTextEncoding::Utf8;
  std::string SaveDialogDir;              // where Save as starts: AppDir
  TFileVersion OnDisk;                    // the file as last loaded or saved
  std::optional<TFileVersion> Announced;  // the change on disk the bar told of last
  bool Clearing = false;                  // ClearAll empties the editor without a change event
  std::vector<std::string> Recent;
  TMessageBar* Bar = nullptr;
  TLineEnd Ends = NativeLineEnd();
  bool Binary = false;
};
