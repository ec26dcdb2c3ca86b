// Line functions on texts of 8-bit characters: split, join, repeat, fold, and path pieces.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Number of lines: one more than the number of LF characters.
int LineCount(std::string_view text);

// Line n (1-based) without its line end; empty beyond the last line.
std::string LineAt(std::string_view text, int n);

// Every line of the text, as LineAt gives them for 1 to LineCount, in one pass.
std::vector<std::string_view> SplitLines(std::string_view text);

// target := line when target is empty, else target CR LF line (Append) or line CR LF target.
void AppendLine(std::string& target, std::string_view line);
void PrependLine(std::string& target, std::string_view line);

// s written n times; empty for n <= 0.
std::string RepeatStr(std::string_view s, int n);

// Only the letters a to z turned to A to Z.
std::string UpperAZ(std::string_view s);
// Only the letters A to Z turned to a to z, as the server folds names.
inline char LowerAZ(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string LowerAZ(std::string_view s);

// CR LF stays; a lone CR and a lone LF each become CR LF (the editor's form of a text).
std::string UniformLineEnds(std::string_view text);

// Everything up to and including the last backslash, slash or colon; empty when none.
std::string FolderPart(std::string_view path);
// Does the path separate folders at this character (backslash or slash)?
bool IsPathSeparator(char c);

// The path unchanged when it is absolute (it begins with a backslash or a slash, or holds a
// colon anywhere); otherwise the DOOM directory followed directly by it. Empty stays empty.
std::string AbsoluteCfgPath(std::string_view path, std::string_view doomDir);

// The text without its comment lines (those whose first non-white-space bytes are "//").
// kept, when given, receives the 0-based numbers of the input lines that stay, in order.
std::string DeleteComments(std::string_view text, std::vector<size_t>* kept = nullptr);
// The same, reusing the text's own memory when its lines end with CR LF (as the routing's
// do): the result never needs more room than the text it comes from.
std::string DeleteComments(std::string&& text, std::vector<size_t>* kept = nullptr);

// The text without the lines whose every command a later line overrides, as the server reads
// them: a setting ("set NAME VALUE", "NAME VALUE") by a later one of the same name in any
// letter case, a flag variable also by a later value of its flags word, an alias definition by
// a later one of the same alias unless the alias runs between them. Comments, the server's
// other commands, queries, refused "set"s and alias runs and removals always stay; headers and
// error lines stay in the last place of each exact text. kept as for DeleteComments; the
// lines that stay are joined by lineEnd.
std::string DeleteDoubles(std::string_view text, std::vector<size_t>* kept = nullptr,
                          std::string_view lineEnd = "\r\n");
// The same, reusing the text's own memory when its lines end with LF or with CR LF and the
// line end asked for is no longer than theirs.
std::string DeleteDoubles(std::string&& text, std::vector<size_t>* kept = nullptr,
                          std::string_view lineEnd = "\r\n");

// DeleteDoubles of a text that is still being written on another thread (a large routing):
// threads of its own read the lines of each megabyte as soon as it is written, so that little
// of that work is left when the text is complete. Its result is DeleteDoubles's.
class TDoublesAhead {
 public:
  // Each thread reads a piece of about this size at a time (a text of fewer than two pieces
  // is read on one thread; one written is read ahead from four pieces on).
  explicit TDoublesAhead(size_t piece = size_t{1} << 20);
  ~TDoublesAhead();
  TDoublesAhead(const TDoublesAhead&) = delete;
  TDoublesAhead& operator=(const TDoublesAhead&) = delete;

  // The text as written so far: its bytes stay as they are and where they are until Complete.
  // An empty view: the text moved, and nothing more is read ahead.
  void Written(std::string_view text);
  // The whole text, where it was written (or, with nothing written before, where it is);
  // every line is read when this returns.
  void Complete(std::string_view text);
  // DeleteDoubles(std::move(text), kept, lineEnd) of the completed text, which may have moved.
  std::string Finish(std::string&& text, std::vector<size_t>* kept, std::string_view lineEnd);

 private:
  struct TState;
  static bool Fits(std::string_view text);

  size_t Piece;
  std::unique_ptr<TState> State;
};

// DeleteDoubles of a routing that is never written out whole: the router hands over the runs
// of a file's lines between its exec lines, each run at its indentation, and the lines of its
// own (headers, error lines, lines that do more than exec). Threads of this class read each
// run as a routing without comments would hold it (empty lines and comment lines left out)
// for DeleteDoubles, while the router reads further files, and keep only the lines that may
// stay. The result is DeleteDoubles of that routing, its lines joined by lineEnd.
class TDoublesOfRuns {
 public:
  // limit: the routing's bound, as TRouteBuilder counts it (CR LF line ends, comments
  // included). A run is read in pieces of about piece bytes, on threads from four pieces on.
  explicit TDoublesOfRuns(std::string_view lineEnd, size_t limit, size_t piece = size_t{1} << 20);
  ~TDoublesOfRuns();
  TDoublesOfRuns(const TDoublesOfRuns&) = delete;
  TDoublesOfRuns& operator=(const TDoublesOfRuns&) = delete;

  // The lines of text from a line's start up to another line's start (or the text's end),
  // each indented. The text's bytes stay as they are while owner lives, or, without an owner,
  // until Finish.
  void AddRun(std::shared_ptr<const std::string> owner, std::string_view text, size_t from,
              size_t to, size_t indent);
  // A line of the routing's own, indented; it holds no line break.
  void AddLine(std::string_view line, size_t indent);
  // Whether the routing need not go on: the lines read so far pass the limit, or may define
  // an alias, or a piece could not be read (no memory). Only the routing itself then tells
  // which lines are cut, and the aliases are followed in it.
  bool GivesUp() const;
  // The effective text, once every run is read; nothing when it gives up.
  std::optional<std::string> Finish();

 private:
  struct TState;
  std::unique_ptr<TState> State;
};

// Where the line after a line break at `at` (a CR or an LF) begins: past the break, a CR LF
// taken whole.
inline size_t AfterLineBreak(std::string_view text, size_t at) {
  return at + (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1);
}

// The line breaks (CR or LF) of a text found sixty-four bytes at a time, for a caller that
// asks for them in order: a text of short lines then costs no search per line.
class TLineBreaks {
 public:
  explicit TLineBreaks(std::string_view text) : Text(text) {}

  // The first CR or LF at or after from, which is never before a position asked for earlier;
  // the text's size when there is none.
  size_t Next(size_t from) {
    for (;;) {
      const size_t block = from & ~size_t{63};
      if (block != Block) {
        if (block >= Text.size()) return Text.size();
        Load(block);
      }
      const uint64_t ahead = Mask & (~uint64_t{0} << (from & 63));
      if (ahead != 0) return Block + static_cast<size_t>(std::countr_zero(ahead));
      from = Block + 64;
    }
  }

 private:
  void Load(size_t block);

  std::string_view Text;
  size_t Block = ~size_t{0};
  uint64_t Mask = 0;  // bit k: byte Block + k is a CR or an LF
};

inline void TLineBreaks::Load(size_t block) {
  Block = block;
  Mask = 0;
  const char* const data = Text.data() + block;
#if defined(__SSE2__)
  if (block + 64 <= Text.size()) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (int part = 0; part < 4; ++part) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * part));
      const auto bits = static_cast<uint32_t>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, lf), _mm_cmpeq_epi8(x, cr))));
      Mask |= static_cast<uint64_t>(bits) << (16 * part);
    }
    return;
  }
#endif
  const size_t size = std::min<size_t>(64, Text.size() - block);
  for (size_t k = 0; k < size; ++k)
    if (data[k] == '\n' || data[k] == '\r') Mask |= uint64_t{1} << k;
}

// Reads a text's lines one after another in time linear in its length.
//   LineAtRules: the lines LineAt gives for 1 to LineCount (lines end at LF; a line's content
//     stops before a CR, line 1 loses the one character before its LF).
//   EditorRules: CR LF, a lone CR and a lone LF each end a line, as when the editor loads a file.
// For CR LF text the two give the same lines.
class TLineReader {
 public:
  enum class TRules { LineAtRules, EditorRules };
  // A reader may begin at a line's start other than the text's (under LineAtRules: just past
  // an LF), and reads the lines from there on as it would.
  TLineReader(std::string_view text, TRules rules, size_t start = 0);
  // The next line, or false after the last one.
  bool Next(std::string_view& line);

 private:
  size_t Find(char c, size_t from) const;

  std::string_view Text;
  TRules Rules;
  TLineBreaks Breaks;
  size_t Start = 0;
  bool Done = false;
};
