// How the server reads a configuration line: commands, words, names without letter case,
// numbers, and what each command does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/ULetterCase.h"

// White space between words: every byte from 0 to 32, tab included (bytes of 128 and above
// are characters).
inline bool IsServerSpace(char c) { return static_cast<unsigned char>(c) <= 32; }

// A word of a command, by its byte offsets in the line.
struct TServerWord {
  size_t Begin = 0;       // its first byte: the opening quote of a quoted word
  size_t End = 0;         // one past its last byte: past the closing quote when there is one
  size_t ValueBegin = 0;  // the bytes that make its value: between the quotes of a quoted word
  size_t ValueEnd = 0;
  bool Quoted = false;
  bool Escaped = false;  // it holds \" or \\, which its value resolves
};

// A command: the bytes between two unquoted ";" (or the line's start, an unquoted "//" and the
// line's end), with at least one word.
struct TServerCommand {
  size_t Begin = 0;  // first byte of its first word
  size_t End = 0;    // one past its last word
  size_t FirstWord = 0;
  size_t WordCount = 0;
};

// One line read as the server reads it: split into commands at an unquoted ";", cut at an
// unquoted "//", words ended by white space or a double quote, quoted words running to their
// closing quote past \" and \\ (or to the end of the line). Reading the next line reuses the
// memory of the last, so a reader kept for a whole text allocates only while lines grow.
class TServerLine {
 public:
  // Reads a line without its line break; the line's bytes must outlive the reading.
  void Read(std::string_view line);

  std::string_view Line() const { return Text; }
  std::span<const TServerCommand> Commands() const { return CommandList; }
  std::span<const TServerWord> Words(const TServerCommand& command) const;
  // Where the comment begins (the first of its two slashes), or the line's size when none.
  size_t CommentAt() const { return Comment; }

  // The value's bytes as written, escapes unresolved.
  std::string_view Raw(const TServerWord& word) const;
  // The value with \" and \\ resolved.
  std::string Value(const TServerWord& word) const;
  // Whether the value is this name, in any letter case.
  bool NameIs(const TServerWord& word, std::string_view name) const;

 private:
  std::string_view Text;
  std::vector<TServerCommand> CommandList;
  std::vector<TServerWord> WordList;
  size_t Comment = 0;
};

// The commands of a line without escapes, as TServerLine::Read splits them: most lines of a
// configuration ("name value", set name "value", with a trailing comment or not, a few joined
// by ";"). Of each command the first three words are kept; its Count counts them all.
// Nothing is set on construction: the reader sets what it reads, once a line of a whole text.
struct TSimpleCommand {
  size_t Count;
  const char* Begin[3];
  size_t Size[3];
  std::string_view Word(size_t k) const { return {Begin[k], Size[k]}; }
};

struct TSimpleLine {
  static constexpr size_t MostCommands = 4;
  size_t Count;  // the commands, each of at least one word
  TSimpleCommand Commands[MostCommands];
};

// Reads the line from a position when it is such a line; false for a line with an escape in a
// quoted word or more than MostCommands commands, which TServerLine reads. A quick path for the
// filters, which read every line of a routing.
// readable, when given, is the end of the memory that may be read from the line's start on.
bool ReadSimpleLine(std::string_view line, size_t from, TSimpleLine& simple,
                    const char* readable = nullptr);

// Whether the first non-white-space bytes of the line are "//".
bool IsCommentLine(std::string_view line);
// Whether the line holds nothing but white space.
bool IsBlankLine(std::string_view line);
// Whether the line may hold an "exec" command: the four letters appear in it in any case.
// A quick test that spares reading lines that cannot.
bool MayHoldExec(std::string_view line);
// Where the four letters of "exec" (in any case) next appear in a text from a position; npos
// when nowhere. Searching a whole text once this way spares testing each of its lines.
size_t FindExecWord(std::string_view text, size_t from);
// The same for the five letters of "alias": a text where they appear nowhere defines no alias.
size_t FindAliasWord(std::string_view text, size_t from);

// What a command does to the server. Aliases are not known here: a first word that names an
// alias defined before runs that alias, which callers that follow aliases check first.
enum class TCommandKind {
  Exec,         // "exec F1 F2 ...": runs each file in turn
  Set,          // "set NAME VALUE": exactly two words after "set"
  RefusedSet,   // "set" with other than two words after it: the server prints its usage
  Assign,       // "NAME VALUE ...", NAME no command: sets NAME to the first value
  Query,        // "NAME" alone, NAME no command: prints the value, changes nothing
  AliasDefine,  // "alias NAME CMD ...": defines NAME to run CMD
  AliasRemove,  // "alias NAME": removes the alias
  Command,      // any other of the server's commands ("addmap", "echo", "alias" alone, ...)
};

struct TCommandReading {
  TCommandKind Kind = TCommandKind::Command;
  const TServerWord* Name = nullptr;   // the variable or alias named, for Set to AliasRemove
  const TServerWord* Value = nullptr;  // its value (Set, Assign) or command (AliasDefine)
};

TCommandReading ReadCommand(const TServerLine& line, const TServerCommand& command);

// What the first word of a command names, in ReadCommand's terms: a reader that meets the same
// names again and again finds it once for each name and passes it on.
enum class TCommandWord { Exec, Set, Alias, ServerCommand, Other };
// Of a name, its escapes resolved, in any letter case.
TCommandWord CommandWordNamed(std::string_view name);
// ReadCommand for a command whose first word is known to be firstWord.
TCommandReading ReadCommand(const TServerLine& line, const TServerCommand& command,
                            TCommandWord firstWord);

// A number as C's strtol with base 0 reads it (white space, a sign, "0x" for hexadecimal, a
// leading 0 for octal, as many digits as there are), clamped to 0..2147483647; 0 when there
// is no number.
int32_t ServerNumber(std::string_view text);
// The same with its sign, clamped to the range of a 32-bit integer: what a variable holds.
int32_t ServerSignedNumber(std::string_view text);
