// The two clean-up filters: each keeps a subsequence of the lines, a second pass changes
// nothing, the in-place form of DeleteComments gives what the copying one gives, and the lines
// DeleteDoubles reads on its quick path stay as the full reading decides.
#include <string>
#include <string_view>
#include <vector>

#include "core/effective/UDeleteComments.h"
#include "core/effective/UDeleteDoubles.h"
#include "core/text/UCustomString.h"
#include "fuzz/FuzzSupport.h"
#include "support/WalkKept.h"

namespace {

bool IsSubsequence(const std::vector<std::string_view>& part,
                   const std::vector<std::string_view>& whole) {
  size_t at = 0;
  for (const std::string_view line : part) {
    while (at < whole.size() && whole[at] != line) ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}

// An empty text has no line for the filters' purpose, as in a routing.
std::vector<std::string_view> LinesOf(std::string_view text) {
  return text.empty() ? std::vector<std::string_view>{} : SplitLines(text);
}

std::string WithoutEmptyLines(std::string_view text) {
  std::string out;
  for (const std::string_view line : LinesOf(text))
    if (!line.empty()) out.append(out.empty() ? "" : "\r\n").append(line);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw = InputOf(data, size);
  for (const std::string& text : {std::string(raw), UniformLineEnds(raw)}) {
    const std::string comments = DeleteComments(text);
    FuzzCheck(DeleteComments(std::string(text)) == comments,
              "DeleteComments in place gives the copying result");
    FuzzCheck(DeleteComments(comments) == comments, "DeleteComments twice is DeleteComments");
    FuzzCheck(WalkKept(text, false) == WalkKept(text, true),
              "the walk's quick reading of a line decides as the full reading does");
    const std::string doubles = DeleteDoubles(text);
    FuzzCheck(DeleteDoubles(doubles) == doubles, "DeleteDoubles twice is DeleteDoubles");
    if (text.find('\r') == std::string::npos || text == UniformLineEnds(text)) {
      const std::vector<std::string_view> lines = LinesOf(text);
      FuzzCheck(IsSubsequence(LinesOf(comments), lines), "DeleteComments only removes lines");
      FuzzCheck(IsSubsequence(LinesOf(doubles), lines), "DeleteDoubles only removes lines");
    }
    // A routing's lines end with CR LF and none is empty: on such a text both filters together
    // reach a fixed point.
    if (text != UniformLineEnds(text)) continue;
    const std::string routing = WithoutEmptyLines(text);
    const std::string effective = DeleteDoubles(DeleteComments(routing));
    FuzzCheck(DeleteDoubles(DeleteComments(effective)) == effective,
              "the effective configuration of an effective configuration is itself");
  }
  return 0;
}
