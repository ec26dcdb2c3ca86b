// The line reader and the line functions: every way of splitting a text agrees with LineAt.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/UCustomString.h"
#include "core/text/ULineReader.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::vector<std::string_view> ReadAll(std::string_view text, TLineReader::TRules rules) {
  std::vector<std::string_view> lines;
  TLineReader reader(text, rules);
  for (std::string_view line; reader.Next(line);) lines.push_back(line);
  return lines;
}

std::string JoinedByCrLf(const std::vector<std::string_view>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text.append(i ? "\r\n" : "").append(lines[i]);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = InputOf(data, size);
  const std::vector<std::string_view> split = SplitLines(text);
  const int count = LineCount(text);
  FuzzCheck(count == static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1,
            "LineCount is one more than the LF characters");
  FuzzCheck(static_cast<int>(split.size()) == count, "SplitLines gives LineCount lines");
  FuzzCheck(ReadAll(text, TLineReader::TRules::LineAtRules) == split,
            "the reader under LineAt's rules gives SplitLines");
  // LineAt reads from the start each time: only short texts are compared line by line.
  if (count <= 64)
    for (int i = 1; i <= count; ++i)
      FuzzCheck(LineAt(text, i) == split[static_cast<size_t>(i - 1)], "SplitLines is LineAt");
  FuzzCheck(LineAt(text, 0).empty() && LineAt(text, count + 1).empty(),
            "no line outside 1 to LineCount");

  // The editor's form: every break CR LF; splitting it either way gives the editor's lines,
  // which join back to it.
  const std::string uniform = UniformLineEnds(text);
  FuzzCheck(UniformLineEnds(uniform) == uniform, "uniform line ends stay as they are");
  const std::vector<std::string_view> editorLines = ReadAll(text, TLineReader::TRules::EditorRules);
  FuzzCheck(ReadAll(uniform, TLineReader::TRules::EditorRules) == editorLines,
            "the editor's rules read a text as its uniform twin");
  FuzzCheck(ReadAll(uniform, TLineReader::TRules::LineAtRules) == editorLines,
            "for CR LF text both rules give the same lines");
  FuzzCheck(JoinedByCrLf(editorLines) == uniform, "the editor's lines join back to the text");
  return 0;
}
