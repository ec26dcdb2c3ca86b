// Running a launch as the server does, to tell what it ends up with: the "+" arguments, then
// every line of the configuration in order, exec followed into files, aliases defined and run,
// flag variables folded into their flags words, the variables the server keeps, clamps or
// refuses, and the server's complaints with the line that caused them.
#include "core/route/UValues.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_set>

#include "core/route/URouteCfg.h"
#include "core/text/UCustomString.h"
#include "core/text/ULineReader.h"
#include "core/text/UServerFacts.h"
#include "core/text/UServerLine.h"
#include "core/text/UTxtFile.h"

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";
constexpr std::string_view LinuxReading = " (as the Linux server reads it)";

// A variable the server holds within bounds, as a whole number or a fraction.
struct TClamp {
  std::string_view Name;
  bool Fraction;
  double Low;
  double High;
};
constexpr double NoBound = 1e300;
constexpr std::array<TClamp, 9> Clamps = {{
    {"skill", false, 0, 4},
    {"timelimit", true, 0, NoBound},
    {"teamdamage", true, 0, 1},
    {"sv_gravity", true, 0, 1600},
    {"sv_aircontrol", true, 0, 1},
    {"sv_ammomultiplier", false, 0, 500},
    {"sv_info_caching", false, 1, 15},
    {"log_publish_maxage", false, 1, 30},
    {"maxclients", false, 2, 100},
}};

constexpr uint32_t InstagibBit = 268435456;  // sv_instagib, in dmflags

// A fraction as C's strtod reads it, in the C locale whatever the program's: white space, a
// sign, digits with a point; 0 when there is none.
double ServerFraction(std::string_view text) {
  size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r'))) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  // Most values are whole numbers: up to 15 digits that no point or exponent follows are the
  // number they write, exactly.
  size_t digits = p;
  uint64_t whole = 0;
  while (digits < text.size() && digits - p < 16 && text[digits] >= '0' && text[digits] <= '9')
    whole = whole * 10 + static_cast<uint64_t>(text[digits++] - '0');
  if (digits > p && digits - p < 16 &&
      (digits == text.size() ||
       (text[digits] != '.' && text[digits] != 'e' && text[digits] != 'E'))) {
    const auto number = static_cast<double>(whole);
    return negative ? -number : number;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data() + p, text.data() + text.size(), value,
                                         std::chars_format::general);
  if (ec != std::errc() || end == text.data() + p) value = 0;
  if (!std::isfinite(value)) value = 0;
  return negative ? -value : value;
}

std::string NumberText(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15)
    return std::to_string(static_cast<long long>(value));
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Whether a value begins with a number the server can read (after white space and a sign).
bool StartsWithNumber(std::string_view text) {
  size_t p = 0;
  while (p < text.size() && IsServerSpace(text[p])) ++p;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
  return p < text.size() && text[p] >= '0' && text[p] <= '9';
}

// A word of a "+" argument as a configuration line would write it, so that the line reader
// takes it back as that one word: ";" and "//" do not split a command-line word.
std::string LineWord(std::string_view word) {
  if (!word.empty() && word.find_first_of(" \t;\"/\\") == std::string_view::npos)
    return std::string(word);
  std::string quoted = "\"";
  for (const char c : word) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

// The start of a text for a message: at most 40 bytes, in quotes.
std::string Excerpt(std::string_view text) {
  const bool cut = text.size() > 40;
  return "\"" + std::string(text.substr(0, 40)) + (cut ? "...\"" : "\"");
}

class TExecutor {
 public:
  explicit TExecutor(const TExecution& execution) : Run(execution) {
    if (Run.LoadedMaps)
      for (const std::string& map : *Run.LoadedMaps) LoadedNames.insert(LowerAZ(map));
  }

  void RunPlusCommands() {
    const std::string file(CommandLineName);
    for (const TPlusCommand& plus : Run.PlusCommands) {
      if (Stopped()) return;
      std::string text;
      for (const std::string& word : plus.Words)
        text.append(text.empty() ? "" : " ") += LineWord(word);
      TServerLine line;
      line.Read(text);
      const TPlace place{file, plus.Position, 1, true};
      for (const TServerCommand& command : line.Commands()) RunCommand(line, command, place, 0);
    }
  }

  // The lines of a file as the server reads them: only LF ends a line, a CR before it is
  // dropped, a line runs as pieces of ServerPieceSize bytes, a byte-order mark at a piece's
  // start is skipped, and a NUL ends the piece.
  void RunText(std::string_view text, const std::string& file, int depth) {
    if (!text.empty() && text[0] == '\0') {
      Find(TFindingKind::Warning, {file, 1, depth, false}, "",
           std::string("the file begins with a NUL byte: the server reads nothing of it") +
               std::string(LinuxReading));
      return;
    }
    int number = 0;
    TServerLine reading;  // one reader a file: its memory serves every line
    // One search of the whole file spares searching each line for a NUL.
    const TFileBytes bytes{text.data() + text.size(), text.find('\0') != std::string_view::npos};
    for (size_t pos = 0; pos < text.size();) {
      if (Stopped()) return;
      ++number;
      const size_t lf = text.find('\n', pos);
      const size_t end = lf == std::string_view::npos ? text.size() : lf;
      std::string_view line = text.substr(pos, end - pos);
      pos = lf == std::string_view::npos ? text.size() : lf + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      RunFileLine(line, {file, number, depth, false}, reading, bytes);
    }
  }

  void Finish() {
    // The rotation becomes a vector of its size.
    State.Maps.reserve(RotationCount);
    for (size_t at = 0; at < Rotation.size();) {
      size_t size = 0;
      for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(Rotation[at++]);
        size |= static_cast<size_t>(byte & 0x7f) << shift;
        if (byte < 0x80) break;
      }
      State.Maps.emplace_back(Rotation, at, size);
      at += size;
    }
    std::string().swap(Rotation);
    // maxlives survives only in a game of lives.
    if (const auto lives = State.Variables.find("maxlives"); lives != State.Variables.end()) {
      const auto gametype = State.Variables.find("gametype");
      const bool lastManStanding =
          gametype != State.Variables.end() && ServerSignedNumber(gametype->second) == 4;
      if (!lastManStanding && lives->second != "1") {
        if (!Quiet()) {
          const TSetPlace& at = State.SetAt["maxlives"];
          State.Diagnostics.push_back({at.File, at.Line, "", TFindingKind::Warning,
                                       "maxlives " + lives->second +
                                           " holds only with gametype 4: the server ends with 1"});
        }
        lives->second = "1";
      }
    }
    // While the server advertises itself, it puts the flood limits back at start.
    const auto advertise = State.Variables.find("master_advertise");
    const int32_t advertising =
        advertise == State.Variables.end() ? 1 : ServerSignedNumber(advertise->second);
    if (advertising == 1 || advertising == -1) {
      for (const auto& [name, standard] :
           {std::pair<std::string, std::string>{"spam_limit", "4"}, {"spam_window", "10"}}) {
        const auto set = State.Variables.find(name);
        if (set == State.Variables.end() || set->second == standard) continue;
        if (!Quiet()) {
          const TSetPlace& at = State.SetAt[name];
          State.Diagnostics.push_back({at.File, at.Line, "", TFindingKind::Warning,
                                       name + " " + set->second + " is put back to " + standard +
                                           " at start while master_advertise is " +
                                           std::to_string(advertising) + " (0 or 2 keeps it)"});
        }
        set->second = standard;
      }
    }
  }

  // Passes on the complaints held back (Quiet).
  void FlushComplaints() {
    if (Complaints.empty()) return;
    Run.Complaints(Complaints);
    Complaints.clear();
  }

  TServerState State;

 private:
  static constexpr size_t ComplaintsPiece = size_t{64} << 10;

  // Where a command stands: the file and line that ran it, how deep its file is, and whether
  // it is a "+" argument of the command line.
  struct TPlace {
    const std::string& File;
    int Line;
    int Depth;
    bool CommandLine;
  };

  bool Stopped() const {
    return State.Crashes || (Run.Cancel && Run.Cancel->load(std::memory_order_relaxed));
  }

  // Whether only the complaints the server prints are kept, as text: no finding of the check's
  // own, nor where anything was set.
  bool Quiet() const { return static_cast<bool>(Run.Complaints); }

  // What the server prints: passed on as text when Quiet, as DiagnosticLine writes it.
  void Complain(const TPlace& place, std::string message, std::string detail = {}) {
    if (Quiet()) {
      Complaints.append(place.File).append(":").append(std::to_string(place.Line));
      Complaints.append(": ").append(message) += '\n';
      if (Complaints.size() >= ComplaintsPiece) FlushComplaints();
      return;
    }
    State.Diagnostics.push_back(
        {place.File, place.Line, std::move(message), TFindingKind::Warning, std::move(detail)});
  }
  // What the check finds that the server does not print: nothing of it is kept when Quiet.
  void Find(TFindingKind kind, const TPlace& place, std::string message, std::string detail) {
    if (Quiet()) return;
    State.Diagnostics.push_back(
        {place.File, place.Line, std::move(message), kind, std::move(detail)});
  }

  // What RunFileLine knows of the bytes of the line's file.
  struct TFileBytes {
    const char* End;  // which a line's simple reading may read up to
    bool HoldsNul;
  };

  void RunFileLine(std::string_view line, const TPlace& place, TServerLine& reading,
                   const TFileBytes& bytes) {
    if (line.size() > ServerPieceSize)
      Find(TFindingKind::Warning, place, "",
           "the line is " + std::to_string(line.size()) +
               " bytes long: the server runs its first " + std::to_string(ServerPieceSize) +
               " bytes and then the rest as lines of their own, " + "beginning " +
               Excerpt(line.substr(ServerPieceSize)) + std::string(LinuxReading));
    // A lone CR is read as white space: it makes only a finding.
    if (!Quiet() && line.find('\r') != std::string_view::npos)
      Find(TFindingKind::Warning, place, "",
           "a lone CR does not end a line: the server reads what follows it as part of this "
           "line" +
               std::string(LinuxReading));
    for (size_t from = 0; from == 0 || from < line.size(); from += ServerPieceSize) {
      std::string_view piece = line.substr(from, ServerPieceSize);
      while (piece.substr(0, Bom.size()) == Bom) piece.remove_prefix(Bom.size());
      if (const size_t nul = bytes.HoldsNul ? piece.find('\0') : std::string_view::npos;
          nul != std::string_view::npos) {
        if (nul == 0 && from == 0) {
          State.Crashes = true;
          Find(TFindingKind::Error, place, "",
               "the line begins with a NUL byte: the server crashes reading it" +
                   std::string(LinuxReading));
          return;
        }
        Find(TFindingKind::Warning, place, "",
             "a NUL byte ends the line: the server does not run " + Excerpt(piece.substr(nul + 1)) +
                 std::string(LinuxReading));
        piece = piece.substr(0, nul);
      }
      RunPiece(piece, place, reading, bytes.End);
      if (Stopped()) return;
    }
  }

  void RunPiece(std::string_view piece, const TPlace& place, TServerLine& line,
                const char* readable) {
    // Without findings, most lines run from their simple reading: what such a line does depends
    // only on its words (a quote left open, which it does not tell, is only a finding).
    if (Quiet()) {
      TSimpleLine simple;
      if (ReadSimpleLine(piece, 0, simple, readable) && RunSimpleLine(simple, place)) return;
    }
    line.Read(piece);
    for (const TServerCommand& command : line.Commands()) {
      for (const TServerWord& word : line.Words(command))
        if (word.Quoted && word.End == word.ValueEnd) {
          Find(TFindingKind::Warning, place, "",
               "a quote is not closed: its word runs to the end of the line");
          break;
        }
      RunCommand(line, command, place, 0);
    }
  }

  // RunCommand of a file's line of one command without escapes, for the commands that take no
  // more than its first three words (a setting, set, a query); false, having done nothing,
  // for any other.
  bool RunSimpleLine(const TSimpleLine& line, const TPlace& place) {
    if (line.Count == 0) return true;
    if (line.Count > 1) return false;
    const TSimpleCommand& simple = line.Commands[0];
    const std::string& name = Key(simple.Word(0));
    TName& named = Info(name);
    if (named.FirstWord == TCommandWord::Set) {
      if (simple.Count != 3) {
        Complain(place, "usage: set <variable> <value>");
        return true;
      }
      Assign(Key(simple.Word(1)), std::string(simple.Word(2)), place);
      return true;
    }
    if (named.FirstWord != TCommandWord::Other) return false;
    if (!State.Aliases.empty())
      if (const auto alias = State.Aliases.find(name); alias != State.Aliases.end()) {
        RunAlias(alias->second, place, 1);
        return true;
      }
    if (!named.Known && !named.Value && !State.Variables.count(name)) {
      Complain(place, "Unknown command \"" + std::string(simple.Word(0)) + "\"");
      return true;
    }
    if (simple.Count > 1) Assign(name, std::string(simple.Word(1)), place);
    return true;
  }

  // aliasDepth: 0 for a command of a file, n inside the n-th nested alias run.
  void RunCommand(const TServerLine& line, const TServerCommand& command, const TPlace& place,
                  int aliasDepth) {
    const auto words = line.Words(command);
    const std::string& name = Key(line, words[0]);
    const TCommandReading reading = ReadCommand(line, command, Info(name).FirstWord);
    switch (reading.Kind) {
      case TCommandKind::Exec:
        if (words.size() < 2)
          Find(TFindingKind::Warning, place, "", "exec without a file does nothing");
        if (aliasDepth == 0)
          for (size_t i = 1; i < words.size(); ++i) Exec(line.Value(words[i]), place);
        return;
      case TCommandKind::Set:
        Assign(Key(line, *reading.Name), line.Value(*reading.Value), place);
        return;
      case TCommandKind::RefusedSet:
        Complain(place, "usage: set <variable> <value>");
        return;
      case TCommandKind::AliasDefine:
        State.Aliases[LowerAZ(line.Value(*reading.Name))] = line.Value(*reading.Value);
        return;
      case TCommandKind::AliasRemove:
        State.Aliases.erase(LowerAZ(line.Value(*reading.Name)));
        return;
      case TCommandKind::Command:
        RunServerCommand(line, words, place);
        return;
      case TCommandKind::Assign:
      case TCommandKind::Query:
        break;
    }
    if (!State.Aliases.empty())
      if (const auto alias = State.Aliases.find(name); alias != State.Aliases.end()) {
        RunAlias(alias->second, place, aliasDepth + 1);
        return;
      }
    const TName& named = Info(name);
    if (!named.Known && !named.Value && !State.Variables.count(name)) {
      const std::string written = line.Value(words[0]);
      Complain(place, "Unknown command \"" + written + "\"",
               place.CommandLine
                   ? "+" + written + " is neither a command nor a variable of the server"
                   : "");
      return;
    }
    if (reading.Kind == TCommandKind::Assign) Assign(name, line.Value(*reading.Value), place);
  }

  // The commands that change the rotation or the start, and those that need an argument.
  void RunServerCommand(const TServerLine& line, std::span<const TServerWord> words,
                        const TPlace& place) {
    const std::string name = LowerAZ(line.Value(words[0]));
    if (name == "addmap") {
      if (words.size() < 2) {
        Find(TFindingKind::Warning, place, "", "addmap without a map does nothing");
        return;
      }
      const std::string map = line.Value(words[1]);
      if (Run.LoadedMaps && !IsLoaded(map)) {
        Complain(place, "addmap: No map " + map, "it does not enter the rotation");
        return;
      }
      AddToRotation(map);
      if (!Quiet()) State.MapPlaces.push_back({place.File, place.Line});
    } else if (name == "clearmaplist") {
      Rotation.clear();
      RotationCount = 0;
      State.MapPlaces.clear();
    } else if (name == "map") {
      if (!place.CommandLine) {
        Find(TFindingKind::Warning, place, "",
             "map inside a configuration does nothing: the first map is the rotation's first");
      } else if (words.size() > 1) {
        const std::string map = line.Value(words[1]);
        if (Run.LoadedMaps && !IsLoaded(map))
          Complain(place, "Can't find map " + map);
        else if (State.StartMap.empty())
          State.StartMap = map;
      }
    } else if (name == "toggle" && words.size() > 1) {
      Toggle(LowerAZ(line.Value(words[1])), place);
    } else if (name == "kick" && words.size() < 2) {
      Find(TFindingKind::Warning, place, "", "kick without a player does nothing");
    }
  }

  // HoldsMap of the loaded maps, found without a search through them.
  bool IsLoaded(std::string_view map) const { return LoadedNames.count(LowerAZ(map)) != 0; }

  void AddToRotation(std::string_view map) {
    // Its size in pieces of seven bits, the lowest first, each but the last with the high bit.
    size_t size = map.size();
    for (; size >= 0x80; size >>= 7) Rotation += static_cast<char>(0x80 | (size & 0x7f));
    Rotation += static_cast<char>(size);
    Rotation.append(map);
    ++RotationCount;
  }

  void RunAlias(const std::string& commands, const TPlace& place, int aliasDepth) {
    if (aliasDepth > MaxAliasDepth) return;
    // The definition may change while it runs (an alias that redefines itself): run a copy.
    const std::string text = commands;
    const TLineLease lease(*this);
    TServerLine& line = lease.Line;
    line.Read(text);
    for (const TServerCommand& command : line.Commands())
      RunCommand(line, command, place, aliasDepth);
  }

  void Exec(const std::string& argument, const TPlace& place) {
    // The work is bounded as the routing's is: by depth and by the bytes read.
    if (place.Depth >= MaxRouteDepth || BytesRead > MaxRoutingRead) return;
    const std::string path = AbsoluteCfgPath(argument, Run.DoomDir);
    const std::optional<std::string> content = ReadRegularFile(path, MaxDocumentSize);
    if (!content) {
      Complain(place, "Could not open \"" + argument + "\"");
      return;
    }
    BytesRead += content->size();
    RunText(*content, path, place.Depth + 1);
  }

  std::string ValueOf(const std::string& name) const {
    const auto found = State.Variables.find(name);
    return found == State.Variables.end() ? std::string() : found->second;
  }

  void Toggle(const std::string& name, const TPlace& place) {
    if (const std::optional<TFlagVariable> flag = Info(name).Flag) {
      const bool on = (State.FlagsWords[flag->Word] & flag->Bit) != 0;
      Assign(name, on ? "0" : "1", place);
    } else if (IsServerVariable(name) || State.Variables.count(name)) {
      // An unset variable counts as 0, except master_advertise, which is 1 by default.
      const std::string value = ValueOf(name);
      const bool on = value.empty() ? name == "master_advertise" : ServerSignedNumber(value) != 0;
      Assign(name, on ? "0" : "1", place);
    }
  }

  // Sets a variable as the server does; a flags word takes the number, a flag variable its bit.
  void Assign(const std::string& name, const std::string& value, const TPlace& place) {
    TName& named = Info(name);
    if (named.Plain) {
      Store(name, value, place);
      return;
    }
    if (named.WriteProtected) {
      Complain(place, name + " is write protected.", "it keeps its value");
      return;
    }
    if (named.SetOnce) {
      if (named.SetOnceUsed) {
        Complain(place, name + " can be set only once.", "it stays " + ValueOf(name));
        return;
      }
      named.SetOnceUsed = true;
    }
    if (const uint8_t word = named.FlagsWord) {
      if (!StartsWithNumber(value))
        Find(TFindingKind::Warning, place, "",
             name + " " + Excerpt(value) + " is no number: the server sets 0");
      SetFlagsWord(word, static_cast<uint32_t>(ServerNumber(value)));
      Mark(std::string(FlagsWordName(word)), place);
      return;
    }
    if (const std::optional<TFlagVariable> flag = named.Flag) {
      uint32_t bits = State.FlagsWords[flag->Word];
      bits = ServerNumber(value) != 0 ? (bits | flag->Bit) : (bits & ~flag->Bit);
      if (flag->Word == 1) {
        SetFlagsWord(1, bits);
      } else {
        const uint32_t before = bits;
        SetFlagsWord(flag->Word, bits);
        if (State.FlagsWords[flag->Word] != before)
          Find(TFindingKind::Warning, place, "", name + " stays 0 while sv_instagib is set");
      }
      Mark(std::string(FlagsWordName(flag->Word)), place);
      return;
    }
    if (const std::optional<TAcceptedRange> accepted = named.Accepted) {
      const int32_t number = ServerSignedNumber(value);
      if (number < accepted->Low || number > accepted->High) {
        const std::string before = ValueOf(name);
        Find(TFindingKind::Warning, place, "",
             name + " takes only " + std::to_string(accepted->Low) + " to " +
                 std::to_string(accepted->High) + ": " + Excerpt(value) + " leaves it " +
                 (before.empty() ? std::string("as it was") : before));
        return;
      }
      Store(name, std::to_string(number), place);
      return;
    }
    if (name == "gametype") {
      int32_t number = ServerSignedNumber(value);
      if (number == 7 || number == 8 || number > 9) {
        Find(TFindingKind::Warning, place, "",
             "gametype " + std::to_string(number) + " is no game type: the server plays 4");
        number = 4;
      }
      Store(name, std::to_string(number), place);
      return;
    }
    if (name == "removebotswhenhumans") {
      Store(name, ServerSignedNumber(value) != 0 ? "1" : "0", place);
      return;
    }
    if (name == "maxplayers") {
      const std::string clients = ValueOf("maxclients");
      const int32_t high = clients.empty() ? 0x7fffffff : ServerSignedNumber(clients);
      ClampedStore(name, value, false, 2, high, place);
      return;
    }
    if (name == "minplayers") {
      int32_t number = ServerSignedNumber(value);
      if (number == 1) number = 0;
      const std::string players = ValueOf("maxplayers");
      if (!players.empty() && number >= ServerSignedNumber(players)) {
        number = ServerSignedNumber(players);
        const std::string clients = std::to_string(number + 1);
        if (!Quiet())
          Find(TFindingKind::Warning, place, "",
               "minplayers at or above maxplayers becomes " + players +
                   ", and maxclients becomes " + clients);
        State.Variables["maxclients"] = clients;
      }
      Store(name, std::to_string(number), place);
      return;
    }
    if (const TClamp* clamp = named.Clamp) {
      ClampedStore(name, value, clamp->Fraction, clamp->Low, clamp->High, place);
      if (name == "maxclients") State.Variables["maxplayers"] = State.Variables[name];
      return;
    }
    Store(name, value, place);
  }

  void ClampedStore(const std::string& name, const std::string& value, bool fraction, double low,
                    double high, const TPlace& place) {
    const double read = fraction ? ServerFraction(value) : ServerSignedNumber(value);
    const double held = std::clamp(read, low, high);
    if (held != read && !Quiet())
      Find(TFindingKind::Warning, place, "",
           name + " " + Excerpt(value) + " is out of range: the server ends with " +
               NumberText(held));
    Store(name, NumberText(held), place);
  }

  void SetFlagsWord(uint8_t word, uint32_t bits) {
    State.FlagsWords[word] = bits;
    State.FlagsWordSet[word] = true;
    // Instagib keeps vampire and weapon drop cleared.
    if ((State.FlagsWords[1] & InstagibBit) == 0) return;
    for (const std::string_view cleared : {"sv_vampire", "sv_weapondrop"})
      if (const std::optional<TFlagVariable> flag = FlagVariableNamed(cleared))
        State.FlagsWords[flag->Word] &= ~flag->Bit;
  }

  void Store(const std::string& name, const std::string& value, const TPlace& place) {
    TName& named = Info(name);
    if (!named.Value) named.Value = &State.Variables[name];
    *named.Value = value;
    Mark(name, place);
  }

  void Mark(const std::string& name, const TPlace& place) {
    if (Quiet()) return;
    TName& named = Info(name);
    if (!named.At) named.At = &State.SetAt[name];
    // Assigned in place: the name of the file mostly fits the memory it had.
    named.At->File = place.File;
    named.At->Line = place.Line;
    if (place.CommandLine) State.SetByArgument.emplace(name, place.Line);
  }

  static const TClamp* ClampOf(std::string_view name) {
    for (const TClamp& clamp : Clamps)
      if (name == clamp.Name) return &clamp;
    return nullptr;
  }

  // Whether Assign stores the value as written: none of its rules for particular variables
  // applies to the name. Every name that Assign treats apart must be ruled out here.
  static bool IsPlainName(std::string_view name) {
    if (IsWriteProtected(name) || IsSetOnceVariable(name) || AcceptedRangeOf(name) || ClampOf(name))
      return false;
    return name != "gametype" && name != "removebotswhenhumans" && name != "maxplayers" &&
           name != "minplayers";
  }

  // What the executor knows of a lower-case name, found once: looking a name up in the maps of
  // the state and in the server's lists for every line it sets would cost more than the line.
  struct TName {
    bool Plain = false;
    bool Known = false;                            // one of the server's variables
    uint8_t FlagsWord = 0;                         // as FlagsWordNamed
    std::optional<TFlagVariable> Flag;             // as FlagVariableNamed
    TCommandWord FirstWord = TCommandWord::Other;  // as the first word of a command
    bool WriteProtected = false;                   // as IsWriteProtected
    bool SetOnce = false;                          // as IsSetOnceVariable
    bool SetOnceUsed = false;                      // such a variable, set once
    std::optional<TAcceptedRange> Accepted;        // as AcceptedRangeOf
    const TClamp* Clamp = nullptr;                 // the bounds the server holds it within
    std::string* Value = nullptr;                  // its entry in State.Variables, once it has one
    TSetPlace* At = nullptr;                       // its entry in State.SetAt, once it has one
  };

  // The name in lower case, as the key of its entry in NameEntries, which lives as long as the
  // executor: callers pass it on by reference.
  const std::string& Key(const TServerLine& line, const TServerWord& word) {
    if (!word.Escaped) return Key(line.Raw(word));
    return Key(line.Value(word));
  }
  // The same of a name as written, its escapes resolved.
  const std::string& Key(std::string_view written) {
    // Lowered and hashed in one pass, eight bytes at a time, a short name on the stack.
    const size_t size = written.size();
    char stack[72];
    char* lowered = stack;
    if (size + 8 > sizeof stack) {
      Lowered.resize(size + 8);
      lowered = Lowered.data();
    }
    uint64_t hash = HashStart ^ size;
    for (size_t i = 0; i < size; i += 8) {
      uint64_t bytes = LowerAZ8(Load8(written.data() + i, std::min<size_t>(8, size - i)));
      std::memcpy(lowered + i, &bytes, 8);
      hash = (hash ^ bytes) * 0x9E3779B97F4A7C15u;
      hash ^= hash >> 29;
    }
    return Entry(std::string_view(lowered, size), hash).first;
  }

  // Up to eight bytes as one number, the first lowest, zeros after them. Read piece by piece
  // into a register: bytes copied into memory and read back as one would wait for the copy.
  static uint64_t Load8(const char* from, size_t count) {
    uint64_t bytes = 0;
    if (count == 8) {
      std::memcpy(&bytes, from, 8);
      return bytes;
    }
    size_t at = 0;
    if (count & 4) {
      uint32_t four = 0;
      std::memcpy(&four, from, 4);
      bytes = four;
      at = 4;
    }
    if (count & 2) {
      uint16_t two = 0;
      std::memcpy(&two, from + at, 2);
      bytes |= static_cast<uint64_t>(two) << (8 * at);
      at += 2;
    }
    if (count & 1) bytes |= static_cast<uint64_t>(static_cast<unsigned char>(from[at])) << (8 * at);
    return bytes;
  }

  // LowerAZ of eight bytes at once: A to Z become a to z, every other byte stays.
  static uint64_t LowerAZ8(uint64_t bytes) {
    constexpr uint64_t Ones = 0x0101010101010101u;
    constexpr uint64_t Highs = 0x8080808080808080u;
    const uint64_t low = bytes & ~Highs;                   // each byte without its high bit
    const uint64_t fromA = low + (0x80 - 'A') * Ones;      // high bit: at least 'A'
    const uint64_t pastZ = low + (0x80 - 'Z' - 1) * Ones;  // high bit: beyond 'Z'
    const uint64_t upper = fromA & ~pastZ & ~bytes & Highs;
    return bytes | (upper >> 2);
  }

  // The names are short, and the library's hash costs more than the look-up: each eight bytes
  // are mixed in by a multiplication.
  static constexpr uint64_t HashStart = 14695981039346656037u;

  std::pair<const std::string, TName>& Entry(const std::string& lower) {
    Key(lower);  // a lower-case name is its own key
    return *Last;
  }

  std::pair<const std::string, TName>& Entry(std::string_view lower, uint64_t hash) {
    // Open addressing over entries that never move, at most half full.
    size_t mask = NameSlots.size() - 1;
    size_t slot = hash & mask;
    for (; NameSlots[slot].second; slot = (slot + 1) & mask)
      if (NameSlots[slot].first == hash && NameSlots[slot].second->first == lower)
        return *(Last = NameSlots[slot].second);
    TName named;
    named.FlagsWord = FlagsWordNamed(lower);
    named.Flag = FlagVariableNamed(lower);
    named.Plain = named.FlagsWord == 0 && !named.Flag && IsPlainName(lower);
    named.Known = IsServerVariable(lower);
    named.FirstWord = CommandWordNamed(lower);
    named.WriteProtected = IsWriteProtected(lower);
    named.SetOnce = IsSetOnceVariable(lower);
    named.Accepted = AcceptedRangeOf(lower);
    named.Clamp = ClampOf(lower);
    Last = &NameEntries.emplace_back(lower, named);
    NameSlots[slot] = {hash, Last};
    if (2 * NameEntries.size() > NameSlots.size()) {
      std::vector<std::pair<uint64_t, TNameEntry*>> slots(2 * NameSlots.size());
      mask = slots.size() - 1;
      for (const auto& held : NameSlots) {
        if (!held.second) continue;
        size_t to = held.first & mask;
        while (slots[to].second) to = (to + 1) & mask;
        slots[to] = held;
      }
      NameSlots = std::move(slots);
    }
    return *Last;
  }

  TName& Info(const std::string& lower) {
    // A name passed on from Key is the very key of the last entry found.
    if (Last && &Last->first == &lower) return Last->second;
    return Entry(lower).second;
  }

  // The line readers of the lines being run at once (a line that runs a file runs that file's
  // lines before it ends), kept so that each line read reuses the memory of the ones before.
  struct TLineLease {
    explicit TLineLease(TExecutor& executor) : Executor(executor), Line(executor.TakeLine()) {}
    ~TLineLease() { --Executor.LinesInUse; }
    TLineLease(const TLineLease&) = delete;
    TLineLease& operator=(const TLineLease&) = delete;
    TExecutor& Executor;
    TServerLine& Line;
  };
  TServerLine& TakeLine() {
    if (LinesInUse == Lines.size()) Lines.push_back(std::make_unique<TServerLine>());
    return *Lines[LinesInUse++];
  }

  const TExecution& Run;
  using TNameEntry = std::pair<const std::string, TName>;
  std::deque<TNameEntry> NameEntries;
  std::vector<std::pair<uint64_t, TNameEntry*>> NameSlots =
      std::vector<std::pair<uint64_t, TNameEntry*>>(1024);
  TNameEntry* Last = nullptr;
  std::string Lowered;
  std::vector<std::unique_ptr<TServerLine>> Lines;
  size_t LinesInUse = 0;
  size_t BytesRead = 0;
  std::string Complaints;                       // not yet passed on (Quiet)
  std::unordered_set<std::string> LoadedNames;  // of the loaded maps, in lower case
  // The maps added, until Finish, each after its size: a vector of strings grown
  // entry by entry would need several times the memory, and its old and new blocks at once.
  std::string Rotation;
  size_t RotationCount = 0;
};

}  // namespace

TServerState ExecuteLaunch(const TExecution& execution) {
  TExecutor executor(execution);
  executor.RunPlusCommands();
  if (execution.HasConfig) executor.RunText(execution.Text, execution.FileName, 1);
  executor.Finish();
  executor.FlushComplaints();
  return std::move(executor.State);
}

TServerState ExecuteConfiguration(std::string_view text, std::string_view fileName,
                                  std::string_view doomDir, const std::atomic<bool>* cancel) {
  TExecution execution;
  execution.Text = text;
  execution.FileName = std::string(fileName);
  execution.DoomDir = std::string(doomDir);
  execution.Cancel = cancel;
  return ExecuteLaunch(execution);
}

std::string ValuesText(const TServerState& state) {
  std::map<std::string, std::string> variables = state.Variables;
  for (uint8_t word = 1; word <= 3; ++word)
    if (state.FlagsWordSet[word])
      variables[std::string(FlagsWordName(word))] = std::to_string(state.FlagsWords[word]);
  std::string text;
  for (const auto& [name, value] : variables) text.append(name).append("\t").append(value) += '\n';
  for (const std::string& map : state.Maps) text.append("map\t").append(map) += '\n';
  for (const auto& [name, command] : state.Aliases)
    text.append("alias\t").append(name).append("\t").append(command) += '\n';
  return text;
}

std::string DiagnosticLine(const TDiagnostic& diagnostic) {
  return diagnostic.File + ":" + std::to_string(diagnostic.Line) + ": " + diagnostic.Message;
}

std::string DiagnosticsText(const TServerState& state) {
  std::string text;
  for (const TDiagnostic& d : state.Diagnostics)
    if (!d.Message.empty()) text.append(DiagnosticLine(d)) += '\n';
  return text;
}

std::string FindingLine(const TDiagnostic& finding) {
  static constexpr std::string_view Kinds[] = {"error", "warning", "note"};
  std::string line = finding.File;
  if (finding.Line > 0) line.append(":").append(std::to_string(finding.Line));
  line.append(": ").append(Kinds[static_cast<int>(finding.Kind)]).append(": ");
  if (finding.Message.empty()) return line.append(finding.Detail);
  line.append(finding.Message);
  if (!finding.Detail.empty()) line.append(" (").append(finding.Detail).append(")");
  return line;
}
