// The key map of the effective configuration: a small number and value for each name that
// DeleteDoubles compares, in a table built for a lookup a line.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/UServerFacts.h"

// What DeleteDoubles compares: lines of white space (all under the empty name), routing marks
// by their exact text, and settings and aliases by their names without letter case.
enum class TKeySpace : uint8_t { Blank, Mark, Setting, Alias };

struct TKey {
  TKeySpace Space;
  std::string_view Name;
};

inline bool FoldsCase(TKeySpace space) {
  return space == TKeySpace::Setting || space == TKeySpace::Alias;
}

// Folds the letters A to Z among eight bytes to a to z: a byte below 128 is flagged when
// adding 63 sets its top bit (it is at least "A") and adding 37 does not (it is at most "Z").
inline uint64_t FoldAZ(uint64_t x) {
  constexpr uint64_t Ones = 0x0101010101010101ull;
  constexpr uint64_t Highs = Ones * 0x80;
  const uint64_t low = x & ~Highs;
  const uint64_t atLeastA = low + Ones * (0x80 - 'A');
  const uint64_t aboveZ = low + Ones * (0x80 - 'Z' - 1);
  return x | ((atLeastA & ~aboveZ & ~x & Highs) >> 2);
}

// Up to eight bytes as one word, in their order in memory, zero past them. On a little-endian
// machine a short key's tail costs no call: four to seven bytes are two overlapping loads.
inline uint64_t LoadUpTo8(const char* bytes, size_t n) {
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
