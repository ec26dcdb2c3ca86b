// The editor's own state between runs ("state.ini" beside vsl.ini): window placement, the ticks
// of the last start, the console's options. vsl.ini keeps the settings and its format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A small store of values by key, kept in the order the file lists them. A key is a word
// without spaces, quotes or control characters ("window.width"), compared in any letter case
// of A to Z; a key may hold one value (Set) or a list (SetList). Entries of keys nobody asks
// for are kept as they were, so that each part of the program saves only what it changed.
class TState {
 public:
  // The value of key (the first when it holds a list); nothing when it is missing.
  std::optional<std::string> Find(std::string_view key) const;
  std::string Get(std::string_view key, std::string_view fallback = {}) const;
  // A whole decimal number within [min, max]; fallback when missing or anything else.
  int64_t GetInt(std::string_view key, int64_t fallback, int64_t min = INT64_MIN,
                 int64_t max = INT64_MAX) const;
  // "1" or "0" (also "true" / "false"); fallback when missing or anything else.
  bool GetBool(std::string_view key, bool fallback) const;
  // Every value of key, in the order they were set; empty when it is missing.
  std::vector<std::string> GetList(std::string_view key) const;

  // Replace whatever key held. False, changing nothing, when the key is no key or a value holds
  // a control character other than a tab (the file has one entry a line).
  bool Set(std::string_view key, std::string_view value);
  bool SetInt(std::string_view key, int64_t value);
  bool SetBool(std::string_view key, bool value);
  bool SetList(std::string_view key, const std::vector<std::string>& values);
  void Remove(std::string_view key);

  // Every key of changes replaces what this state held for it; other keys stay.
  void Merge(const TState& changes);

  bool Empty() const { return Entries.empty(); }
  bool operator==(const TState&) const = default;

  // Key and value of each entry in file order, for writing the file.
  const std::vector<std::pair<std::string, std::string>>& AllEntries() const { return Entries; }

 private:
  friend TState ParseState(std::string_view bytes);
  std::vector<std::pair<std::string, std::string>> Entries;
};

// The entries of a state file: one a line, key, space, value in double quotes (the value ends
// at the line's last quote, so it may hold quotes itself). Lines with no key, "//" comments and
// lines holding a control character are left out: a damaged file loses those lines only.
TState ParseState(std::string_view bytes);
// The file's text: `key "value"` and CR LF for each entry.
std::string FormatState(const TState& state);

// The state file in the folder of the settings file iniFile.
std::string StateFilePath(std::string_view iniFile);
// The state in the file; empty when it is missing, unreadable or far too large.
TState LoadState(std::string_view stateFile);
// Writes the file whole through the one whole-file writer, making its folder when missing;
// false when that failed, the old file then kept as it was.
bool SaveState(std::string_view stateFile, const TState& state);
// Reads the file again, merges changes into it and writes it: what another part of the program
// (or another copy of it) stored meanwhile under other keys stays. False when the write failed.
bool UpdateState(std::string_view stateFile, const TState& changes);
