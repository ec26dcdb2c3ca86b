// Line functions on texts of 8-bit characters: split, join, repeat, and path pieces.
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

// CR LF stays; a lone CR and a lone LF each become CR LF (the editor's form of a text).
std::string UniformLineEnds(std::string_view text);

// Everything up to and including the last backslash, slash or colon; empty when none.
std::string FolderPart(std::string_view path);
// Does the path separate folders at this character (backslash or slash)?
bool IsPathSeparator(char c);

// The path unchanged when it is absolute (it begins with a backslash or a slash, or holds a
// colon anywhere); otherwise the DOOM directory followed directly by it. Empty stays empty.
std::string AbsoluteCfgPath(std::string_view path, std::string_view doomDir);
