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
// A guarded setting may leave the value before in place: one set once or write protected
// always does (its lines count, as a command's, and override nothing), one that takes a range
// of values does for a value outside it.
enum class TFirstWord : uint8_t { Unknown, Command, Name, Fixed, Ranged };
TFirstWord FirstWordOf(std::string_view name);

// Whether a value of a setting that takes a range replaces the one before.
bool InAcceptedRange(std::string_view name, std::string_view value);

// What a line of DeleteDoubles's walk does, found without the walk's state: it stays
// whatever comes later (Keep), it is blank, it needs the server's full reading (Read), it
// stays unless a later line sets the same key (a mark, a setting, an alias definition), or,
// a line of several commands (Settings), it stays unless every setting of it is set later
// and none of its other commands counts whatever comes later.
struct TLineCode {
  enum TKind : uint8_t { Keep, Blank, Read, Mark, Setting, AliasDefine, Settings };
  static constexpr uint32_t KindShift = 29;  // keys are numbered below 2^29
  // A line of Settings packs its keys in 14 bits each, with Stays above them.
  static constexpr uint32_t PairShift = 14;
  static constexpr uint32_t PairKeys = (uint32_t{1} << PairShift) - 1;  // the keys it packs
  static constexpr uint32_t None = UINT32_MAX;

  TKind Kind = Keep;
  uint32_t Key = 0;  // the key's number in the map that coded the line
  // For Settings, the key of a later setting of the same line (None when none), and whether
  // another of its commands counts whatever comes later.
  uint32_t Later = None;
  bool Stays = false;

  // The code in 32 bits, the kind above the key, and back. A line of Settings packs only keys
  // numbered below PairKeys.
  uint32_t Packed() const {
    uint32_t low = Key;
    if (Kind == Settings)
      low |= ((Later == None ? 0 : Later + 1) << PairShift) |
             (static_cast<uint32_t>(Stays) << (2 * PairShift));
    return (static_cast<uint32_t>(Kind) << KindShift) | low;
  }
  static TLineCode Unpacked(uint32_t packed) {
    const auto kind = static_cast<TKind>(packed >> KindShift);
    if (kind != Settings) return {kind, packed & ((uint32_t{1} << KindShift) - 1)};
    const uint32_t later = (packed >> PairShift) & PairKeys;
    return {kind, packed & PairKeys, later == 0 ? None : later - 1,
            ((packed >> (2 * PairShift)) & 1) != 0};
  }
  // The same code with its keys as another map numbers them: keys[number here].
  TLineCode Renumbered(const std::vector<uint32_t>& keys) const {
    const bool keyed = Kind == Mark || Kind == Setting || Kind == AliasDefine || Kind == Settings;
    return {Kind, keyed ? keys[Key] : 0, Later == None ? None : keys[Later], Stays};
  }
};

// Whether a word is the name, of lower-case letters, in any letter case: with bit 5 set, a
// byte is a lower-case letter only when it was that letter in either case.
template <size_t N>
bool IsNamed(std::string_view word, const char (&name)[N]) {
  if (word.size() != N - 1) return false;
  for (size_t k = 0; k + 1 < N; ++k)
    if ((word[k] | 0x20) != name[k]) return false;
  return true;
}

// The code of one command of a simple line; Read when the walk must read the line in full.
inline TLineCode CommandCodeOf(const TSimpleCommand& command, TKeyMap& keys) {
  if (command.Count == 1) return {};  // a query, a command or a refused "set": it counts
  const std::string_view first = command.Word(0);
  // The setting's own entry tells, once asked, whether its name is a command or guarded.
  const auto setting = [&keys](std::string_view name) {
    const uint32_t id = keys.IdOf(TKeySpace::Setting, name);
    TKeyMap::TEntry& entry = keys[id];
    if (entry.FirstWord == 0) entry.FirstWord = static_cast<uint8_t>(FirstWordOf(name));
    return std::pair{id, static_cast<TFirstWord>(entry.FirstWord)};
  };
  // A guarded setting counts unless its value replaces the one before.
  const auto guarded = [](uint32_t id, TFirstWord word, std::string_view name,
                          std::string_view value) -> TLineCode {
    if (word == TFirstWord::Fixed || !InAcceptedRange(name, value)) return {};
    return {TLineCode::Setting, id};
  };
  if (IsNamed(first, "set")) {
    if (command.Count != 3) return {};
    const auto [id, word] = setting(command.Word(1));
    if (word == TFirstWord::Fixed || word == TFirstWord::Ranged)
      return guarded(id, word, command.Word(1), command.Word(2));
    return {TLineCode::Setting, id};
  }
  if (IsNamed(first, "alias")) {
    if (command.Count == 2) return {};  // a removal counts
    return {TLineCode::AliasDefine, keys.IdOf(TKeySpace::Alias, command.Word(1))};
  }
  const auto [id, word] = setting(first);
  if (word == TFirstWord::Command) return {};
  if (word == TFirstWord::Fixed || word == TFirstWord::Ranged)
    return guarded(id, word, first, command.Word(1));
  return {TLineCode::Setting, id};
}

// The code of a simple line of several commands: the keys of at most two settings, in their
// order, and whether any other command counts; any other line is read in full.
inline TLineCode SeveralCodeOf(const TSimpleLine& simple, TKeyMap& keys) {
  TLineCode line{TLineCode::Settings};
  size_t settings = 0;
  for (size_t c = 0; c < simple.Count; ++c) {
    const TLineCode command = CommandCodeOf(simple.Commands[c], keys);
    if (command.Kind == TLineCode::Keep) {
      line.Stays = true;
      continue;
    }
    if (command.Kind != TLineCode::Setting || settings == 2 || command.Key >= TLineCode::PairKeys)
      return {TLineCode::Read};
    (settings++ == 0 ? line.Key : line.Later) = command.Key;
  }
  if (settings == 0) return {};
  return line;
}

// The code of a line whose bytes may be read up to readable, its keys numbered in keys. Lines
// with alias runs to follow are read in full, so a walk that follows them asks for none.
inline TLineCode CodeOf(std::string_view line, TKeyMap& keys, const char* readable) {
  if (const size_t mark = MarkStart(line); mark != std::string_view::npos)
    return {TLineCode::Mark, keys.IdOf(TKeySpace::Mark, line.substr(mark))};
  size_t p = 0;
  while (p < line.size() && IsServerSpace(line[p])) ++p;
  // A line without escapes is read here; the others are read in full.
  TSimpleLine simple;
  if (!ReadSimpleLine(line, p, simple, readable)) return {TLineCode::Read};
  if (simple.Count == 0) return {p < line.size() ? TLineCode::Keep : TLineCode::Blank};
  if (simple.Count == 1) return CommandCodeOf(simple.Commands[0], keys);
  return SeveralCodeOf(simple, keys);
}
