// Conversions between the core's bytes and Qt's QString for panes, carets, paths and messages.
#include "gui/UQtText.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>

#include "core/text/ULineReader.h"

namespace {

constexpr char16_t ParagraphSeparator = 0x2029;  // how QTextDocument holds a line break
constexpr char16_t LineSeparator = 0x2028;

bool IsPaneBreak(QChar c) {
  return c == u'\n' || c.unicode() == ParagraphSeparator || c.unicode() == LineSeparator;
}
bool IsPaneBreak(char16_t c) { return IsPaneBreak(QChar(c)); }

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Copies the characters from i on that stand for themselves on the other side (ASCII other than
// stop, a byte to a unit or a unit to a byte), a machine word at a time where it can, and
// returns where it stopped; out has room for every character left.
template <typename TIn, typename TOut>
size_t CopyPlainAscii(std::basic_string_view<TIn> in, size_t i, TOut*& out, TIn stop) {
  using TLane = std::make_unsigned_t<TIn>;
  constexpr size_t Lanes = sizeof(uint64_t) / sizeof(TIn);
  constexpr uint64_t Ones = ~uint64_t{0} / std::numeric_limits<TLane>::max();
  constexpr uint64_t High = Ones << (8 * sizeof(TIn) - 1);
  constexpr uint64_t AboveAscii = Ones * (std::numeric_limits<TLane>::max() & ~0x7Fu);
  const auto copy = [](TIn c) { return static_cast<TOut>(static_cast<TLane>(c)); };
  while (i + Lanes <= in.size()) {
    uint64_t word = 0;
    std::memcpy(&word, in.data() + i, sizeof word);
    const uint64_t stops = word ^ (Ones * static_cast<TLane>(stop));
    // A lane above ASCII, or a lane that is stop (zero after the exclusive or).
    if ((word & AboveAscii) != 0 || ((stops - Ones) & ~stops & High) != 0) break;
    for (size_t k = 0; k < Lanes; ++k) out[k] = copy(in[i + k]);
    out += Lanes;
    i += Lanes;
  }
  while (i < in.size() && static_cast<TLane>(in[i]) < 0x80 && in[i] != stop) *out++ = copy(in[i++]);
  return i;
}

// Bytes to a pane's text in one pass: each CR LF, lone CR and lone LF one LF, the rest decoded.
// CR and LF are never part of a UTF-8 sequence, so only the runs of bytes above ASCII go to the
// decoder, each alone. With acceptUtf8Only, a run that would not give the bytes back in UTF-8
// (see EncodingOf) stops the conversion: nothing is returned.
std::optional<QString> ConvertToPane(std::string_view bytes, TTextEncoding encoding,
                                     bool acceptUtf8Only) {
  // A byte order mark is part of the text: it is written back as it was read. A sequence cut
  // short shows as a replacement character, except at the very end, where the decoder keeps
  // it waiting for more and shows nothing.
  using enum QStringDecoder::Flag;
  QStringDecoder utf8(QStringDecoder::Utf8, ConvertInitialBom | Stateless);
  QStringDecoder utf8AtEnd(QStringDecoder::Utf8, ConvertInitialBom);
  // No byte gives more than one UTF-16 unit; the decoder asks for one to spare.
  QString text(static_cast<qsizetype>(bytes.size()) + 1, Qt::Uninitialized);
  auto* const begin = reinterpret_cast<char16_t*>(text.data());
  char16_t* out = begin;
  size_t i = 0;
  while ((i = CopyPlainAscii(bytes, i, out, '\r')) < bytes.size()) {
    if (bytes[i] == '\r') {
      *out++ = u'\n';
      i = AfterLineBreak(bytes, i);
      continue;
    }
    size_t end = i;
    while (end < bytes.size() && !IsAscii(bytes[end])) ++end;
    const std::string_view run = bytes.substr(i, end - i);
    if (encoding == TTextEncoding::Latin1) {
      for (const char c : run) *out++ = static_cast<unsigned char>(c);
    } else {
      if (acceptUtf8Only && EncodingOf(run) != TTextEncoding::Utf8) return std::nullopt;
      QStringDecoder& decoder = end == bytes.size() ? utf8AtEnd : utf8;
      out = reinterpret_cast<char16_t*>(decoder.appendToBuffer(
          reinterpret_cast<QChar*>(out), QByteArrayView(run.data(), std::ssize(run))));
    }
    i = end;
  }
  text.resize(out - begin);
  return text;
}

// Bytes written through a pointer into a buffer that grows when a step needs more room than is
// left, so that no byte is appended one at a time.
class TByteSink {
 public:
  explicit TByteSink(size_t expected) { Bytes.resize(expected); }
  // Where to write at least count more bytes.
  char* Room(size_t count) {
    if (Used + count > Bytes.size()) Bytes.resize(std::max(Bytes.size() * 2, Used + count));
    return Bytes.data() + Used;
  }
  void WroteUpTo(const char* end) { Used = static_cast<size_t>(end - Bytes.data()); }
  std::string Take() {
    Bytes.resize(Used);
    return std::move(Bytes);
  }

 private:
  std::string Bytes;
  size_t Used = 0;
};

// A run of characters above ASCII, none a line break, as UTF-8 (at most three bytes a unit); a
// surrogate without its pair as "?", as QString::toUtf8 writes it.
char* WriteUtf8(std::u16string_view run, char* out) {
  for (size_t i = 0; i < run.size(); ++i) {
    const char32_t c = run[i];
    if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (QChar::isHighSurrogate(c) && i + 1 < run.size() &&
               QChar::isLowSurrogate(run[i + 1])) {
      const char32_t full = QChar::surrogateToUcs4(run[i], run[i + 1]);
      ++i;
      *out++ = static_cast<char>(0xF0 | (full >> 18));
      *out++ = static_cast<char>(0x80 | ((full >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((full >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (full & 0x3F));
    } else if (QChar::isSurrogate(c)) {
      *out++ = '?';
    } else {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A run of characters above ASCII, none a line break, one byte each: "?" for a character that
// Latin-1 lacks, and one for a surrogate pair.
char* WriteLatin1(std::u16string_view run, char* out) {
  for (size_t i = 0; i < run.size(); ++i) {
    if (run[i] <= 0xFF) {
      *out++ = static_cast<char>(run[i]);
    } else {
      *out++ = '?';
      if (QChar::isHighSurrogate(run[i]) && i + 1 < run.size() && QChar::isLowSurrogate(run[i + 1]))
        ++i;
    }
  }
  return out;
}

}  // namespace

// The pane keeps U+2028 and U+2029 as line breaks of its own, so a text that holds them
// would come back changed; one character per byte keeps such a file byte for byte.
TTextEncoding EncodingOf(std::string_view bytes) {
  // The pane's own line breaks, U+2028 and U+2029, are looked for only where their first byte
  // appears at all.
  const bool paneBreaks = bytes.find('\xE2') != std::string_view::npos &&
                          (bytes.find("\xE2\x80\xA8") != std::string_view::npos ||
                           bytes.find("\xE2\x80\xA9") != std::string_view::npos);
  return IsValidUtf8(bytes) && !paneBreaks ? TTextEncoding::Utf8 : TTextEncoding::Latin1;
}

QString ToPane(std::string_view bytes, TTextEncoding encoding) {
  return *ConvertToPane(bytes, encoding, false);
}

// Almost every document is UTF-8: it is decoded as such in the pass that checks it, and only a
// document that is not goes through a second pass, as Latin-1.
TPaneText DocumentToPane(std::string_view bytes) {
  if (std::optional<QString> text = ConvertToPane(bytes, TTextEncoding::Utf8, true))
    return {std::move(*text), TTextEncoding::Utf8};
  return {ToPane(bytes, TTextEncoding::Latin1), TTextEncoding::Latin1};
}

// One pass: runs of ASCII copied, each line break written as CR LF, and the runs of other
// characters encoded.
std::string FromPane(const QString& text, TTextEncoding encoding) {
  const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()),
                                  static_cast<size_t>(text.size()));
  TByteSink sink(units.size() + units.size() / 8 + 16);
  size_t i = 0;
  for (;;) {
    char* out = sink.Room(units.size() - i);
    i = CopyPlainAscii(units, i, out, u'\n');
    sink.WroteUpTo(out);
    if (i == units.size()) break;
    if (IsPaneBreak(units[i])) {
      out = sink.Room(2);
      *out++ = '\r';
      *out++ = '\n';
      sink.WroteUpTo(out);
      ++i;
      continue;
    }
    size_t end = i;
    while (end < units.size() && units[end] >= 0x80 && !IsPaneBreak(units[end])) ++end;
    const std::u16string_view run = units.substr(i, end - i);
    out = sink.Room(3 * run.size());
    sink.WroteUpTo(encoding == TTextEncoding::Utf8 ? WriteUtf8(run, out) : WriteLatin1(run, out));
    i = end;
  }
  return sink.Take();
}

bool EncodingHolds(const QString& text, TTextEncoding encoding) {
  if (encoding == TTextEncoding::Utf8) return true;
  return std::all_of(text.cbegin(), text.cend(),
                     [](QChar c) { return c.unicode() <= 0xFF || IsPaneBreak(c); });
}

bool PaneShows(const QPlainTextEdit& pane, const QString& text) {
  const QTextDocument& document = *pane.document();
  // The count holds the paragraph separator that ends the last line; the text has none.
  if (document.characterCount() - 1 != text.size()) return false;
  return document.toRawText().replace(QChar(ParagraphSeparator), u'\n') == text;
}

bool RoomToShow(const QString& text) {
  // Measured with Qt 6.4 at the height of setPlainText: up to 40 bytes a character and 600 a
  // line (texts of 30 million characters in 0.1 to 4 million lines), with room to spare.
  constexpr size_t PerCharacter = 48;
  constexpr size_t PerLine = 720;
  const size_t characters = static_cast<size_t>(text.size());
  const size_t lines = static_cast<size_t>(text.count(u'\n')) + 1;
  constexpr size_t most = std::numeric_limits<size_t>::max() / 2;
  if (characters > most / PerCharacter || lines > most / PerLine) return false;
  const size_t need = characters * PerCharacter + lines * PerLine;
  void* room = ::operator new(need, std::nothrow);
  if (!room) return false;
    // The block is used as far as the compiler knows, so that the request is really made.
#if defined(__GNUC__)
  asm volatile("" : : "r"(room) : "memory");
#endif
  ::operator delete(room);
  return true;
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

std::string FileNameFromQt(const QString& name) {
  return PathFromQt(QDir::toNativeSeparators(name));
}

QString MessageToQt(std::string_view text) { return DocumentToPane(text).Text; }

QString Qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
