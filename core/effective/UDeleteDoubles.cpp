// Double removal: the lines of a text that stay, decided by one walk from the last line up,
// written in the text's own memory where they fit.
#include "core/effective/UDeleteDoubles.h"

#include <algorithm>
#include <cstring>

#include "core/effective/UDoublesWalk.h"
#include "core/text/UCustomString.h"
#include "core/text/ULineReader.h"
#include "core/text/UServerLine.h"

namespace {

// Calls visit for each line that LineAt gives, from the last to the first, looking at each
// character once: line 1 loses one CR before its LF; a later line stops at its first CR.
template <typename Visit>
void ForEachLineBackwards(std::string_view text, Visit&& visit) {
  // When every CR is the first half of a CR LF (or there is none), a line's first CR can only
  // be its last byte: no line needs searching for one.
  bool crOnlyBeforeLf = true;
  for (size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', cr + 1))
    if (cr + 1 == text.size() || text[cr + 1] != '\n') {
      crOnlyBeforeLf = false;
      break;
    }
  size_t segmentEnd = text.size();
  for (;;) {
    size_t lf = segmentEnd;
#if defined(__GLIBC__)
    const void* found = segmentEnd ? memrchr(text.data(), '\n', segmentEnd) : nullptr;
    lf = found ? static_cast<size_t>(static_cast<const char*>(found) - text.data()) : segmentEnd;
#else
    const size_t back = segmentEnd ? text.rfind('\n', segmentEnd - 1) : std::string_view::npos;
    lf = back == std::string_view::npos ? segmentEnd : back;
#endif
    if (lf == segmentEnd) {
      size_t end = segmentEnd;
      if (end < text.size() && end > 0 && text[end - 1] == '\r') --end;
      visit(text.substr(0, end));
      return;
    }
    const std::string_view segment = text.substr(lf + 1, segmentEnd - lf - 1);
    if (crOnlyBeforeLf)
      visit(segment.ends_with('\r') ? segment.substr(0, segment.size() - 1) : segment);
    else
      visit(segment.substr(0, std::min(segment.find('\r'), segment.size())));
    segmentEnd = lf;
  }
}

// The lines of a text that stay, last first, and their 0-based numbers when asked for.
struct TKeptLines {
  std::vector<std::string_view> Lines;
  std::vector<size_t> Indices;
};

// Which of the text's lines (as LineAt gives them) stay. Walks from the last line up, keeping
// a line while some command of it still has effect. As long as nothing is kept, the empty
// result counts as one blank line, so blank lines after the last other line are dropped
// ("a 1", "   " gives "a 1").
TKeptLines LinesToKeep(std::string_view text, bool withIndices) {
  TKeptLines kept;
  // Aliases are followed (a forward pass finds their runs) only for a text that defines one.
  for (const bool followAliases : {false, true}) {
    kept.Lines.clear();
    kept.Indices.clear();
    TDoublesWalk walk(text, followAliases);
    size_t index = static_cast<size_t>(LineCount(text));
    ForEachLineBackwards(text, [&](std::string_view line) {
      --index;
      if (!walk.Keeps(line, index, kept.Lines.empty())) return;
      kept.Lines.push_back(line);
      if (withIndices) kept.Indices.push_back(index);
    });
    if (!walk.MetAliasDefinition()) break;
  }
  return kept;
}

// Writes the kept lines, joined by lineEnd, to out: the text's own memory may be out, as long
// as no kept line and its line end reach past the start of the next line.
size_t WriteKeptLines(const TKeptLines& keep, char* out, std::string_view lineEnd,
                      std::vector<size_t>* kept) {
  if (kept) kept->assign(keep.Indices.rbegin(), keep.Indices.rend());
  size_t written = 0;
  for (size_t i = keep.Lines.size(); i-- > 0;) {
    const std::string_view line = keep.Lines[i];
    std::memmove(out + written, line.data(), line.size());
    written += line.size();
    if (i == 0) break;
    std::memcpy(out + written, lineEnd.data(), lineEnd.size());
    written += lineEnd.size();
  }
  return written;
}

// For a text that defines no alias, in one walk: each line that stays is written at once,
// joined by lineEnd, from the end of the text's own memory towards its start (a line and the
// line end before it never reach past the end of the line read), and the result then moves
// to the front. Answers the result's size.
size_t KeepLinesInPlace(std::string& text, std::string_view lineEnd, std::vector<size_t>* kept) {
  if (kept) kept->clear();
  TDoublesWalk walk(text, false);
  char* const out = text.data();
  size_t write = text.size();
  size_t index = static_cast<size_t>(LineCount(text));
  bool any = false;
  ForEachLineBackwards(text, [&](std::string_view line) {
    --index;
    if (!walk.Keeps(line, index, !any)) return;
    if (any) {
      write -= lineEnd.size();
      std::memcpy(out + write, lineEnd.data(), lineEnd.size());
    }
    any = true;
    write -= line.size();
    std::memmove(out + write, line.data(), line.size());
    if (kept) kept->push_back(index);
  });
  if (kept) std::reverse(kept->begin(), kept->end());
  const size_t size = text.size() - write;
  std::memmove(out, out + write, size);
  return size;
}

// Whether the text's result may be written in its own memory: its line breaks are no shorter
// than the line end asked for.
bool FitsInPlace(std::string_view text, std::string_view lineEnd) {
  return lineEnd.size() <= 1 || (lineEnd.size() == 2 && !HasBareLineFeed(text));
}

}  // namespace

std::string DeleteDoubles(std::string_view text, std::vector<size_t>* kept,
                          std::string_view lineEnd) {
  const TKeptLines keep = LinesToKeep(text, kept != nullptr);
  size_t size = 0;
  for (const std::string_view line : keep.Lines) size += line.size() + lineEnd.size();
  std::string result(size, '\0');
  result.resize(WriteKeptLines(keep, result.data(), lineEnd, kept));
  return result;
}

// A line read is followed by at least one byte of line break (two for CR LF text without a
// bare LF), so the write position never passes the line being read.
std::string DeleteDoubles(std::string&& text, std::vector<size_t>* kept, std::string_view lineEnd) {
  if (!FitsInPlace(text, lineEnd)) return DeleteDoubles(std::string_view(text), kept, lineEnd);
  if (FindAliasWord(text, 0) == std::string_view::npos) {
    text.resize(KeepLinesInPlace(text, lineEnd, kept));
    return std::move(text);
  }
  const TKeptLines keep = LinesToKeep(text, kept != nullptr);
  text.resize(WriteKeptLines(keep, text.data(), lineEnd, kept));
  return std::move(text);
}
