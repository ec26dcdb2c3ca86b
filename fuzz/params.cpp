// The server's arguments: the input, cut at NUL bytes, is the Additional Arguments memo, the
// checked arguments, the checked PWADs and the configuration file. The configuration comes
// first after -cfg, each argument once, each PWAD after -file at the end.
#include <string>
#include <string_view>
#include <vector>

#include "core/run/ULaunch.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Each line break of a memo's text made one LF.
std::string LfBreaks(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\r' ? '\n' : text[i];
  }
  return out;
}

std::string Joined(const std::vector<std::string>& lines, std::string_view between) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text.append(i ? between : "").append(lines[i]);
  return text;
}

size_t WordCount(const std::vector<std::string>& items) {
  size_t count = 0;
  for (const std::string& item : items) count += SplitWords(item).size();
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> pieces = Pieces(InputOf(data, size), 4);
  const auto piece = [&](size_t i) { return i < pieces.size() ? pieces[i] : std::string(); };

  std::string memo = LfBreaks(piece(0));
  const std::vector<std::string> memoLines = MemoLines(piece(0));
  if (!memo.empty() && memo.back() == '\n') memo.pop_back();
  FuzzCheck(Joined(memoLines, "\n") == memo, "a memo's lines join back to its text");

  TRunChoices choices;
  choices.AddArgLines = memoLines;
  choices.CheckedArgs = MemoLines(piece(1));
  choices.CheckedPwads = MemoLines(piece(2));
  choices.RunFileName = piece(3);

  const std::vector<std::string> args = LaunchArguments(LaunchOf("", "", choices));
  const size_t words = WordCount(choices.AddArgLines) + WordCount(choices.CheckedArgs);
  FuzzCheck(args.size() == 2 + words + 2 * choices.CheckedPwads.size(),
            "each argument comes once, with the file and the PWADs");
  FuzzCheck(args[0] == "-cfg" && args[1] == choices.RunFileName,
            "the file is one argument after -cfg, first");
  for (size_t i = 0; i < choices.CheckedPwads.size(); ++i)
    FuzzCheck(
        args[2 + words + 2 * i] == "-file" && args[3 + words + 2 * i] == choices.CheckedPwads[i],
        "each PWAD is one argument after -file");
  // Words without quotes are the pieces between spaces.
  for (const std::string& line : memoLines) {
    if (line.find('"') != std::string::npos) continue;
    std::vector<std::string> spaced;
    size_t start = 0;
    for (size_t space = line.find(' '); start <= line.size(); space = line.find(' ', start)) {
      const size_t end = space == std::string::npos ? line.size() : space;
      if (end > start) spaced.push_back(line.substr(start, end - start));
      start = end + 1;
    }
    FuzzCheck(SplitWords(line) == spaced, "unquoted words are split at spaces");
  }
  return 0;
}
