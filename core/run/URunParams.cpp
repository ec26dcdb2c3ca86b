// Parameter string and argument vector of a server start.
#include "core/run/URunParams.h"

#include "core/text/ULineReader.h"

std::vector<std::string> MemoLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = AfterLineBreak(text, end);
  }
  return lines;
}

namespace {

// The parameter string with each file name (the configuration, the PWADs) in the given form.
template <typename FileForm>
std::string BuildParameterString(const TRunChoices& choices, FileForm file) {
  std::string p;
  const auto addEach = [&p](const std::vector<std::string>& items, std::string_view before) {
    for (const std::string& item : items) p.append(before).append(item);
  };
  addEach(choices.AddArgLines, " ");
  addEach(choices.CheckedArgs, " ");
  p.append(" +exec ").append(file(choices.RunFileName));
  for (const std::string& pwad : choices.CheckedPwads) p.append(" -file ").append(file(pwad));
  addEach(choices.CheckedArgs, " ");
  addEach(choices.AddArgLines, " ");
  return p;
}

}  // namespace

std::string ParameterString(const TRunChoices& choices) {
  return BuildParameterString(choices, [](const std::string& name) { return name; });
}

std::string QuotedForCommandLine(std::string_view arg) {
  if (arg.find_first_of(" \t\"") == std::string_view::npos) return std::string(arg);
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each stands doubled, and the quote escaped.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
}

std::string WindowsParameterString(const TRunChoices& choices) {
  return BuildParameterString(choices,
                              [](const std::string& name) { return QuotedForCommandLine(name); });
}

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;  // a word has begun, possibly with an empty pair of quotes
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  // An unclosed quote runs to the end of the line.
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> ArgumentVector(const TRunChoices& choices) {
  std::vector<std::string> args;
  const auto addWords = [&args](const std::vector<std::string>& items) {
    for (const std::string& item : items)
      for (std::string& word : SplitWords(item)) args.push_back(std::move(word));
  };
  addWords(choices.AddArgLines);
  addWords(choices.CheckedArgs);
  args.insert(args.end(), {"+exec", choices.RunFileName});
  for (const std::string& pwad : choices.CheckedPwads) args.insert(args.end(), {"-file", pwad});
  addWords(choices.CheckedArgs);
  addWords(choices.AddArgLines);
  return args;
}
