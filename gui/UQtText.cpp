// Conversions between the core's bytes and Qt's QString for panes, carets, paths and messages.
#include "gui/UQtText.h"

#include <QByteArray>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

constexpr char16_t ParagraphSeparator = 0x2029;  // how QTextDocument holds a line break
constexpr char16_t LineSeparator = 0x2028;

bool IsPaneBreak(QChar c) {
  return c == u'\n' || c.unicode() == ParagraphSeparator || c.unicode() == LineSeparator;
}

// CR LF, lone CR and lone LF each become one LF. CR and LF are never part of a UTF-8
// sequence, so this works on the bytes of either encoding.
std::string SingleLineFeeds(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      out.push_back(bytes[i]);
    }
  }
  return out;
}

QString Decode(std::string_view bytes, TTextEncoding encoding) {
  const auto size = static_cast<qsizetype>(bytes.size());
  if (encoding == TTextEncoding::Latin1) return QString::fromLatin1(bytes.data(), size);
  // A byte order mark is part of the text: it is written back as it was read.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return utf8(QByteArrayView(bytes.data(), size));
}

}  // namespace

// The pane keeps U+2028 and U+2029 as line breaks of its own, so a text that holds them
// would come back changed; one character per byte keeps such a file byte for byte.
TTextEncoding EncodingOf(std::string_view bytes) {
  const bool paneBreaks = bytes.find("\xE2\x80\xA8") != std::string_view::npos ||
                          bytes.find("\xE2\x80\xA9") != std::string_view::npos;
  return IsValidUtf8(bytes) && !paneBreaks ? TTextEncoding::Utf8 : TTextEncoding::Latin1;
}

QString ToPane(std::string_view bytes, TTextEncoding encoding) {
  return Decode(SingleLineFeeds(bytes), encoding);
}

std::string FromPane(const QString& text, TTextEncoding encoding) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()) + 16);
  if (encoding == TTextEncoding::Utf8) {
    QString unified = text;
    unified.replace(QChar(ParagraphSeparator), u'\n').replace(QChar(LineSeparator), u'\n');
    const QByteArray utf8 = unified.toUtf8();
    for (const char c : utf8) {
      if (c == '\n') out.push_back('\r');
      out.push_back(c);
    }
    return out;
  }
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (IsPaneBreak(c)) {
      out.append("\r\n");
    } else if (c.unicode() <= 0xFF) {
      out.push_back(static_cast<char>(c.unicode()));
    } else {
      out.push_back('?');
      if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    }
  }
  return out;
}

bool EncodingHolds(const QString& text, TTextEncoding encoding) {
  if (encoding == TTextEncoding::Utf8) return true;
  return std::all_of(text.cbegin(), text.cend(),
                     [](QChar c) { return c.unicode() <= 0xFF || IsPaneBreak(c); });
}

std::string PaneBytes(const QPlainTextEdit& pane, TTextEncoding encoding) {
  // toRawText keeps every character; toPlainText would turn no-break spaces into spaces.
  return FromPane(pane.document()->toRawText(), encoding);
}

void SetPaneBytes(QPlainTextEdit& pane, std::string_view bytes, TTextEncoding encoding,
                  bool undoable) {
  const QString text = ToPane(bytes, encoding);
  if (!undoable) {
    pane.setPlainText(text);
    return;
  }
  QTextCursor cursor(pane.document());
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
}

int32_t CaretOffsetOf(const QString& text, int panePosition, TTextEncoding encoding) {
  const int position = std::clamp(panePosition, 0, static_cast<int>(text.size()));
  return static_cast<int32_t>(FromPane(text.left(position), encoding).size());
}

int PanePositionOf(std::string_view bytes, int32_t offset, TTextEncoding encoding) {
  size_t end = static_cast<size_t>(std::clamp<int64_t>(offset, 0, bytes.size()));
  if (encoding == TTextEncoding::Utf8)
    while (end > 0 && end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
      --end;  // not inside a character: back to its first byte
  if (end > 0 && end < bytes.size() && bytes[end - 1] == '\r' && bytes[end] == '\n')
    --end;  // between CR and LF: before the line break
  return static_cast<int>(ToPane(bytes.substr(0, end), encoding).size());
}

int32_t PaneCaretOffset(const QPlainTextEdit& pane, TTextEncoding encoding) {
  return CaretOffsetOf(pane.document()->toRawText(), pane.textCursor().selectionStart(), encoding);
}

void SetPaneCaret(QPlainTextEdit& pane, int32_t offset, TTextEncoding encoding) {
  const std::string bytes = PaneBytes(pane, encoding);
  QTextCursor cursor = pane.textCursor();
  cursor.setPosition(PanePositionOf(bytes, offset, encoding));
  pane.setTextCursor(cursor);
}

#ifdef _WIN32
// The core's rule for names on Windows: UTF-8 where the bytes are valid UTF-8, else the code
// page's. A name from Qt goes to the core as UTF-8, which keeps every character.
QString PathToQt(std::string_view path) {
  const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
  return IsValidUtf8(path) ? QString::fromUtf8(bytes) : QString::fromLocal8Bit(bytes);
}

std::string PathFromQt(const QString& path) { return path.toUtf8().toStdString(); }
#else
QString PathToQt(std::string_view path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string PathFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }
#endif

QString MessageToQt(std::string_view text) { return ToPane(text, EncodingOf(text)); }

QString Qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
