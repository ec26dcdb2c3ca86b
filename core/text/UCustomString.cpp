// Line functions for splitting and joining texts, path pieces, and the two clean-up filters.
#include "core/text/UCustomString.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#if defined(__linux__)
#include <sched.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

std::string LowerAZ(std::string_view s) {
  std::string result(s);
  for (char& c : result) c = LowerAZ(c);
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
  size_t p = 0;
  while (p < line.size() && line[p] == ' ') ++p;
  if (p == line.size() || line[p] != '[' || line.back() != ']') return std::string_view::npos;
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
  // When every CR is the first half of a CR LF (or there is none), a line's first CR can only
  // be its last byte: no line needs searching for one.
  bool crOnlyBeforeLf = true;
  for (size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', cr + 1))
    if (cr + 1 == text.size() || text[cr + 1] != '\n') {
      crOnlyBeforeLf = false;
      break;
    }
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
    if (crOnlyBeforeLf)
      visit(segment.ends_with('\r') ? segment.substr(0, segment.size() - 1) : segment);
    else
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

// Folds the letters A to Z among eight bytes to a to z: a byte below 128 is flagged when
// adding 63 sets its top bit (it is at least "A") and adding 37 does not (it is at most "Z").
uint64_t FoldAZ(uint64_t x) {
  constexpr uint64_t Ones = 0x0101010101010101ull;
  constexpr uint64_t Highs = Ones * 0x80;
  const uint64_t low = x & ~Highs;
  const uint64_t atLeastA = low + Ones * (0x80 - 'A');
  const uint64_t aboveZ = low + Ones * (0x80 - 'Z' - 1);
  return x | ((atLeastA & ~aboveZ & ~x & Highs) >> 2);
}

// Up to eight bytes as one word, in their order in memory, zero past them. On a little-endian
// machine a short key's tail costs no call: four to seven bytes are two overlapping loads.
uint64_t LoadUpTo8(const char* bytes, size_t n) {
  uint64_t word = 0;
  if (n >= 8) {
    std::memcpy(&word, bytes, 8);
  } else if constexpr (std::endian::native != std::endian::little) {
    std::memcpy(&word, bytes, n);
  } else if (n >= 4) {
    uint32_t low;
    uint32_t high;
    std::memcpy(&low, bytes, 4);
    std::memcpy(&high, bytes + n - 4, 4);
    word = low | (static_cast<uint64_t>(high) << (8 * (n - 4)));
  } else {
    for (size_t k = 0; k < n; ++k)
      word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[k])) << (8 * k);
  }
  return word;
}

// A small value per key: open addressing over a power-of-two table of eight bytes a slot, so
// that a lookup is one hash and, mostly, one probe into a table that stays in the fastest
// cache; a slot holds part of the key's hash and its number. The keys' bytes lie side by side
// in one store, folded where letter case does not count, each padded with zeros to a multiple
// of eight bytes: comparing a key reads no memory of its text.
class TKeyMap {
 public:
  // What the map keeps of a key: the filter's value, and for a setting's name what a command
  // with that first word does (0 until asked).
  struct TEntry {
    uint8_t Value = 0;
    uint8_t FirstWord = 0;
    uint8_t FlagsWord = 0;  // for a setting's name: 1 to 3 when it is "dmflags" to "dmflags3"
    uint8_t FlagOf = 0;     // and the flags word of a flag variable
  };

  // The key's entry, made with value 0 when the key has none; valid until the next call.
  TEntry& At(TKeySpace space, std::string_view name) { return Entries[IdOf(space, name)]; }

  // The key's number: keys are numbered 0, 1, 2... as they come, and keep their numbers.
  uint32_t IdOf(TKeySpace space, std::string_view name) {
    const uint64_t hash = Fold(space, name);
    size_t slot = FindSlot(space, hash, name.size());
    if (Slots[slot] == 0) {
      if ((Entries.size() + 1) * 2 > Slots.size()) {
        Grow();
        slot = FindSlot(space, hash, name.size());
      }
      Insert(slot, space, hash, name.size());
    }
    return static_cast<uint32_t>(Slots[slot]) - 1;
  }

  TEntry& operator[](uint32_t id) { return Entries[id]; }
  size_t Keys() const { return Entries.size(); }

  // Calls visit(space, bytes as stored, number) for each key.
  template <typename Visit>
  void ForEachKey(Visit&& visit) const {
    for (uint32_t id = 0; id < Stored.size(); ++id)
      visit(Stored[id].Space, std::string_view(Bytes.data() + Stored[id].Offset, Stored[id].Size),
            id);
  }

  uint8_t Get(const TKey& key) { return At(key.Space, key.Name).Value; }
  void Set(const TKey& key, uint8_t value) { At(key.Space, key.Name).Value = value; }
  // Sets the key's value and answers the one it had (0 when it had none).
  uint8_t Exchange(const TKey& key, uint8_t value) {
    TEntry& entry = At(key.Space, key.Name);
    return std::exchange(entry.Value, value);
  }

 private:
  // Where a key's bytes are, and what tells it apart without them.
  struct TStored {
    uint64_t Hash;
    uint32_t Offset;  // in Bytes
    uint32_t Size;
    TKeySpace Space;
  };

  // A slot: the upper half of a key's hash, and its number plus one (0: the slot is free).
  static uint64_t SlotOf(uint64_t hash, uint32_t id) {
    return (hash & ~uint64_t{0xFFFFFFFF}) | (uint64_t{id} + 1);
  }

  // The key's bytes as stored go to Probe, eight at a time (Probe has room for the last
  // eight); the answer is their hash, which also tells the key spaces apart.
  uint64_t Fold(TKeySpace space, std::string_view name) {
    constexpr uint64_t Mix = 0x9E3779B97F4A7C15ull;
    if (Probe.size() < name.size() + 8) Probe.resize(name.size() + 8);
    const bool fold = FoldsCase(space);
    uint64_t hash = (static_cast<uint64_t>(space) << 56) ^ name.size();
    for (size_t at = 0; at < name.size(); at += 8) {
      uint64_t word = LoadUpTo8(name.data() + at, name.size() - at);
      if (fold) word = FoldAZ(word);
      std::memcpy(Probe.data() + at, &word, 8);
      hash = (std::rotl(hash, 5) ^ word) * Mix;
    }
    hash ^= hash >> 32;
    hash *= Mix;
    return hash ^ (hash >> 29);
  }

  // Whether the stored key is the one in Probe, of that size: both hold zeros after the key's
  // bytes up to a multiple of eight.
  bool Holds(const TStored& key, size_t size) const {
    const char* const bytes = Bytes.data() + key.Offset;
    for (size_t at = 0; at < size; at += 8) {
      uint64_t a;
      uint64_t b;
      std::memcpy(&a, bytes + at, 8);
      std::memcpy(&b, Probe.data() + at, 8);
      if (a != b) return false;
    }
    return true;
  }

  // The slot holding the key in Probe, or the free slot where it would go.
  size_t FindSlot(TKeySpace space, uint64_t hash, size_t size) const {
    const size_t mask = Slots.size() - 1;
    const uint64_t upper = hash & ~uint64_t{0xFFFFFFFF};
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const uint64_t held = Slots[slot];
      if (held == 0) return slot;
      if ((held & ~uint64_t{0xFFFFFFFF}) != upper) continue;
      const TStored& key = Stored[static_cast<uint32_t>(held) - 1];
      if (key.Hash == hash && key.Size == size && key.Space == space && Holds(key, size))
        return slot;
    }
  }

  void Insert(size_t slot, TKeySpace space, uint64_t hash, size_t size) {
    const auto id = static_cast<uint32_t>(Entries.size());
    Slots[slot] = SlotOf(hash, id);
    Stored.push_back(
        {hash, static_cast<uint32_t>(Bytes.size()), static_cast<uint32_t>(size), space});
    Bytes.append(Probe.data(), (size + 7) & ~size_t{7});
    TEntry& added = Entries.emplace_back();
    if (space == TKeySpace::Setting) {
      const std::string_view name(Probe.data(), size);
      // Only a name of seven or eight bytes beginning with "d" can be a flags word.
      if (size >= 7 && size <= 8 && name[0] == 'd') added.FlagsWord = FlagsWordNamed(name);
      if (const std::optional<TFlagVariable> flag = FlagVariableNamed(name))
        added.FlagOf = flag->Word;
    }
  }

  void Grow() {
    std::vector<uint64_t> larger(Slots.size() * 2, 0);
    const size_t mask = larger.size() - 1;
    for (uint32_t id = 0; id < Stored.size(); ++id) {
      size_t slot = Stored[id].Hash & mask;
      while (larger[slot] != 0) slot = (slot + 1) & mask;
      larger[slot] = SlotOf(Stored[id].Hash, id);
    }
    Slots = std::move(larger);
  }

  std::vector<uint64_t> Slots = std::vector<uint64_t>(256, 0);
  std::vector<TStored> Stored;  // by number
  std::vector<TEntry> Entries;  // by number
  std::string Bytes;
  std::string Probe;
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

// What a command does by its first word, other than "set" and "alias": "exec" and the
// server's other commands count whatever they do; any other name is a setting's or an alias's.
enum class TFirstWord : uint8_t { Unknown, Command, Name };

TFirstWord FirstWordOf(std::string_view name) {
  return SameName(name, "exec") || IsServerCommand(name) ? TFirstWord::Command : TFirstWord::Name;
}

// What a line of DeleteDoubles's walk does, found without the walk's state: it stays
// whatever comes later (Keep), it is blank, it needs the server's full reading (Read), or it
// stays unless a later line sets the same key (a mark, a setting, an alias definition).
struct TLineCode {
  enum TKind : uint8_t { Keep, Blank, Read, Mark, Setting, AliasDefine };
  static constexpr uint32_t KindShift = 29;  // keys are numbered below 2^29

  TKind Kind = Keep;
  uint32_t Key = 0;  // the key's number in the map that coded the line

  // The code in 32 bits, the kind above the key, and back.
  uint32_t Packed() const { return (static_cast<uint32_t>(Kind) << KindShift) | Key; }
  static TLineCode Unpacked(uint32_t packed) {
    return {static_cast<TKind>(packed >> KindShift), packed & ((uint32_t{1} << KindShift) - 1)};
  }
  // The same code with its key as another map numbers it: keys[number here].
  TLineCode Renumbered(const std::vector<uint32_t>& keys) const {
    const bool keyed = Kind == Mark || Kind == Setting || Kind == AliasDefine;
    return {Kind, keyed ? keys[Key] : 0};
  }
};

// The code of a line whose bytes may be read up to readable, its keys numbered in keys. Lines
// with alias runs to follow are read in full, so a walk that follows them asks for none.
TLineCode CodeOf(std::string_view line, TKeyMap& keys, const char* readable) {
  if (const size_t mark = MarkStart(line); mark != std::string_view::npos)
    return {TLineCode::Mark, keys.IdOf(TKeySpace::Mark, line.substr(mark))};
  size_t p = 0;
  while (p < line.size() && IsServerSpace(line[p])) ++p;
  // A line of a single command without escapes is read here; the others are read in full.
  TSimpleLine simple;
  if (!ReadSimpleLine(line, p, simple, readable)) return {TLineCode::Read};
  if (simple.Count == 0) return {p < line.size() ? TLineCode::Keep : TLineCode::Blank};
  if (simple.Count == 1) return {};  // a query, a command or a refused "set": it counts
  const std::string_view first = simple.Words[0];
  if (first.size() == 3 && SameName(first, "set")) {
    if (simple.Count != 3) return {};
    return {TLineCode::Setting, keys.IdOf(TKeySpace::Setting, simple.Words[1])};
  }
  if (first.size() == 5 && SameName(first, "alias")) {
    if (simple.Count == 2) return {};  // a removal counts
    return {TLineCode::AliasDefine, keys.IdOf(TKeySpace::Alias, simple.Words[1])};
  }
  // The setting's own entry tells, once asked, whether its name is a command.
  const uint32_t id = keys.IdOf(TKeySpace::Setting, first);
  TKeyMap::TEntry& entry = keys[id];
  if (entry.FirstWord == 0) entry.FirstWord = static_cast<uint8_t>(FirstWordOf(first));
  if (entry.FirstWord == static_cast<uint8_t>(TFirstWord::Command)) return {};
  return {TLineCode::Setting, id};
}

// The walk of DeleteDoubles from the last line to the first: what it has seen later decides
// whether a command of an earlier line still has effect.
class TDoublesWalk {
 public:
  // Without followAliases no command counts as an alias run: exact for a text that defines no
  // alias, which MetAliasDefinition tells after the walk.
  TDoublesWalk(std::string_view text, bool followAliases) : TextEnd(text.data() + text.size()) {
    if (followAliases) Runs = AliasRuns(text, Names);
  }

  bool MetAliasDefinition() const { return MetDefinition; }

  // Whether line `index` stays, given every line after it; what it sets is noted.
  bool Keeps(std::string_view line, size_t index, bool nothingKept) {
    if (!Runs.empty()) return KeepsRead(line, index, nothingKept);
    return KeepsCoded(CodeOf(line, Keys, TextEnd), line, index, nothingKept);
  }

  // The same for a line coded with the walk's own map.
  bool KeepsCoded(TLineCode code, std::string_view line, size_t index, bool nothingKept) {
    switch (code.Kind) {
      case TLineCode::Keep:
        return true;
      case TLineCode::Blank:
        return KeepsBlank(nothingKept);
      case TLineCode::Read:
        return KeepsRead(line, index, nothingKept);
      case TLineCode::Mark:
        return FirstTime(code.Key);
      case TLineCode::Setting:
        return FirstTime(code.Key) && FlagsWordNotLater(code.Key);
      case TLineCode::AliasDefine:
        MetDefinition = true;
        return FirstTime(code.Key);
    }
    return true;
  }

  // The walk's own number of a key that another map numbered.
  uint32_t IdOf(TKeySpace space, std::string_view bytes) { return Keys.IdOf(space, bytes); }

 private:
  static constexpr uint8_t Overridden = 1;
  static constexpr uint8_t RunPending = 2;  // an alias run later needs the definition before it

  // As if the empty result were one blank line: blank lines after the last other one go.
  bool KeepsBlank(bool nothingKept) {
    const TKey blank{TKeySpace::Blank, {}};
    if (nothingKept || Keys.Get(blank)) return false;
    Keys.Set(blank, 1);
    return true;
  }

  // Keeps, for any line, by the server's full reading.
  bool KeepsRead(std::string_view line, size_t index, bool nothingKept) {
    Reading.Read(line);
    const auto commands = Reading.Commands();
    if (commands.empty()) return !IsBlankLine(line) || KeepsBlank(nothingKept);
    bool effect = false;
    for (size_t c = commands.size(); c-- > 0;) effect |= HasEffect(index, c, commands[c]);
    return effect;
  }

  // True when the key was not set later; it is set from now on.
  bool FirstTime(uint32_t key) { return std::exchange(Keys[key].Value, Overridden) != Overridden; }
  bool FirstTime(const TKey& key) { return FirstTime(Keys.IdOf(key.Space, key.Name)); }

  bool SettingHasEffect(std::string_view name) {
    const uint32_t key = Keys.IdOf(TKeySpace::Setting, name);
    return FirstTime(key) && FlagsWordNotLater(key);
  }

  // A flag variable is a bit of its flags word: a later "dmflags N" overrides it. Until a
  // flags word is seen, no flag variable needs looking up.
  bool FlagsWordNotLater(uint32_t key) {
    const TKeyMap::TEntry entry = Keys[key];
    if (entry.FlagsWord != 0) FlagsWordSeen = true;
    if (!FlagsWordSeen || entry.FlagOf == 0) return true;
    return Keys.Get({TKeySpace::Setting, FlagsWordName(entry.FlagOf)}) != Overridden;
  }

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
      case TCommandKind::Assign:
        return SettingHasEffect(Names.Of(Reading, *reading.Name));
      case TCommandKind::AliasDefine:
        MetDefinition = true;
        return FirstTime({TKeySpace::Alias, Names.Of(Reading, *reading.Name)});
      default:
        return true;  // commands, refused "set"s, queries and alias removals always count
    }
  }

  const char* TextEnd;  // the lines read lie in the text, which may be read up to here
  TNames Names;
  bool FlagsWordSeen = false;
  bool MetDefinition = false;
  std::vector<TAliasRun> Runs;
  TKeyMap Keys;
  TServerLine Reading;
};

// The lines of a text that stay, last first, and their 0-based numbers when asked for.
struct TKeptLines {
  std::vector<std::string_view> Lines;
  std::vector<size_t> Indices;
};

// Which of the text's lines (as LineAt gives them) stay. Walks from the last line up, keeping
// a line while some command of it still has effect. As long as nothing is kept, the empty
// result counts as one blank line, so blank lines after the last other line are dropped
// ("a 1", "   " gives "a 1").
TKeptLines LinesToKeep(std::string_view text, bool withIndices) {
  TKeptLines kept;
  // Aliases are followed (a forward pass finds their runs) only for a text that defines one.
  for (const bool followAliases : {false, true}) {
    kept.Lines.clear();
    kept.Indices.clear();
    TDoublesWalk walk(text, followAliases);
    size_t index = static_cast<size_t>(LineCount(text));
    ForEachLineBackwards(text, [&](std::string_view line) {
      --index;
      if (!walk.Keeps(line, index, kept.Lines.empty())) return;
      kept.Lines.push_back(line);
      if (withIndices) kept.Indices.push_back(index);
    });
    if (!walk.MetAliasDefinition()) break;
  }
  return kept;
}

// Writes the kept lines, joined by lineEnd, to out: the text's own memory may be out, as long
// as no kept line and its line end reach past the start of the next line.
size_t WriteKeptLines(const TKeptLines& keep, char* out, std::string_view lineEnd,
                      std::vector<size_t>* kept) {
  if (kept) kept->assign(keep.Indices.rbegin(), keep.Indices.rend());
  size_t written = 0;
  for (size_t i = keep.Lines.size(); i-- > 0;) {
    const std::string_view line = keep.Lines[i];
    std::memmove(out + written, line.data(), line.size());
    written += line.size();
    if (i == 0) break;
    std::memcpy(out + written, lineEnd.data(), lineEnd.size());
    written += lineEnd.size();
  }
  return written;
}

// For a text that defines no alias, in one walk: each line that stays is written at once,
// joined by lineEnd, from the end of the text's own memory towards its start (a line and the
// line end before it never reach past the end of the line read), and the result then moves
// to the front. Answers the result's size.
size_t KeepLinesInPlace(std::string& text, std::string_view lineEnd, std::vector<size_t>* kept) {
  if (kept) kept->clear();
  TDoublesWalk walk(text, false);
  char* const out = text.data();
  size_t write = text.size();
  size_t index = static_cast<size_t>(LineCount(text));
  bool any = false;
  ForEachLineBackwards(text, [&](std::string_view line) {
    --index;
    if (!walk.Keeps(line, index, !any)) return;
    if (any) {
      write -= lineEnd.size();
      std::memcpy(out + write, lineEnd.data(), lineEnd.size());
    }
    any = true;
    write -= line.size();
    std::memmove(out + write, line.data(), line.size());
    if (kept) kept->push_back(index);
  });
  if (kept) std::reverse(kept->begin(), kept->end());
  const size_t size = text.size() - write;
  std::memmove(out, out + write, size);
  return size;
}

// The processors this process may run on: where the system tells, those it is allowed (a
// container or "taskset" may allow fewer than the machine has).
size_t ProcessorsToUse() {
#if defined(__linux__)
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
#endif
  return std::max<size_t>(1, std::thread::hardware_concurrency());
}

// How many threads code a text's lines, in pieces of a size: one for a text of one piece,
// else one a piece up to the processors there are (at most eight: the walk after them is the
// rest of the work).
size_t ThreadsFor(size_t size, size_t piece) {
  constexpr size_t MaxThreads = 8;
  return std::min({ProcessorsToUse(), MaxThreads, std::max<size_t>(1, size / piece)});
}

// A piece of a text's lines, coded on a thread of its own: each line by its place, its size
// and its code, the keys numbered in the piece's own map.
struct TCodedPiece {
  static constexpr uint32_t KeptBit = uint32_t{1} << 31;  // in Size, set by the walk

  struct TLine {
    uint32_t Begin;
    uint32_t Size;
    uint32_t Code;  // a TLineCode, packed
  };

  size_t Begin = 0;  // the lines that begin from here up to End
  size_t End = 0;
  std::vector<TLine> Lines;
  TKeyMap Keys;

  // False, having coded nothing, when an alias may be defined in the piece.
  bool Code(std::string_view text) {
    if (Begin > text.size()) return true;  // a piece past the last line
    if (FindAliasWord(text.substr(Begin, End - Begin), 0) != std::string_view::npos) return false;
    TLineReader reader(text, TLineReader::TRules::LineAtRules, Begin);
    const char* const readable = text.data() + text.size();
    // Room for lines of eight bytes on average, reserved and so touched only as used: the
    // codes never move while they grow.
    Lines.reserve((std::min(End, text.size()) - Begin) / 8 + 1);
    for (std::string_view line; reader.Next(line);) {
      const auto begin = static_cast<size_t>(line.data() - text.data());
      if (begin >= End) break;
      const TLineCode code = CodeOf(line, Keys, readable);
      Lines.push_back(
          {static_cast<uint32_t>(begin), static_cast<uint32_t>(line.size()), code.Packed()});
    }
    return true;
  }
};

// One walk from the last line up over the codes of the text's pieces, each piece's keys
// numbered anew in the walk's map, decides the lines that stay; they move to the front of the
// text, joined by lineEnd. Answers the result's size.
size_t KeepCodedLines(std::string& text, std::deque<TCodedPiece>& pieces, std::string_view lineEnd,
                      std::vector<size_t>* kept) {
  if (kept) kept->clear();
  TDoublesWalk walk(text, false);
  size_t index = 0;
  for (const TCodedPiece& piece : pieces) index += piece.Lines.size();
  bool any = false;
  std::vector<uint32_t> walkKeys;
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
    walkKeys.assign(piece->Keys.Keys(), 0);
    piece->Keys.ForEachKey([&](TKeySpace space, std::string_view bytes, uint32_t id) {
      walkKeys[id] = walk.IdOf(space, bytes);
    });
    for (auto line = piece->Lines.rbegin(); line != piece->Lines.rend(); ++line) {
      --index;
      const TLineCode code = TLineCode::Unpacked(line->Code).Renumbered(walkKeys);
      if (!walk.KeepsCoded(code, std::string_view(text).substr(line->Begin, line->Size), index,
                           !any))
        continue;
      any = true;
      line->Size |= TCodedPiece::KeptBit;
      if (kept) kept->push_back(index);
    }
  }
  if (kept) std::reverse(kept->begin(), kept->end());
  // Kept lines move towards the front; each is followed by at least its line end's room.
  char* const out = text.data();
  size_t written = 0;
  bool first = true;
  for (const TCodedPiece& piece : pieces)
    for (const TCodedPiece::TLine& line : piece.Lines) {
      if (!(line.Size & TCodedPiece::KeptBit)) continue;
      if (!first) {
        std::memcpy(out + written, lineEnd.data(), lineEnd.size());
        written += lineEnd.size();
      }
      first = false;
      const size_t size = line.Size & ~TCodedPiece::KeptBit;
      std::memmove(out + written, out + line.Begin, size);
      written += size;
    }
  return written;
}

// Whether DeleteDoubles may write the text's result in its own memory: its line breaks are
// no shorter than the line end asked for.
bool FitsInPlace(std::string_view text, std::string_view lineEnd) {
  return lineEnd.size() <= 1 || (lineEnd.size() == 2 && !HasBareLineFeed(text));
}

}  // namespace

std::string DeleteDoubles(std::string_view text, std::vector<size_t>* kept,
                          std::string_view lineEnd) {
  const TKeptLines keep = LinesToKeep(text, kept != nullptr);
  size_t size = 0;
  for (const std::string_view line : keep.Lines) size += line.size() + lineEnd.size();
  std::string result(size, '\0');
  result.resize(WriteKeptLines(keep, result.data(), lineEnd, kept));
  return result;
}

std::string DeleteDoubles(std::string&& text, std::vector<size_t>* kept, std::string_view lineEnd) {
  if (!FitsInPlace(text, lineEnd)) return DeleteDoubles(std::string_view(text), kept, lineEnd);
  TDoublesAhead ahead;
  ahead.Complete(text);
  return ahead.Finish(std::move(text), kept, lineEnd);
}

namespace {

// DeleteDoubles on one thread, in the text's own memory where it can. A line read is followed
// by at least one byte of line break (two for CR LF text without a bare LF), so the write
// position never passes the line being read.
std::string DeleteDoublesAlone(std::string&& text, std::vector<size_t>* kept,
                               std::string_view lineEnd) {
  if (!FitsInPlace(text, lineEnd)) return DeleteDoubles(std::string_view(text), kept, lineEnd);
  if (FindAliasWord(text, 0) == std::string_view::npos) {
    text.resize(KeepLinesInPlace(text, lineEnd, kept));
    return std::move(text);
  }
  const TKeptLines keep = LinesToKeep(text, kept != nullptr);
  text.resize(WriteKeptLines(keep, text.data(), lineEnd, kept));
  return std::move(text);
}

}  // namespace

namespace {

// Up to count threads in workers, each running work(k) for its number k = 1, 2...; fewer when
// the system gives no more, and the caller's thread does the rest.
template <typename Work>
void LaunchThreads(std::vector<std::thread>& workers, size_t count, const Work& work) {
  try {
    while (workers.size() < count) workers.emplace_back(work, workers.size() + 1);
  } catch (const std::exception&) {
  }
}

}  // namespace

// Threads that read pieces of a text, and what they share: the lock, the signal that more
// pieces came or that no more will come, the failure.
struct TPieceThreads {
  std::mutex Mutex;
  std::condition_variable Wake;
  bool Complete = false;  // no more pieces will come
  bool Dropped = false;   // the pieces are of no use
  std::vector<std::thread> Workers;
  std::exception_ptr Failure;

  // Every thread stops at its next piece.
  void Drop() {
    {
      const std::lock_guard lock(Mutex);
      Dropped = true;
    }
    Wake.notify_all();
  }

  // Called while an exception is handled (no memory for a piece): it ends the reading.
  void Fail() {
    {
      const std::lock_guard lock(Mutex);
      Failure = std::current_exception();
    }
    Wake.notify_all();
  }

  void Stop() {
    {
      const std::lock_guard lock(Mutex);
      Complete = true;
    }
    Wake.notify_all();
    for (std::thread& worker : Workers) worker.join();
    Workers.clear();
  }
};

// The pieces of the text are cut one after another, a megabyte each up to the next line's
// start, as the text is written; any thread takes the next one that can be cut.
// Dropped: the text moved, or defines an alias.
struct TDoublesAhead::TState : TPieceThreads {
  explicit TState(size_t piece) : Piece(piece) {}

  const size_t Piece;
  std::string_view Text;  // as written so far
  std::deque<TCodedPiece> Pieces;
  size_t NextPiece = 0;  // where the next piece begins

  // The next piece to code and the text it lies in, or nothing when no more pieces will come.
  std::optional<std::pair<TCodedPiece*, std::string_view>> Next() {
    std::unique_lock lock(Mutex);
    for (;;) {
      if (Dropped || Failure || NextPiece > Text.size()) {
        if (Complete || Dropped || Failure) return std::nullopt;
      } else if (const std::optional<size_t> end = PieceEnd()) {
        TCodedPiece& piece = Pieces.emplace_back();
        piece.Begin = NextPiece;
        piece.End = *end;
        NextPiece = *end;
        if (NextPiece <= Text.size() && PieceEnd()) Wake.notify_one();  // another one is ready
        return std::pair{&piece, Text};
      }
      Wake.wait(lock);
    }
  }

  // Where the next piece ends: at the first line start a piece's size on, once written.
  std::optional<size_t> PieceEnd() const {
    if (Text.size() >= NextPiece + Piece) {
      const size_t lf = Text.find('\n', NextPiece + Piece);
      if (lf != std::string_view::npos) return lf + 1;
    }
    if (Complete) return Text.size() + 1;  // the last line may begin at the text's end
    return std::nullopt;
  }

  void Work() {
    while (const auto next = Next()) {
      bool coded = false;
      try {
        coded = next->first->Code(next->second);
      } catch (...) {
        Fail();
      }
      if (!coded) Drop();
    }
  }

  // Threads besides the caller's, as many as can be had up to count.
  void Start(size_t count) {
    LaunchThreads(Workers, count, [this](size_t) { Work(); });
  }
};

TDoublesAhead::TDoublesAhead(size_t piece) : Piece(piece) {}

TDoublesAhead::~TDoublesAhead() {
  if (!State) return;
  State->Drop();
  State->Stop();
}

// Line places are kept in 32 bits, with three of them for the kind.
bool TDoublesAhead::Fits(std::string_view text) { return text.size() < (size_t{1} << 29); }

void TDoublesAhead::Written(std::string_view text) {
  if (!State) {
    // Threads only for a text large enough to share out; the writer keeps one processor.
    if (text.size() < 4 * Piece || !Fits(text)) return;
    const size_t threads = ThreadsFor(SIZE_MAX, Piece);
    if (threads < 2) return;
    State = std::make_unique<TState>(Piece);
    State->Text = text;
    State->Start(threads - 1);
    return;
  }
  bool dropped = false;
  {
    const std::lock_guard lock(State->Mutex);
    dropped = text.empty() || State->Text.data() != text.data() || !Fits(text);
    if (dropped) {
      State->Dropped = true;
    } else {
      State->Text = text;
      // A thread is woken only when a piece can be cut, one at a time.
      if (State->NextPiece > text.size() || !State->PieceEnd()) return;
    }
  }
  if (dropped)
    State->Wake.notify_all();
  else
    State->Wake.notify_one();
}

void TDoublesAhead::Complete(std::string_view text) {
  if (!State) {
    // Nothing was read ahead: a text of several pieces is read on threads now.
    const size_t threads = ThreadsFor(text.size(), Piece);
    if (threads < 2 || !Fits(text)) return;
    State = std::make_unique<TState>(Piece);
    State->Text = text;
    State->Start(threads - 1);
  }
  {
    const std::lock_guard lock(State->Mutex);
    if (State->Text.data() != text.data() || !Fits(text))
      State->Dropped = true;
    else
      State->Text = text;
    State->Complete = true;
  }
  State->Wake.notify_all();
  State->Work();  // this thread reads what is left too
  State->Stop();
  if (State->Failure) std::rethrow_exception(State->Failure);
}

std::string TDoublesAhead::Finish(std::string&& text, std::vector<size_t>* kept,
                                  std::string_view lineEnd) {
  if (!State || !State->Complete || State->Dropped || !FitsInPlace(text, lineEnd))
    return DeleteDoublesAlone(std::move(text), kept, lineEnd);
  text.resize(KeepCodedLines(text, State->Pieces, lineEnd, kept));
  return std::move(text);
}

namespace {

// What a thread keeps from one piece to the next while it reads: each line found in the
// piece, and for each key the last piece in which it was met.
struct TRunScratch {
  struct TFound {
    size_t Begin;   // in the piece's source
    uint32_t Size;  // with the mark of a line left out
    uint32_t Code;
  };
  std::vector<TFound> Lines;
  std::vector<uint32_t> Met;  // by key: the stamp of the piece that last met it
  uint32_t Stamp = 0;
};

// A run of a routing's lines, read on whichever thread takes it: the lines a routing without
// comments holds, in order, and their codes, the keys numbered in the map of the thread that
// read it. A line whose key a later line of the same piece sets again is left out at once:
// the walk would drop it, noting nothing.
struct TRunPiece {
  static constexpr uint32_t Dropped = TCodedPiece::KeptBit;  // while it is read

  std::shared_ptr<const std::string> Owner;  // let go once the piece is read
  std::string_view Source;
  size_t From = 0;
  size_t To = 0;
  size_t Indent = 0;

  // A line's size (with the walk's mark of a line that stays) and code; the lines lie one
  // after another in Text.
  struct TLine {
    uint32_t Size;
    uint32_t Code;
  };

  // The lines kept, indented, with no line end; room for a copy's fixed step past the last.
  std::unique_ptr<char[]> Bytes;
  size_t Used = 0;
  std::vector<TLine> Lines;  // in Text's order
  size_t Size = 0;           // what the routing's limit counts of the run
  size_t KeptBytes = 0;      // of the lines that stay in the effective text, and their number
  size_t KeptLines = 0;
  uint32_t Coder = 0;  // the map its keys are numbered in

  static TRunPiece Of(std::shared_ptr<const std::string> owner, std::string_view source,
                      size_t from, size_t to, size_t indent) {
    TRunPiece piece;
    piece.Owner = std::move(owner);
    piece.Source = source;
    piece.From = from;
    piece.To = to;
    piece.Indent = indent;
    return piece;
  }

  std::string_view Text() const { return {Bytes.get(), Used}; }

  // Reads the lines as the router would write them: empty lines add nothing, comment lines
  // count towards the limit but are left out. False, having read nothing, when an alias may
  // be defined in the piece: aliases are followed only by the routing filtered whole.
  bool Read(TKeyMap& keys, TRunScratch& scratch, uint32_t coder) {
    Coder = coder;
    const std::string_view text = Source.substr(0, To);
    if (FindAliasWord(text.substr(From), 0) != std::string_view::npos) return false;
    FindLines(text, keys, scratch);
    LeaveOutOverridden(keys, scratch);
    KeepLines(text, scratch);
    Owner.reset();
    return true;
  }

  // Copies the lines that stay, each after lineEnd but the very first, to out; answers where
  // the copy ends.
  char* CopyKept(char* out, std::string_view lineEnd, bool first) const {
    const char* line = Bytes.get();
    for (const TLine& coded : Lines) {
      const size_t size = coded.Size & ~TCodedPiece::KeptBit;
      if (coded.Size & TCodedPiece::KeptBit) {
        if (!first) {
          std::memcpy(out, lineEnd.data(), lineEnd.size());
          out += lineEnd.size();
        }
        first = false;
        std::memcpy(out, line, size);
        out += size;
      }
      line += size;
    }
    return out;
  }

 private:
  void FindLines(std::string_view text, TKeyMap& keys, TRunScratch& scratch) {
    const char* const readable = Source.data() + Source.size();
    scratch.Lines.clear();
    TLineBreaks breaks(text);
    const size_t size = text.size();
    for (size_t begin = From; begin < size;) {
      const size_t end = breaks.Next(begin);
      const std::string_view line = text.substr(begin, end - begin);
      if (!line.empty()) {
        Size += 2 + Indent + line.size();
        if (!IsCommentLine(line)) {
          scratch.Lines.push_back(
              {begin, static_cast<uint32_t>(line.size()), CodeOf(line, keys, readable).Packed()});
        }
      }
      if (end == size) break;
      begin = AfterLineBreak(text, end);
    }
  }

  // From the last line up: a header or a setting met again later in the piece goes.
  void LeaveOutOverridden(const TKeyMap& keys, TRunScratch& scratch) const {
    if (++scratch.Stamp == 0) {
      std::fill(scratch.Met.begin(), scratch.Met.end(), 0);
      scratch.Stamp = 1;
    }
    if (scratch.Met.size() < keys.Keys()) scratch.Met.resize(keys.Keys(), 0);
    for (auto line = scratch.Lines.rbegin(); line != scratch.Lines.rend(); ++line) {
      const TLineCode code = TLineCode::Unpacked(line->Code);
      if (code.Kind != TLineCode::Mark && code.Kind != TLineCode::Setting) continue;
      if (std::exchange(scratch.Met[code.Key], scratch.Stamp) == scratch.Stamp)
        line->Size |= Dropped;
    }
  }

  void KeepLines(std::string_view text, const TRunScratch& scratch) {
    constexpr size_t Step = 32;  // a short line is copied in one step of this size
    const char* const readable = Source.data() + Source.size();
    size_t room = Step;
    size_t count = 0;
    for (const TRunScratch::TFound& line : scratch.Lines)
      if (!(line.Size & Dropped)) {
        room += Indent + line.Size;
        ++count;
      }
    Bytes.reset(new char[room]);
    Lines.reserve(count);
    char* out = Bytes.get();
    for (const TRunScratch::TFound& found : scratch.Lines) {
      if (found.Size & Dropped) continue;
      const char* const line = text.data() + found.Begin;
      std::memset(out, ' ', Indent);
      out += Indent;
      const bool step = found.Size <= Step && readable - line >= ptrdiff_t{Step};
      std::memcpy(out, line, step ? Step : found.Size);
      out += found.Size;
      Lines.push_back({static_cast<uint32_t>(Indent + found.Size), found.Code});
    }
    Used = static_cast<size_t>(out - Bytes.get());
  }
};

}  // namespace

// The pieces in the routing's order; any thread takes the next one not read yet. The thread
// that hands them over reads pieces too while too many wait, so that few file texts are held.
// Dropped: the routing was given up.
struct TDoublesOfRuns::TState : TPieceThreads {
  TState(std::string_view lineEnd, size_t limit, size_t piece)
      : LineEnd(lineEnd), Limit(limit), Piece(piece) {}

  const std::string LineEnd;
  const size_t Limit;
  const size_t Piece;
  std::deque<TRunPiece> Pieces;  // references to them stay valid as more are added
  size_t NextPiece = 0;
  size_t Waiting = 0;                // bytes of the pieces not taken yet
  size_t Added = 0;                  // bytes of every piece added
  std::atomic<size_t> SizeRead{0};   // what the limit counts of the pieces read
  std::string Own;                   // the router's own lines since the last run, each with LF
  size_t OwnSize = 0;                // what the limit counts of them
  std::atomic<bool> GaveUp{false};   // a piece may define an alias, or reading one failed
  std::vector<TKeyMap> Maps;         // one a thread that reads: the caller's first
  std::vector<TRunScratch> Scratch;  // one a thread, as Maps
  bool Started = false;              // whether threads were asked for

  // The next piece to read, or none when no more will come (or none waits, when not waiting).
  TRunPiece* Take(bool wait) {
    std::unique_lock lock(Mutex);
    for (;;) {
      if (Failure || Dropped) return nullptr;
      if (NextPiece < Pieces.size()) {
        TRunPiece& piece = Pieces[NextPiece++];
        Waiting -= piece.To - piece.From;
        return &piece;
      }
      if (Complete || !wait) return nullptr;
      Wake.wait(lock);
    }
  }

  void Read(TRunPiece& piece, uint32_t coder) {
    try {
      if (!piece.Read(Maps[coder], Scratch[coder], coder)) {
        GaveUp.store(true, std::memory_order_relaxed);
        Drop();
        return;
      }
      SizeRead.fetch_add(piece.Size, std::memory_order_relaxed);
    } catch (...) {
      GaveUp.store(true, std::memory_order_relaxed);  // no memory: the router need not go on
      Fail();
    }
  }

  void Work(uint32_t coder) {
    while (TRunPiece* piece = Take(true)) Read(*piece, coder);
  }

  void Add(TRunPiece piece) {
    {
      const std::lock_guard lock(Mutex);
      Waiting += piece.To - piece.From;
      Added += piece.To - piece.From;
      Pieces.push_back(std::move(piece));
    }
    Wake.notify_one();
    StartThreads();
    // Threads of their own, or none, keep up with the router only so far.
    const size_t most = (Workers.size() + 1) * 4 * Piece;
    while (WaitingBytes() > most) {
      TRunPiece* const next = Take(false);
      if (!next) break;
      Read(*next, 0);
    }
  }

  size_t WaitingBytes() {
    const std::lock_guard lock(Mutex);
    return Waiting;
  }

  // Threads besides the caller's once the routing has several pieces: as many as there are
  // processors to share them, up to eight.
  void StartThreads() {
    if (Started || Added < 4 * Piece) return;
    Started = true;
    const size_t threads = ThreadsFor(SIZE_MAX, Piece);
    Maps.resize(threads);
    Scratch.resize(threads);
    LaunchThreads(Workers, threads - 1,
                  [this](size_t coder) { Work(static_cast<uint32_t>(coder)); });
  }

  void FlushOwnLines() {
    if (Own.empty()) return;
    auto owner = std::make_shared<const std::string>(std::move(Own));
    Own.clear();
    OwnSize = 0;  // counted once the piece is read
    const std::string_view text = *owner;
    Add(TRunPiece::Of(std::move(owner), text, 0, text.size(), 0));
  }

  std::string Effective();
  std::string JoinKept();
};

TDoublesOfRuns::TDoublesOfRuns(std::string_view lineEnd, size_t limit, size_t piece)
    : State(std::make_unique<TState>(lineEnd, limit, piece)) {
  State->Maps.resize(1);
  State->Scratch.resize(1);
}

TDoublesOfRuns::~TDoublesOfRuns() {
  State->Drop();
  State->Stop();
}

void TDoublesOfRuns::AddRun(std::shared_ptr<const std::string> owner, std::string_view text,
                            size_t from, size_t to, size_t indent) {
  if (from >= to) return;
  State->FlushOwnLines();
  // A long run is cut where a line begins: after a line break, a CR LF taken whole.
  const std::string_view run = text.substr(0, to);
  while (to - from > State->Piece) {
    size_t cut = run.find_first_of("\r\n", from + State->Piece);
    if (cut == std::string_view::npos) break;
    cut = AfterLineBreak(run, cut);
    if (cut >= to) break;
    State->Add(TRunPiece::Of(owner, text, from, cut, indent));
    from = cut;
  }
  State->Add(TRunPiece::Of(std::move(owner), text, from, to, indent));
}

// The lines of its own go as pieces of their own as well, so that a routing of nothing else
// (a file that executes thousands of missing files) is bounded as any other.
void TDoublesOfRuns::AddLine(std::string_view line, size_t indent) {
  State->Own.append(indent, ' ').append(line).append(1, '\n');
  State->OwnSize += 2 + indent + line.size();
  if (State->Own.size() >= State->Piece) State->FlushOwnLines();
}

bool TDoublesOfRuns::GivesUp() const {
  return State->GaveUp.load(std::memory_order_relaxed) ||
         State->SizeRead.load(std::memory_order_relaxed) + State->OwnSize > State->Limit + 2;
}

std::optional<std::string> TDoublesOfRuns::Finish() {
  State->FlushOwnLines();
  {
    const std::lock_guard lock(State->Mutex);
    State->Complete = true;
  }
  State->Wake.notify_all();
  State->Work(0);  // this thread reads what is left too
  State->Stop();
  if (State->Failure) std::rethrow_exception(State->Failure);
  // The routing's first line has no line end before it.
  size_t size = 0;
  bool any = false;
  for (const TRunPiece& piece : State->Pieces) {
    size += piece.Size;
    any |= piece.Size != 0;
  }
  if (any) size -= 2;
  if (size > State->Limit || State->GaveUp) return std::nullopt;
  return State->Effective();
}

// One walk from the last line up over the codes, each map's keys numbered anew in the walk's,
// decides the lines that stay; they are joined in their order.
std::string TDoublesOfRuns::TState::Effective() {
  TDoublesWalk walk(std::string_view{}, false);
  std::vector<std::vector<uint32_t>> walkKeys(Maps.size());
  for (size_t map = 0; map < Maps.size(); ++map) {
    walkKeys[map].assign(Maps[map].Keys(), 0);
    Maps[map].ForEachKey([&](TKeySpace space, std::string_view bytes, uint32_t id) {
      walkKeys[map][id] = walk.IdOf(space, bytes);
    });
  }
  bool any = false;
  for (auto piece = Pieces.rbegin(); piece != Pieces.rend(); ++piece) {
    const std::vector<uint32_t>& keys = walkKeys[piece->Coder];
    size_t end = piece->Used;
    for (auto line = piece->Lines.rbegin(); line != piece->Lines.rend(); ++line) {
      end -= line->Size;
      const TLineCode code = TLineCode::Unpacked(line->Code).Renumbered(keys);
      if (!walk.KeepsCoded(code, piece->Text().substr(end, line->Size), 0, !any)) continue;
      any = true;
      piece->KeptBytes += line->Size;
      ++piece->KeptLines;
      line->Size |= TCodedPiece::KeptBit;
    }
  }
  return JoinKept();
}

// The lines that stay, joined: each piece's go to their place on a thread of their own when
// the text is large.
std::string TDoublesOfRuns::TState::JoinKept() {
  size_t size = 0;
  std::vector<size_t> at;  // where each piece's lines go, the line end before them included
  at.reserve(Pieces.size());
  for (const TRunPiece& piece : Pieces) {
    at.push_back(size);
    if (piece.KeptLines != 0) size += piece.KeptBytes + piece.KeptLines * LineEnd.size();
  }
  if (size == 0) return {};
  std::string text(size - LineEnd.size(), '\0');
  // Every place but the first is where a line end goes, one before the text's start.
  char* const out = text.data() - LineEnd.size();
  const auto copy = [&](size_t piece) {
    if (Pieces[piece].KeptLines != 0)
      Pieces[piece].CopyKept(at[piece] == 0 ? out + LineEnd.size() : out + at[piece], LineEnd,
                             at[piece] == 0);
  };
  const size_t threads = ThreadsFor(text.size(), Piece);
  if (threads < 2) {
    for (size_t piece = 0; piece < Pieces.size(); ++piece) copy(piece);
    return text;
  }
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t piece; (piece = next.fetch_add(1)) < Pieces.size();) copy(piece);
  };
  std::vector<std::thread> helpers;
  LaunchThreads(helpers, threads - 1, [&work](size_t) { work(); });
  work();
  for (std::thread& helper : helpers) helper.join();
  return text;
}

TLineReader::TLineReader(std::string_view text, TRules rules, size_t start)
    : Text(text), Rules(rules), Breaks(text), Start(start) {}

size_t TLineReader::Find(char c, size_t from) const {
  if (from >= Text.size()) return Text.size();
  const void* found = std::memchr(Text.data() + from, c, Text.size() - from);
  return found ? static_cast<size_t>(static_cast<const char*>(found) - Text.data()) : Text.size();
}

// One scan per line for its end; under LineAtRules a CR is followed on to its LF.
bool TLineReader::Next(std::string_view& line) {
  if (Done) return false;
  const size_t size = Text.size();
  const size_t end = Breaks.Next(Start);
  if (Rules == TRules::LineAtRules) {
    size_t lf = end;
    if (end < size && Text[end] == '\r')
      lf = end + 1 < size && Text[end + 1] == '\n' ? end + 1 : Find('\n', end + 1);
    size_t stop = end;
    if (Start == 0) {
      stop = lf;
      if (stop > 0 && stop < size && Text[stop - 1] == '\r') --stop;
    }
    line = Text.substr(Start, stop - Start);
    Done = lf == size;
    Start = lf + 1;
    return true;
  }
  line = Text.substr(Start, end - Start);
  Done = end == size;
  if (!Done) Start = AfterLineBreak(Text, end);
  return true;
}
