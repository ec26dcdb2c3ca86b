// The walk of DeleteDoubles from the last line up, the one place that decides which lines stay,
// and the alias runs it follows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/effective/UKeyMap.h"
#include "core/effective/ULineCode.h"
#include "core/route/URouteCfg.h"
#include "core/text/UServerFacts.h"
#include "core/text/UServerLine.h"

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

// Finds the alias runs of lines handed over in order. An alias is run by a command whose first
// word names it after its definition and before its removal, and that is no command of the
// server's.
class TAliasRunFinder {
 public:
  // Line `index`, after every line before it.
  void Line(std::string_view line, size_t index);
  std::vector<TAliasRun> Runs;

 private:
  TNames Names;
  TKeyMap Defined;
  TServerLine Reading;
};

// The alias runs of a text in order, its lines as LineAt gives them.
std::vector<TAliasRun> AliasRuns(std::string_view text);

// The walk of DeleteDoubles from the last line to the first: what it has seen later decides
// whether a command of an earlier line still has effect.
class TDoublesWalk {
 public:
  // Without followAliases no command counts as an alias run: exact for a text that defines no
  // alias, which MetAliasDefinition tells after the walk.
  TDoublesWalk(std::string_view text, bool followAliases) : TextEnd(text.data() + text.size()) {
    if (followAliases) Runs = AliasRuns(text);
  }

  // A walk over lines that lie apart, which follows the alias runs given (found over lines
  // numbered as the walk numbers them).
  explicit TDoublesWalk(std::vector<TAliasRun> runs) : TextEnd(nullptr), Runs(std::move(runs)) {}

  bool MetAliasDefinition() const { return MetDefinition; }

  // Whether line `index` stays, given every line after it; what it sets is noted.
  // A mark (a header, an error line) is the router's, never a command, and is decided as one
  // wherever alias runs are followed, so that the lines above the last alias run see the marks
  // below it.
  bool Keeps(std::string_view line, size_t index, bool nothingKept) {
    return Keeps(line, index, nothingKept, TextEnd);
  }
  // The same for a line whose bytes may be read up to readable.
  bool Keeps(std::string_view line, size_t index, bool nothingKept, const char* readable) {
    if (!Runs.empty() && MarkStart(line) == std::string_view::npos)
      return InBlock(line, KeepsRead(line, index, nothingKept));
    return KeepsCoded(CodeOf(line, Keys, readable), line, index, nothingKept);
  }

  // The same for a line coded with the walk's own map, whose level of indentation (its leading
  // spaces halved) the caller may know.
  static constexpr size_t LevelUnknown = SIZE_MAX;
  bool KeepsCoded(TLineCode code, std::string_view line, size_t index, bool nothingKept,
                  size_t level = LevelUnknown) {
    if (code.Kind == TLineCode::Mark && !IsRoutingErrorLine(line))
      return KeepsHeader(line, FirstTime(code.Key));
    const bool stays = Decides(code, line, index, nothingKept);
    if (stays) KeptAt(level == LevelUnknown ? LevelOf(line) : level);
    return stays;
  }

  // The walk's own number of a key that another map numbered.
  uint32_t IdOf(TKeySpace space, std::string_view bytes) { return Keys.IdOf(space, bytes); }

 private:
  static constexpr uint8_t Overridden = 1;
  static constexpr uint8_t RunPending = 2;  // an alias run later needs the definition before it

  bool Decides(TLineCode code, std::string_view line, size_t index, bool nothingKept) {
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
        return SettingStays(code.Key);
      case TLineCode::Settings: {
        // As the full reading does: every setting of the line is noted.
        const bool later = code.Later != TLineCode::None && SettingStays(code.Later);
        const bool first = SettingStays(code.Key);
        return code.Stays || later || first;
      }
      case TLineCode::AliasDefine:
        MetDefinition = true;
        return FirstTime(code.Key);
    }
    return true;
  }

  // A routing's block is a header and the lines after it at its indentation or deeper, up to
  // the next header at its indentation or less. A header stays while a line of its block stays,
  // so that no line that stays seems to come from the file above ("exec a.cfg" twice keeps both
  // headers of a.cfg when both blocks keep a line); else, as any mark, in its last place only.
  static size_t LevelOf(std::string_view line) {
    size_t spaces = 0;
    while (spaces < line.size() && line[spaces] == ' ') ++spaces;
    return spaces / 2;
  }

  // Notes a line that stays in the block of its level; answers whether it stays.
  bool InBlock(std::string_view line, bool stays) {
    if (stays) KeptAt(LevelOf(line));
    return stays;
  }

  void KeptAt(size_t level) {
    if (level >= Kept.size()) Kept.resize(level + 1, false);
    Kept[level] = true;
    Deepest = std::max(Deepest, level + 1);
  }

  bool KeepsHeader(std::string_view line, bool lastPlace) {
    const size_t level = LevelOf(line);
    bool blockKept = false;
    for (size_t deeper = level; deeper < Deepest; ++deeper) {
      blockKept = blockKept || Kept[deeper];
      Kept[deeper] = false;
    }
    Deepest = std::min(Deepest, level);
    if (!lastPlace && !blockKept) return false;
    // The header is a line of the block of the file that included it.
    if (level > 0) KeptAt(level - 1);
    return true;
  }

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

  bool SettingStays(uint32_t key) { return FirstTime(key) && FlagsWordNotLater(key); }
  bool SettingHasEffect(std::string_view name) {
    return SettingStays(Keys.IdOf(TKeySpace::Setting, name));
  }

  // A flag variable is a bit of its flags word: a later "dmflags N" overrides it. Until a
  // flags word is seen, no flag variable needs looking up.
  bool FlagsWordNotLater(uint32_t key) {
    const TKeyMap::TEntry entry = Keys[key];
    if (entry.FlagsWord != 0) FlagsWordSeen = true;
    if (!FlagsWordSeen || entry.FlagOf == 0) return true;
    return Keys.Get({TKeySpace::Setting, FlagsWordName(entry.FlagOf)}) != Overridden;
  }

  // Whether a value of a guarded variable replaces the one before, as a plain setting does. A
  // value set once, refused or write protected leaves the line before in place: it is kept
  // itself, since the server still reads it (and says so), and overrides nothing.
  static bool Replaces(std::string_view name, const std::string& value) {
    return InAcceptedRange(name, value);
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
      case TCommandKind::Assign: {
        const std::string_view name = Names.Of(Reading, *reading.Name);
        if (IsGuardedVariable(name) && !Replaces(name, Reading.Value(*reading.Value))) return true;
        return SettingHasEffect(name);
      }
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
  // By level of indentation: whether a line that stays was met since the last header at that
  // level or less; levels from Deepest on hold none.
  std::vector<bool> Kept;
  size_t Deepest = 0;
};
