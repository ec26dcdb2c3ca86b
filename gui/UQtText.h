// The one crossing between the core's bytes (CR LF line breaks, a document encoding) and the
// Qt panes' Unicode text, for texts, caret offsets, paths and message texts.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/UNativeName.h"  // IsValidUtf8

class QPlainTextEdit;

// How a document's bytes become characters: valid UTF-8 as UTF-8, anything else one character
// per byte (Latin-1). Saving writes a text back in the encoding it was loaded in.
enum class TTextEncoding { Utf8, Latin1 };

TTextEncoding EncodingOf(std::string_view bytes);

// Bytes to a pane's text: every CR LF, lone CR and lone LF becomes one pane line break.
QString ToPane(std::string_view bytes, TTextEncoding encoding);
// A document's bytes as the pane shows them, in the encoding that EncodingOf chooses for them.
struct TPaneText {
  QString Text;
  TTextEncoding Encoding;
};
TPaneText DocumentToPane(std::string_view bytes);
// A pane's text to bytes: each line break becomes CR LF. A character that Latin-1 cannot
// hold is written as "?", as an 8-bit code page would.
std::string FromPane(const QString& text, TTextEncoding encoding);

// True when the encoding can hold every character of the pane's text.
bool EncodingHolds(const QString& text, TTextEncoding encoding);

// True when the pane holds this text, each line break as one LF.
bool PaneShows(const QPlainTextEdit& pane, const QString& text);
// True when there is room to fill a pane with the text. A pane's document takes many times
// the text's size, and Qt's text classes cannot fail cleanly when memory runs out (they end
// the program), so the room is asked for and given back first.
bool RoomToShow(const QString& text);

// The text of a pane as bytes, and a whole new text for it (undoable when asked).
std::string PaneBytes(const QPlainTextEdit& pane, TTextEncoding encoding);
void SetPaneBytes(QPlainTextEdit& pane, std::string_view bytes, TTextEncoding encoding,
                  bool undoable = false);

// Caret positions. The core counts bytes, each line break as two; the pane counts UTF-16
// units, each line break as one.
int32_t CaretOffsetOf(const QString& text, int panePosition, TTextEncoding encoding);
int PanePositionOf(std::string_view bytes, int32_t offset, TTextEncoding encoding);
int32_t PaneCaretOffset(const QPlainTextEdit& pane, TTextEncoding encoding);
void SetPaneCaret(QPlainTextEdit& pane, int32_t offset, TTextEncoding encoding);

// Paths as the file system holds them (bytes) and as Qt shows them.
QString PathToQt(std::string_view path);
std::string PathFromQt(const QString& path);
// A file name that Qt gives (a file dialog's choice, a dropped file) in the system's own form:
// on Windows with backslashes, as every other name there is held.
std::string FileNameFromQt(const QString& name);

// A message text for a box: its bytes shown by EncodingOf, a lone CR as a line break.
QString MessageToQt(std::string_view text);
// A literal text of the program (ASCII/UTF-8).
QString Qs(std::string_view text);
