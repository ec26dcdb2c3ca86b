// The run dialog's choices as they stand, and the rules that turn its lines into words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The choices of the run dialog, each list top to bottom.
struct TRunChoices {
  std::vector<std::string> AddArgLines;   // lines of the Additional Arguments, empty ones too
  std::vector<std::string> CheckedArgs;   // checked items of the Arguments list
  std::vector<std::string> CheckedPwads;  // checked items of the PWADs list
  std::string RunFileName;                // the configuration to execute
};

// The lines of a memo's text (LF, CR LF or lone CR breaks): a break at the very end adds no
// empty line, and an empty text has no lines.
std::vector<std::string> MemoLines(std::string_view text);

// One argument in the form the C runtime's command-line rules read back as that one argument:
// as it stands unless it holds a space, tab or double quote; else in double quotes, a quote
// inside as \" and the backslashes before a quote or the closing quote doubled.
std::string QuotedForCommandLine(std::string_view arg);

// Words of a line split at spaces; a pair of double quotes groups a word that holds spaces
// (the quotes themselves are dropped, "" is an empty word), and \" stands for a double quote
// that is part of the word. No shell is ever involved.
std::vector<std::string> SplitWords(std::string_view line);
