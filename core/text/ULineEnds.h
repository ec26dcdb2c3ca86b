// The line ends a document was loaded with, so that a save writes them back, and whether a file
// is text at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TLineEnd { Lf, CrLf, Cr };

// The line ends of a text: the kind most of its line breaks are (CR LF on a tie with another
// kind, then LF), and whether others stand among them. A text without a line break has the
// fallback's kind.
struct TLineEnds {
  TLineEnd Kind = TLineEnd::CrLf;
  bool Mixed = false;
};
TLineEnds LineEndsOf(std::string_view bytes, TLineEnd fallback);

// The kind a new document gets: CR LF on Windows, LF elsewhere.
TLineEnd NativeLineEnd();

// The editor's text (CR LF between lines, as the core sees it) with each CR LF written as the
// kind asks. A lone CR or LF (none come from the editor) is left as it is.
std::string WithLineEnds(std::string_view crLfText, TLineEnd kind);

// True when the bytes are mostly not text: a file that must not be edited unasked (a program,
// an archive, a picture). Control bytes other than tab, line breaks, form feed and Ctrl-Z
// decide it: a configuration with a few stray NULs is still text.
bool LooksBinary(std::string_view bytes);

// Where each line of a text begins, a line ending at each CR LF, lone CR and lone LF (as the
// panes break lines); one entry for an empty text. A text of 4 GiB or more is not indexed
// beyond that: no pane holds one.
std::vector<uint32_t> LineStartsOf(std::string_view bytes);
// The end of line i's content (before its line break), given the starts.
size_t LineContentEnd(std::string_view bytes, const std::vector<uint32_t>& starts, size_t i);
