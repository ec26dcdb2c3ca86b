// What the run dialog's choices give the server: the one parameter string, and the same
// choices split into an argument vector for systems that start a process with one.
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

// The parameter string: lines, arguments, " +exec " and the file, " -file " and each PWAD,
// arguments, lines, each piece after one space and nothing quoted.
std::string ParameterString(const TRunChoices& choices);

// One argument in the form the C runtime's command-line rules read back as that one argument:
// as it stands unless it holds a space, tab or double quote; else in double quotes, a quote
// inside as \" and the backslashes before a quote or the closing quote doubled.
std::string QuotedForCommandLine(std::string_view arg);

// The parameter string a Windows start hands the server: the same string, with the
// configuration's path and each PWAD quoted where they need it, so that "C:\my configs\a b.cfg"
// stays one argument. Lines and arguments stand as typed: their quotes are the user's.
std::string WindowsParameterString(const TRunChoices& choices);

// Words of a line split at spaces; a pair of double quotes groups a word that holds spaces
// (the quotes themselves are dropped, "" is an empty word). No shell is ever involved.
std::vector<std::string> SplitWords(std::string_view line);

// The argument vector of the same choices, without the program itself: lines and arguments
// split into words, "+exec" and the file name as two arguments (the name whole), "-file" and
// each PWAD likewise.
std::vector<std::string> ArgumentVector(const TRunChoices& choices);
