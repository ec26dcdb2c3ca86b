// Where lines end, found sixty-four bytes at a time, and the two readers of lines.
#include "core/text/ULineReader.h"

#include <cstring>

bool HasBareLineFeed(std::string_view text) {
  for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', lf + 1))
    if (lf == 0 || text[lf - 1] != '\r') return true;
  return false;
}

TLineReader::TLineReader(std::string_view text, TRules rules, size_t start)
    : Text(text), Rules(rules), Breaks(text), Start(start) {}

size_t TLineReader::Find(char c, size_t from) const {
  if (from >= Text.size()) return Text.size();
  const void* found = std::memchr(Text.data() + from, c, Text.size() - from);
  return found ? static_cast<size_t>(static_cast<const char*>(found) - Text.data()) : Text.size();
}

// One scan per line for its end; under LineAtRules a CR is followed on to its LF.
bool TLineReader::Next(std::string_view& line) {
  if (Done) return false;
  const size_t size = Text.size();
  const size_t end = Breaks.Next(Start);
  if (Rules == TRules::LineAtRules) {
    size_t lf = end;
    if (end < size && Text[end] == '\r')
      lf = end + 1 < size && Text[end + 1] == '\n' ? end + 1 : Find('\n', end + 1);
    size_t stop = end;
    if (Start == 0) {
      stop = lf;
      if (stop > 0 && stop < size && Text[stop - 1] == '\r') --stop;
    }
    line = Text.substr(Start, stop - Start);
    Done = lf == size;
    Start = lf + 1;
    return true;
  }
  line = Text.substr(Start, end - Start);
  Done = end == size;
  if (!Done) Start = AfterLineBreak(Text, end);
  return true;
}
