// Parameter string and argument vector of a server start.
#include "core/run/URunParams.h"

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
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

std::string ParameterString(const TRunChoices& choices) {
  std::string p;
  const auto addEach = [&p](const std::vector<std::string>& items, std::string_view before) {
    for (const std::string& item : items) p.append(before).append(item);
  };
  addEach(choices.AddArgLines, " ");
  addEach(choices.CheckedArgs, " ");
  p.append(" +exec ").append(choices.RunFileName);
  addEach(choices.CheckedPwads, " -file ");
  addEach(choices.CheckedArgs, " ");
  addEach(choices.AddArgLines, " ");
  return p;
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
