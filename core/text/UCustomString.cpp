// Line functions for splitting and joining texts, path pieces, and the two clean-up filters.
#include "core/text/UCustomString.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/text/UParse.h"

int LineCount(std::string_view text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

namespace {

// Line 1 is the text before the first LF less one CR just before it; with no LF at all it
// is the whole text. A later line runs from just after its LF to the next CR or LF, so
// CR LF text gives the characters between two line breaks and bare-LF text loses nothing.
std::string_view FirstLine(std::string_view text) {
  const size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return text;
  size_t end = lf;
  if (end > 0 && text[end - 1] == '\r') --end;
  return text.substr(0, end);
}

std::string_view LaterLine(std::string_view text, size_t start) {
  const size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

std::string LineAt(std::string_view text, int n) {
  if (n < 1) return {};
  if (n == 1) return std::string(FirstLine(text));
  size_t pos = 0;
  for (int found = 0; found < n - 1; ++found) {
    const size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) return {};
    pos = lf + 1;
  }
  if (pos >= text.size()) return {};
  return std::string(LaterLine(text, pos));
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.push_back(FirstLine(text));
  for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', lf + 1))
    lines.push_back(lf + 1 >= text.size() ? std::string_view{} : LaterLine(text, lf + 1));
  return lines;
}

void AppendLine(std::string& target, std::string_view line) {
  if (!target.empty()) target += "\r\n";
  target += line;
}

void PrependLine(std::string& target, std::string_view line) {
  if (target.empty()) {
    target = line;
    return;
  }
  std::string joined;
  joined.reserve(line.size() + 2 + target.size());
  joined.append(line).append("\r\n").append(target);
  target = std::move(joined);
}

std::string RepeatStr(std::string_view s, int n) {
  std::string result;
  if (n <= 0) return result;
  result.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) result += s;
  return result;
}

std::string UpperAZ(std::string_view s) {
  std::string result(s);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string UniformLineEnds(std::string_view text) {
  std::string result;
  result.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      result += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      result += "\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::string FolderPart(std::string_view path) {
  const size_t last = path.find_last_of("\\/:");
  if (last == std::string_view::npos) return {};
  return std::string(path.substr(0, last + 1));
}

std::string AbsoluteCfgPath(std::string_view path, std::string_view doomDir) {
  if (path.empty() || IsPathSeparator(path.front()) || path.find(':') != std::string_view::npos)
    return std::string(path);
  std::string result(doomDir);
  result += path;
  return result;
}

namespace {

bool IsCommentWord(std::string_view command) { return command.substr(0, 2) == "//"; }

// The key under which DeleteDoubles compares a line: its command word, except that for a
// line "set NAME ..." it is NAME (ended by a space, a double quote or the end of the line),
// because the server treats "set hostname x" and "hostname x" as the same setting.
std::string_view DoublesKey(std::string_view line, std::string_view command) {
  if (command != "set") return command;
  const std::string_view name = SetNameView(line);
  return name.empty() ? command : name;
}

// Lines that each add an entry (map rotation, cvar overrides) instead of setting a value.
bool NeverDropped(std::string_view command) {
  return IsCommentWord(command) || command == "addmap" || command == "add_cvaroverride";
}

}  // namespace

// A comment's command word begins with "//" exactly when the line does after its leading
// spaces (a word that is not a comment never begins with two slashes), so the parser is
// needed only for lines that begin with a slash.
bool IsCommentLine(std::string_view line) {
  const size_t p = line.find_first_not_of(' ');
  return p != std::string_view::npos && line[p] == '/' && IsCommentWord(CommandView(line));
}

std::string DeleteComments(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  TLineReader reader(text, TLineReader::TRules::LineAtRules);
  for (std::string_view line; reader.Next(line);)
    if (!IsCommentLine(line)) AppendLine(result, line);
  return result;
}

namespace {

// True when some LF has no CR before it: joined by CR LF, such a text's lines could need more
// room than they had.
bool HasBareLineFeed(std::string_view text) {
  for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', lf + 1))
    if (lf == 0 || text[lf - 1] != '\r') return true;
  return false;
}

}  // namespace

// Kept lines move towards the front of the same buffer. Every line read is followed by at
// least its CR LF, so the write position never passes the line being read.
std::string DeleteComments(std::string&& text) {
  if (HasBareLineFeed(text)) return DeleteComments(std::string_view(text));
  char* const out = text.data();
  size_t written = 0;
  TLineReader reader(text, TLineReader::TRules::LineAtRules);
  for (std::string_view line; reader.Next(line);) {
    if (IsCommentLine(line)) continue;
    if (written == 0 && line.empty()) continue;  // as AppendLine to an empty result
    if (written > 0) {
      out[written++] = '\r';
      out[written++] = '\n';
    }
    std::memmove(out + written, line.data(), line.size());
    written += line.size();
  }
  text.resize(written);
  return std::move(text);
}

namespace {

// Calls visit for each line that LineAt gives, from the last to the first, looking at each
// character once: line 1 loses one CR before its LF; a later line stops at its first CR.
template <typename Visit>
void ForEachLineBackwards(std::string_view text, Visit&& visit) {
  size_t segmentEnd = text.size();
  for (;;) {
    size_t lf = segmentEnd;
#if defined(__GLIBC__)
    const void* found = segmentEnd ? memrchr(text.data(), '\n', segmentEnd) : nullptr;
    lf = found ? static_cast<size_t>(static_cast<const char*>(found) - text.data()) : segmentEnd;
#else
    const size_t back = segmentEnd ? text.rfind('\n', segmentEnd - 1) : std::string_view::npos;
    lf = back == std::string_view::npos ? segmentEnd : back;
#endif
    if (lf == segmentEnd) {
      size_t end = segmentEnd;
      if (end < text.size() && end > 0 && text[end - 1] == '\r') --end;
      visit(text.substr(0, end));
      return;
    }
    const std::string_view segment = text.substr(lf + 1, segmentEnd - lf - 1);
    visit(segment.substr(0, std::min(segment.find('\r'), segment.size())));
    segmentEnd = lf;
  }
}

// The keys of the kept lines: open addressing over a power-of-two table, so that a lookup is
// one hash and, mostly, one probe into contiguous memory.
class TKeySet {
 public:
  bool Contains(std::string_view key) const { return Used[Find(key, Hash(key))]; }

  void Insert(std::string_view key) {
    const size_t hash = Hash(key);
    const size_t slot = Find(key, hash);
    if (Used[slot]) return;
    Used[slot] = 1;
    Keys[slot] = key;
    Hashes[slot] = hash;
    if (++Count * 2 > Keys.size()) Grow();
  }

 private:
  static size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

  size_t Find(std::string_view key, size_t hash) const {
    const size_t mask = Keys.size() - 1;
    size_t slot = hash & mask;
    while (Used[slot] && (Hashes[slot] != hash || Keys[slot] != key)) slot = (slot + 1) & mask;
    return slot;
  }

  void Grow() {
    TKeySet larger;
    larger.Keys.assign(Keys.size() * 2, {});
    larger.Hashes.assign(Keys.size() * 2, 0);
    larger.Used.assign(Keys.size() * 2, 0);
    for (size_t i = 0; i < Keys.size(); ++i)
      if (Used[i]) larger.Insert(Keys[i]);
    *this = std::move(larger);
  }

  std::vector<std::string_view> Keys = std::vector<std::string_view>(256);
  std::vector<size_t> Hashes = std::vector<size_t>(256);
  std::vector<char> Used = std::vector<char>(256);
  size_t Count = 0;
};

}  // namespace

// Walks from the last line up, keeping a line when no kept line has its key. As long as
// nothing is kept, the empty result counts as one empty line, so lines with an empty command
// word after the last non-empty one are dropped ("a 1", "   " gives "a 1").
std::string DeleteDoubles(std::string_view text) {
  std::vector<std::string_view> kept;  // last line first
  TKeySet keys;
  size_t size = 0;
  ForEachLineBackwards(text, [&](std::string_view line) {
    const std::string_view command = CommandView(line);
    const std::string_view key = DoublesKey(line, command);
    const bool overridden = kept.empty() ? key.empty() : keys.Contains(key);
    if (overridden && !NeverDropped(command)) return;
    // Comment words never equal the key of a setting, so they need no entry.
    if (!IsCommentWord(command)) keys.Insert(key);
    kept.push_back(line);
    size += line.size() + 2;
  });
  std::string result;
  result.reserve(size);
  for (size_t i = kept.size(); i-- > 0;) {
    result += kept[i];
    if (i > 0) result += "\r\n";
  }
  return result;
}

TLineReader::TLineReader(std::string_view text, TRules rules)
    : Text(text), Rules(rules), NextCr(Find('\r', 0)), NextLf(Find('\n', 0)) {}

size_t TLineReader::Find(char c, size_t from) const {
  if (from >= Text.size()) return Text.size();
  const void* found = std::memchr(Text.data() + from, c, Text.size() - from);
  return found ? static_cast<size_t>(static_cast<const char*>(found) - Text.data()) : Text.size();
}

// The next CR and LF are searched again only once the line start has passed them, so every
// character is looked at once however the two are spread (text size means none is left).
bool TLineReader::Next(std::string_view& line) {
  if (Done) return false;
  if (NextCr < Start) NextCr = Find('\r', Start);
  if (NextLf < Start) NextLf = Find('\n', Start);
  size_t end = std::min(NextCr, NextLf);
  if (Rules == TRules::LineAtRules) {
    if (Start == 0) {
      end = NextLf;
      if (end > 0 && end < Text.size() && Text[end - 1] == '\r') --end;
    }
    line = Text.substr(Start, end - Start);
    Done = NextLf == Text.size();
    Start = NextLf + 1;
    return true;
  }
  line = Text.substr(Start, end - Start);
  Done = end == Text.size();
  if (!Done)
    Start = end + (Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n' ? 2 : 1);
  return true;
}
