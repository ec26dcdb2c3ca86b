// Line functions for splitting and joining texts, path pieces, and the two clean-up filters.
#include "core/text/UCustomString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>

#include "core/text/UServerFacts.h"
#include "core/text/UServerLine.h"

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

// Where a routing mark begins: the "[" of a header or an error line ("[name]", "[ERROR: ...]"),
// after the indentation; npos for any other line. Such lines are the route builder's, not
// commands, and are compared by their whole text.
size_t MarkStart(std::string_view line) {
  const size_t p = line.find_first_not_of(' ');
  if (p == std::string_view::npos || line[p] != '[' || line.back() != ']')
    return std::string_view::npos;
  return p;
}

// Keeps line `index` of the input unless it is an empty line reaching a still empty result,
// which AppendLine would leave empty.
void NoteKept(std::vector<size_t>* kept, size_t index, bool resultEmpty, std::string_view line) {
  if (kept && !(resultEmpty && line.empty())) kept->push_back(index);
}

}  // namespace

std::string DeleteComments(std::string_view text, std::vector<size_t>* kept) {
  std::string result;
  result.reserve(text.size());
  if (kept) kept->clear();
  TLineReader reader(text, TLineReader::TRules::LineAtRules);
  size_t index = 0;
  for (std::string_view line; reader.Next(line); ++index) {
    if (IsCommentLine(line)) continue;
    NoteKept(kept, index, result.empty(), line);
    AppendLine(result, line);
  }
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
std::string DeleteComments(std::string&& text, std::vector<size_t>* kept) {
  if (HasBareLineFeed(text)) return DeleteComments(std::string_view(text), kept);
  if (kept) kept->clear();
  char* const out = text.data();
  size_t written = 0;
  TLineReader reader(text, TLineReader::TRules::LineAtRules);
  size_t index = 0;
  for (std::string_view line; reader.Next(line); ++index) {
    if (IsCommentLine(line)) continue;
    NoteKept(kept, index, written == 0, line);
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

// What DeleteDoubles compares: lines of white space (all under the empty name), routing marks
// by their exact text, and settings and aliases by their names without letter case.
enum class TKeySpace : uint8_t { Blank, Mark, Setting, Alias };

struct TKey {
  TKeySpace Space;
  std::string_view Name;
};

bool FoldsCase(TKeySpace space) { return space == TKeySpace::Setting || space == TKeySpace::Alias; }

// A small value per key: open addressing over a power-of-two table, so that a lookup is one
// hash and, mostly, one probe into contiguous memory.
class TKeyMap {
 public:
  uint8_t Get(const TKey& key) const {
    const size_t slot = Find(key, Hash(key));
    return Used[slot] ? Values[slot] : 0;
  }

  void Set(const TKey& key, uint8_t value) { Exchange(key, value); }

  // Sets the key's value and answers the one it had (0 when it had none).
  uint8_t Exchange(const TKey& key, uint8_t value) {
    const size_t hash = Hash(key);
    const size_t slot = Find(key, hash);
    const uint8_t old = Used[slot] ? Values[slot] : 0;
    Values[slot] = value;
    if (Used[slot]) return old;
    Used[slot] = 1;
    Keys[slot] = key;
    Hashes[slot] = hash;
    if (++Count * 2 > Keys.size()) Grow();
    return old;
  }

 private:
  // The library's hash, which takes eight bytes at a time; a folded key is hashed by its
  // first 64 bytes folded and its length (Equal decides the rest).
  static size_t Hash(const TKey& key) {
    std::string_view hashed = key.Name;
    char folded[64];
    if (FoldsCase(key.Space)) {
      const size_t n = std::min(key.Name.size(), sizeof folded);
      for (size_t i = 0; i < n; ++i) {
        const char c = key.Name[i];
        folded[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      }
      hashed = std::string_view(folded, n);
    }
    const size_t h = std::hash<std::string_view>{}(hashed) ^ key.Name.size();
    return h ^ (static_cast<size_t>(key.Space) * size_t{0x9E3779B97F4A7C15ull});
  }

  static bool Equal(const TKey& a, const TKey& b) {
    if (a.Space != b.Space) return false;
    return FoldsCase(a.Space) ? SameName(a.Name, b.Name) : a.Name == b.Name;
  }

  size_t Find(const TKey& key, size_t hash) const {
    const size_t mask = Keys.size() - 1;
    size_t slot = hash & mask;
    while (Used[slot] && (Hashes[slot] != hash || !Equal(Keys[slot], key)))
      slot = (slot + 1) & mask;
    return slot;
  }

  void Grow() {
    TKeyMap larger;
    larger.Keys.assign(Keys.size() * 2, {});
    larger.Hashes.assign(Keys.size() * 2, 0);
    larger.Values.assign(Keys.size() * 2, 0);
    larger.Used.assign(Keys.size() * 2, 0);
    for (size_t i = 0; i < Keys.size(); ++i)
      if (Used[i]) larger.Set(Keys[i], Values[i]);
    *this = std::move(larger);
  }

  std::vector<TKey> Keys = std::vector<TKey>(256);
  std::vector<size_t> Hashes = std::vector<size_t>(256);
  std::vector<uint8_t> Values = std::vector<uint8_t>(256);
  std::vector<char> Used = std::vector<char>(256);
  size_t Count = 0;
};

// The names of settings and aliases, as views that live as long as the filter: into the text,
// or, for a quoted name with escapes, into a copy with them resolved.
class TNames {
 public:
  std::string_view Of(const TServerLine& line, const TServerWord& word) {
    if (!word.Escaped) return line.Raw(word);
    return Resolved.emplace_back(line.Value(word));
  }

 private:
  std::deque<std::string> Resolved;
};

// A command that runs an alias: its line and its place among the line's commands.
struct TAliasRun {
  size_t Line;
  size_t Command;
};

// The alias runs of a text in order. An alias is run by a command whose first word names it
// after its definition and before its removal, and that is no command of the server's.
std::vector<TAliasRun> AliasRuns(std::string_view text, TNames& names) {
  std::vector<TAliasRun> runs;
  TKeyMap defined;
  TServerLine reading;
  TLineReader reader(text, TLineReader::TRules::LineAtRules);
  size_t index = 0;
  for (std::string_view line; reader.Next(line); ++index) {
    if (MarkStart(line) != std::string_view::npos) continue;
    reading.Read(line);
    const auto commands = reading.Commands();
    for (size_t c = 0; c < commands.size(); ++c) {
      const TCommandReading command = ReadCommand(reading, commands[c]);
      const auto key = [&] { return TKey{TKeySpace::Alias, names.Of(reading, *command.Name)}; };
      if (command.Kind == TCommandKind::AliasDefine || command.Kind == TCommandKind::AliasRemove)
        defined.Set(key(), command.Kind == TCommandKind::AliasDefine);
      else if ((command.Kind == TCommandKind::Assign || command.Kind == TCommandKind::Query) &&
               defined.Get(key()))
        runs.push_back({index, c});
    }
  }
  return runs;
}

// The walk of DeleteDoubles from the last line to the first: what it has seen later decides
// whether a command of an earlier line still has effect.
class TDoublesWalk {
 public:
  // Without followAliases no command counts as an alias run: exact for a text that defines no
  // alias, which MetAliasDefinition tells after the walk.
  TDoublesWalk(std::string_view text, bool followAliases) {
    if (followAliases) Runs = AliasRuns(text, Names);
  }

  bool MetAliasDefinition() const { return MetDefinition; }

  // Whether line `index` stays, given every line after it; what it sets is noted.
  bool Keeps(std::string_view line, size_t index, bool nothingKept) {
    if (const size_t mark = MarkStart(line); mark != std::string_view::npos)
      return FirstTime({TKeySpace::Mark, line.substr(mark)});
    Reading.Read(line);
    const auto commands = Reading.Commands();
    if (commands.empty()) {
      if (!IsBlankLine(line)) return true;  // a comment, or nothing but ";"
      // As if the empty result were one blank line: blank lines after the last other one go.
      const TKey blank{TKeySpace::Blank, {}};
      if (nothingKept || Keys.Get(blank)) return false;
      Keys.Set(blank, 1);
      return true;
    }
    bool effect = false;
    for (size_t c = commands.size(); c-- > 0;) effect |= HasEffect(index, c, commands[c]);
    return effect;
  }

 private:
  static constexpr uint8_t Overridden = 1;
  static constexpr uint8_t RunPending = 2;  // an alias run later needs the definition before it

  // True when the key was not set later; it is set from now on.
  bool FirstTime(const TKey& key) { return Keys.Exchange(key, Overridden) != Overridden; }

  bool IsAliasRun(size_t index, size_t command) {
    while (!Runs.empty() && (Runs.back().Line > index ||
                             (Runs.back().Line == index && Runs.back().Command > command)))
      Runs.pop_back();
    return !Runs.empty() && Runs.back().Line == index && Runs.back().Command == command;
  }

  bool HasEffect(size_t index, size_t c, const TServerCommand& command) {
    if (IsAliasRun(index, c)) {
      Keys.Set({TKeySpace::Alias, Names.Of(Reading, Reading.Words(command)[0])}, RunPending);
      return true;
    }
    const TCommandReading reading = ReadCommand(Reading, command);
    switch (reading.Kind) {
      case TCommandKind::Set:
      case TCommandKind::Assign: {
        const std::string_view name = Names.Of(Reading, *reading.Name);
        if (!FirstTime({TKeySpace::Setting, name})) return false;
        // A flag variable is a bit of its flags word: a later "dmflags N" overrides it. Until
        // a flags word is seen, no name needs looking up.
        if (!FlagsWordSeen && name.size() >= 7 && name.size() <= 8 && (name[0] | 0x20) == 'd' &&
            FlagsWordNamed(name) != 0)
          FlagsWordSeen = true;
        if (!FlagsWordSeen) return true;
        const std::optional<TFlagVariable> flag = FlagVariableNamed(name);
        return !flag || Keys.Get({TKeySpace::Setting, FlagsWordName(flag->Word)}) != Overridden;
      }
      case TCommandKind::AliasDefine:
        MetDefinition = true;
        return FirstTime({TKeySpace::Alias, Names.Of(Reading, *reading.Name)});
      default:
        return true;  // commands, refused "set"s, queries and alias removals always count
    }
  }

  TNames Names;
  bool FlagsWordSeen = false;
  bool MetDefinition = false;
  std::vector<TAliasRun> Runs;
  TKeyMap Keys;
  TServerLine Reading;
};

}  // namespace

// Walks from the last line up, keeping a line while some command of it still has effect.
// As long as nothing is kept, the empty result counts as one blank line, so blank lines after
// the last other line are dropped ("a 1", "   " gives "a 1").
std::string DeleteDoubles(std::string_view text, std::vector<size_t>* kept) {
  std::vector<std::string_view> lines;  // last line first
  std::vector<size_t> indices;
  size_t size = 0;
  // Aliases are followed (a forward pass finds their runs) only for a text that defines one.
  for (const bool followAliases : {false, true}) {
    lines.clear();
    indices.clear();
    size = 0;
    TDoublesWalk walk(text, followAliases);
    size_t index = static_cast<size_t>(LineCount(text));
    ForEachLineBackwards(text, [&](std::string_view line) {
      --index;
      if (!walk.Keeps(line, index, lines.empty())) return;
      lines.push_back(line);
      if (kept) indices.push_back(index);
      size += line.size() + 2;
    });
    if (!walk.MetAliasDefinition()) break;
  }
  if (kept) kept->assign(indices.rbegin(), indices.rend());
  std::string result;
  result.reserve(size);
  for (size_t i = lines.size(); i-- > 0;) {
    result += lines[i];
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
