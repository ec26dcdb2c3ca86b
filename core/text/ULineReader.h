// Where lines end: the line breaks of a text found in order, and a reader of its lines under
// the two rules the program uses (LineAt's and the editor's).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// True when some LF has no CR before it: joined by CR LF, such a text's lines could need more
// room than they had.
bool HasBareLineFeed(std::string_view text);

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
