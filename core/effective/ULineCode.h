// What a line does for DeleteDoubles, found without the walk's state: its code and key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/effective/UKeyMap.h"
#include "core/text/UServerLine.h"

// Where a routing mark begins: the "[" of a header or an error line ("[name]", "[ERROR: ...]"),
// after the indentation; npos for any other line. Such lines are the route builder's, not
// commands, and are compared by their whole text.
inline size_t MarkStart(std::string_view line) {
  size_t p = 0;
  while (p < line.size() && line[p] == ' ') ++p;
  if (p == line.size() || line[p] != '[' || line.back() != ']') return std::string_view::npos;
  return p;
}

// What a command does by its first word, other than "set" and "alias": "exec" and the
// server's other commands count whatever they do; any other name is a setting's or an alias's.
// A guarded setting (set once, or refusing some values) may leave the value before in place:
// its lines are read in full by the walk, which knows the rule.
enum class TFirstWord : uint8_t { Unknown, Command, Name, Guarded };
TFirstWord FirstWordOf(std::string_view name);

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
inline TLineCode CodeOf(std::string_view line, TKeyMap& keys, const char* readable) {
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
  // The setting's own entry tells, once asked, whether its name is a command or guarded.
  const auto setting = [&keys](std::string_view name) {
    const uint32_t id = keys.IdOf(TKeySpace::Setting, name);
    TKeyMap::TEntry& entry = keys[id];
    if (entry.FirstWord == 0) entry.FirstWord = static_cast<uint8_t>(FirstWordOf(name));
    return std::pair{id, static_cast<TFirstWord>(entry.FirstWord)};
  };
  if (first.size() == 3 && SameName(first, "set")) {
    if (simple.Count != 3) return {};
    const auto [id, word] = setting(simple.Words[1]);
    if (word == TFirstWord::Guarded) return {TLineCode::Read};
    return {TLineCode::Setting, id};
  }
  if (first.size() == 5 && SameName(first, "alias")) {
    if (simple.Count == 2) return {};  // a removal counts
    return {TLineCode::AliasDefine, keys.IdOf(TKeySpace::Alias, simple.Words[1])};
  }
  const auto [id, word] = setting(first);
  if (word == TFirstWord::Command) return {};
  if (word == TFirstWord::Guarded) return {TLineCode::Read};
  return {TLineCode::Setting, id};
}
