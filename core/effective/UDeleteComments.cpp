// Comment removal: a text without the lines whose first non-white-space bytes are "//".
#include "core/effective/UDeleteComments.h"

#include <cstring>

#include "core/text/UCustomString.h"
#include "core/text/ULineReader.h"
#include "core/text/UServerLine.h"

namespace {

// Keeps line `index` of the input unless it is an empty line reaching a still empty result,
// which AppendLine would leave empty.
void NoteKept(std::vector<size_t>* kept, size_t index, bool resultEmpty, std::string_view line) {
  if (kept && !(resultEmpty && line.empty())) kept->push_back(index);
}

}  // namespace

std::string DeleteComments(std::string_view text, std::vector<size_t>* kept) {
  std::string result;
  result.reserve(text.size());
  if (kept) kept->clear();
  TLineReader reader(text, TLineReader::TRules::LineAtRules);
  size_t index = 0;
  for (std::string_view line; reader.Next(line); ++index) {
    if (IsCommentLine(line)) continue;
    NoteKept(kept, index, result.empty(), line);
    AppendLine(result, line);
  }
  return result;
}

// Kept lines move towards the front of the same buffer. Every line read is followed by at
// least its CR LF, so the write position never passes the line being read.
std::string DeleteComments(std::string&& text, std::vector<size_t>* kept) {
  if (HasBareLineFeed(text)) return DeleteComments(std::string_view(text), kept);
  if (kept) kept->clear();
  char* const out = text.data();
  size_t written = 0;
  TLineReader reader(text, TLineReader::TRules::LineAtRules);
  size_t index = 0;
  for (std::string_view line; reader.Next(line); ++index) {
    if (IsCommentLine(line)) continue;
    NoteKept(kept, index, written == 0, line);
    if (written == 0 && line.empty()) continue;  // as AppendLine to an empty result
    if (written > 0) {
      out[written++] = '\r';
      out[written++] = '\n';
    }
    std::memmove(out + written, line.data(), line.size());
    written += line.size();
  }
  text.resize(written);
  return std::move(text);
}
