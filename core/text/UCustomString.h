// Line functions on texts of 8-bit characters: split, join, repeat, fold, and path pieces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Number of lines: one more than the number of LF characters.
int LineCount(std::string_view text);

// Line n (1-based) without its line end; empty beyond the last line.
std::string LineAt(std::string_view text, int n);

// Every line of the text, as LineAt gives them for 1 to LineCount, in one pass.
std::vector<std::string_view> SplitLines(std::string_view text);

// target := line when target is empty, else target CR LF line (Append) or line CR LF target.
void AppendLine(std::string& target, std::string_view line);
void PrependLine(std::string& target, std::string_view line);

// s written n times; empty for n <= 0.
std::string RepeatStr(std::string_view s, int n);

// Only the letters a to z turned to A to Z.
std::string UpperAZ(std::string_view s);

// CR LF stays; a lone CR and a lone LF each become CR LF (the editor's form of a text).
std::string UniformLineEnds(std::string_view text);

// Everything up to and including the last backslash, slash or colon; empty when none.
std::string FolderPart(std::string_view path);
// Does the path separate folders at this character (backslash or slash)?
bool IsPathSeparator(char c);

// The path unchanged when it is absolute (it begins with a backslash or a slash, or holds a
// colon anywhere); otherwise the DOOM directory followed directly by it. Empty stays empty.
std::string AbsoluteCfgPath(std::string_view path, std::string_view doomDir);

// A comment line: its command word begins with "//".
bool IsCommentLine(std::string_view line);
// The text without its comment lines.
std::string DeleteComments(std::string_view text);
// The same, reusing the text's own memory when its lines end with CR LF (as the routing's
// do): the result never needs more room than the text it comes from.
std::string DeleteComments(std::string&& text);

// The text without the lines that a later line with the same key overrides; comments and
// "addmap" / "add_cvaroverride" lines always stay. A line's key is its command word, or for
// "set NAME ..." the variable's name, so "set hostname" and "hostname" are one setting.
std::string DeleteDoubles(std::string_view text);

// Reads a text's lines one after another in time linear in its length.
//   LineAtRules: the lines LineAt gives for 1 to LineCount (lines end at LF; a line's content
//     stops before a CR, line 1 loses the one character before its LF).
//   EditorRules: CR LF, a lone CR and a lone LF each end a line, as when the editor loads a file.
// For CR LF text the two give the same lines.
class TLineReader {
 public:
  enum class TRules { LineAtRules, EditorRules };
  TLineReader(std::string_view text, TRules rules);
  // The next line, or false after the last one.
  bool Next(std::string_view& line);

 private:
  size_t Find(char c, size_t from) const;

  std::string_view Text;
  TRules Rules;
  size_t Start = 0;
  bool Done = false;
  size_t NextCr;  // positions of the next CR and LF, searched again once Start passes them
  size_t NextLf;
};
