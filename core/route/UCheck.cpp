// Checking a launch: the command line taken apart as the server does, the WADs read for their
// maps, the configuration run, and what the server will refuse, change or stop on.
#include "core/route/UCheck.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_set>

#include "core/run/UWad.h"
#include "core/text/UCustomString.h"
#include "core/text/UNativeName.h"
#include "core/text/UServerLine.h"
#include "core/text/UTxtFile.h"

namespace {

// The game IWADs the server looks for in its folder without -iwad, in the order the check
// assumes; which one the server takes among several was not measured.
constexpr std::array<std::string_view, 10> GameIwads = {
    "doom2.wad",     "plutonia.wad",  "tnt.wad",    "doom.wad",    "doom1.wad",
    "freedoom2.wad", "freedoom1.wad", "freedm.wad", "heretic.wad", "hexen.wad"};

// Passwords that come with examples and are the first anyone tries.
constexpr std::array<std::string_view, 12> PlaceholderPasswords = {
    "changeme", "password", "secret", "rcon",    "admin",   "1234",
    "12345",    "123456",   "test",   "default", "zdaemon", "pass"};

// A lone "-" or "+" is a plain word, so it is taken as an argument of the option before it. A
// negative number such as "-1" counts as an option and ends the words before it.
bool StartsOption(std::string_view word) {
  return word.size() > 1 && (word[0] == '-' || word[0] == '+');
}

// The command line as the server takes it apart.
struct TCommandLine {
  std::vector<TPlusCommand> PlusCommands;
  std::optional<std::string> Cfg;  // the first -cfg's name ("" when it has none)
  // Positions count from 1, so 0 stands for no place on the command line.
  int CfgPosition = 0;
  std::vector<int> LaterCfgs;  // positions of the -cfg after the first
  std::optional<std::string> Iwad;
  int IwadPosition = 0;
  std::vector<std::pair<std::string, int>> Pwads;  // with the position of each
  std::optional<std::string> Warp;
};

// Walks the arguments once. Each known option takes the words after it up to the next option, and
// a word that belongs to no known option is passed over.
TCommandLine ReadCommandLine(const std::vector<std::string>& args) {
  TCommandLine line;
  // The words after an option up to the next option.
  const auto following = [&args](size_t& i) {
    // The index is the caller's own, moved past the words taken, so the main loop goes on at the
    // next option.
    std::vector<std::string> words;
    while (i + 1 < args.size() && !StartsOption(args[i + 1])) words.push_back(args[++i]);
    return words;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    const int position = static_cast<int>(i) + 1;
    if (word.size() > 1 && word[0] == '+') {
      // The name without its "+" becomes the first word: "+map MAP01" gives the words "map" and
      // "MAP01", at the position of "+map".
      TPlusCommand plus{{word.substr(1)}, position};
      for (std::string& w : following(i)) plus.Words.push_back(std::move(w));
      line.PlusCommands.push_back(std::move(plus));
    } else if (SameName(word, "-cfg")) {
      const std::vector<std::string> names = following(i);
      if (line.Cfg) {
        line.LaterCfgs.push_back(position);
      } else {
        // A -cfg without a name still counts as the first: it leaves an empty string, not an unset
        // one, so a later -cfg with a name lands in LaterCfgs.
        line.Cfg = names.empty() ? std::string() : names[0];
        line.CfgPosition = position;
      }
    } else if (SameName(word, "-file")) {
      // Not read through following, since each WAD keeps its own position: for "-file a.wad b.wad"
      // at the start these are 2 and 3. A further -file adds to the same list.
      while (i + 1 < args.size() && !StartsOption(args[i + 1])) {
        ++i;
        line.Pwads.emplace_back(args[i], static_cast<int>(i) + 1);
      }
    } else if (SameName(word, "-iwad")) {
      const std::vector<std::string> names = following(i);
      // Unlike -cfg, an -iwad without a name does not count, and the next one that has a name is
      // taken.
      if (!line.Iwad && !names.empty()) {
        line.Iwad = names[0];
        line.IwadPosition = position;
      }
    } else if (SameName(word, "-warp")) {
      const std::vector<std::string> numbers = following(i);
      if (!line.Warp && !numbers.empty()) {
        const int32_t n = ServerSignedNumber(numbers[0]);
        // Two numbers name an episode and a map, one number a map padded to two digits: "1 3"
        // gives E1M3, "7" gives MAP07 and "12" gives MAP12.
        line.Warp = numbers.size() > 1 ? "E" + std::to_string(n) + "M" +
                                             std::to_string(ServerSignedNumber(numbers[1]))
                                       : (n < 10 ? "MAP0" : "MAP") + std::to_string(n);
      }
    }
  }
  return line;
}

std::string PathIn(const std::string& serverDir, const std::string& name) {
  return AbsoluteCfgPath(name, serverDir);
}

// The error_code form does not throw when the path cannot be examined; such a path counts as no
// file.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(NativePath(path), ec);
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text.append(text.empty() ? "" : ", ").append(name);
  return text.empty() ? std::string("none") : text;
}

// Holds the work of checking one launch. Run reads the WADs first, since the execution needs their
// maps, then has ExecuteLaunch run the arguments and the configuration, and at last AfterRun and
// CheckMaps judge the state it ended in. All of them gather into Check, which Run moves out at its
// end, so a checker serves for one Run only.
class TChecker {
 public:
  TChecker(const std::vector<std::string>& args, const std::string& serverDir)
      : Line(ReadCommandLine(args)), ServerDir(serverDir) {}

  // With complaints, only what the server ends with and prints is kept (LaunchValues).
  TLaunchCheck Run(std::optional<std::string_view> configText, const std::atomic<bool>* cancel,
                   const std::function<void(std::string_view)>& complaints = {}) {
    // Set before the first Find, which drops its finding when Quiet holds.
    Quiet = static_cast<bool>(complaints);
    for (const int position : Line.LaterCfgs)
      Find(TFindingKind::Warning, Cmd(), position, "",
           "a second -cfg, which the server ignores: it reads only " + ConfigName());
    TExecution execution;
    execution.PlusCommands = Line.PlusCommands;
    execution.DoomDir = ServerDir;
    execution.Cancel = cancel;
    execution.Complaints = complaints;
    // Declared outside the branch that fills it, so that the bytes read from disk still exist when
    // ExecuteLaunch runs.
    std::string bytes;
    // ConfigFile is the full path to open, while FileName is what findings show: with -cfg the
    // name as it was given, without it the path in the server's folder.
    Check.ConfigFile = Line.Cfg ? PathIn(ServerDir, ConfigName()) : PathIn(ServerDir, "zserv.cfg");
    execution.FileName = Line.Cfg ? ConfigName() : PathIn(ServerDir, "zserv.cfg");
    // Text from the caller wins over the disk: the file is then not opened, and its absence is no
    // finding.
    if (configText) {
      execution.Text = *configText;
    } else if (std::optional<std::string> read =
                   ReadRegularFile(Check.ConfigFile, MaxDocumentSize)) {
      bytes = std::move(*read);
      execution.Text = bytes;
    } else {
      // Also keeps AfterRun from reporting a missing gametype, which would only follow from the
      // missing configuration.
      execution.HasConfig = false;
      Find(TFindingKind::Error, Line.Cfg ? Cmd() : execution.FileName, Line.CfgPosition,
           "Couldn't load configuration file (" + (Line.Cfg ? ConfigName() : "zserv.cfg") + ").",
           Line.Cfg ? "the server stops" : "without -cfg the server reads zserv.cfg, and stops");
    }
    ReadWads();
    // Null says that the maps are not known, which differs from an empty list, where no map would
    // exist. Maps of PWADs alone do not count as known.
    execution.LoadedMaps = WadsKnown ? &LoadedMaps : nullptr;
    Check.State = ExecuteLaunch(execution);
    // Added after the findings on the command line and the WADs, which keeps the launch's own
    // first. They do not pass through Find, so Quiet does not hold them back.
    for (const TDiagnostic& d : Check.State.Diagnostics) Check.Findings.push_back(d);
    // After a cancel the state may be half built, and judging it would report settings as missing
    // that were just not reached.
    if (!Quiet && (!cancel || !cancel->load())) AfterRun(execution);
    return std::move(Check);
  }

 private:
  static std::string Cmd() { return std::string(CommandLineName); }
  std::string ConfigName() const {
    // Covers both no -cfg at all and a -cfg without a name.
    return Line.Cfg && !Line.Cfg->empty() ? *Line.Cfg : std::string("zserv.cfg");
  }

  void Find(TFindingKind kind, const std::string& file, int line, std::string message,
            std::string detail) {
    if (Quiet) return;
    Check.Findings.push_back({file, line, std::move(message), kind, std::move(detail)});
  }

  // The IWAD and the PWADs: which load, and the maps they hold, a later WAD's map replacing an
  // earlier one of the same name.
  void ReadWads() {
    // The IWAD's name as given or found; Load finds it in the server's folder.
    std::string iwad;
    if (Line.Iwad) {
      iwad = *Line.Iwad;
      if (!IsFile(PathIn(ServerDir, iwad))) {
        Find(TFindingKind::Error, Cmd(), Line.IwadPosition,
             "Cannot find the specified IWAD '" + *Line.Iwad + "'.", "the server stops");
        // An empty name skips the loading below, so WadsKnown stays false and the checks that rest
        // on the maps are left out.
        iwad.clear();
      }
    } else {
      // Filled in the order of GameIwads, so the first entry is the one assumed: with doom.wad and
      // tnt.wad in the folder it is tnt.wad.
      std::vector<std::string> found;
      for (const std::string_view name : GameIwads)
        if (IsFile(PathIn(ServerDir, std::string(name)))) found.emplace_back(name);
      if (found.empty()) {
        Find(TFindingKind::Error, Cmd(), 0,
             "Cannot find a game IWAD (doom.wad, doom2.wad, heretic.wad, etc.)",
             "without -iwad the server looks in " + (ServerDir.empty() ? "its folder" : ServerDir) +
                 ", and stops");
      } else {
        iwad = found[0];
        Find(TFindingKind::Note, Cmd(), 0, "",
             "without -iwad the check assumes " + found[0] + " (found: " + Joined(found) +
                 "); which one the server takes among several was not measured");
      }
    }
    if (!iwad.empty()) {
      // Only the IWAD decides whether the maps are known; a PWAD that fails to load leaves this as
      // it is.
      WadsKnown = Load(iwad, Cmd(), Line.IwadPosition, true);
      if (!WadsKnown) LoadedMaps.clear();
    }
    // Loaded after the IWAD and in the order given, so that a later WAD's map replaces an earlier
    // one. This is done without an IWAD too, for the findings on the files themselves.
    for (const auto& [name, position] : Line.Pwads) Load(name, Cmd(), position, false);
  }

  // Reads one WAD and adds its maps; false when it holds none the server would find.
  bool Load(const std::string& given, const std::string& file, int position, bool isIwad) {
    const std::string path = PathIn(ServerDir, given);
    const TWadContents wad = ReadWadFile(path);
    const std::string what = isIwad ? "the IWAD " + path : path;
    // A missing or empty file returns at once and is not listed among the loaded WADs. The kinds
    // that break out were loaded by the server in some form, so they are listed even when they
    // give no maps.
    switch (wad.Kind) {
      case TWadKind::Missing:
        Find(TFindingKind::Warning, file, position, "Can't find '" + given + "'",
             "the server starts without it");
        return false;
      case TWadKind::Empty:
        Find(TFindingKind::Error, file, position, "",
             what + " is empty (0 bytes): the server stops");
        return false;
      case TWadKind::NotWad:
        Find(TFindingKind::Warning, file, position, "",
             what + " is no WAD: the server loads it as one lump and finds no map in it");
        break;
      case TWadKind::Archive:
        Find(TFindingKind::Warning, file, position, "",
             what +
                 " is an archive: this server loads it as one lump and finds no map in it "
                 "(it does not open archives)");
        break;
      case TWadKind::Damaged:
        Find(TFindingKind::Warning, file, position, "",
             what + " is damaged (" + wad.Problem + "): the server finds none of its maps");
        break;
      case TWadKind::Wad:
        break;
    }
    Check.Wads.push_back(path);
    // Past this point the file is a real WAD; one with a Problem still gives the maps that could
    // be read.
    if (wad.Kind != TWadKind::Wad) return false;
    if (!wad.Problem.empty())
      Find(TFindingKind::Warning, file, position, "",
           what + " is cut short (" + wad.Problem + "): the server does not find that map");
    for (const std::string& map : wad.UdmfMaps)
      Find(TFindingKind::Warning, file, position, "",
           map + " in " + path +
               " is a map in text form (TEXTMAP): this server's reading of it "
               "was not measured, and the check does not count it");
    for (const std::string& map : wad.Maps) {
      const std::string key = UpperAZ(map);
      // Keeps one entry a map, in the spelling of the first WAD that has it; which WAD it now
      // comes from is kept in MapWad.
      if (!HoldsMap(LoadedMaps, map)) LoadedMaps.push_back(map);
      // A later WAD's map lifts the mark an earlier WAD's empty one left. This must come before
      // the insertion below, so that a map this same WAD lists as empty ends up marked.
      EmptyMaps.erase(key);
      MapWad[key] = path;
    }
    for (const std::string& map : wad.EmptyMaps) EmptyMaps.insert(UpperAZ(map));
    return true;
  }

  // Judges the values the launch ended with, so it must follow ExecuteLaunch. It only reads the
  // state and adds findings.
  void AfterRun(const TExecution& execution) {
    const TServerState& state = Check.State;
    // A server that crashed does not reach the steps judged here.
    if (state.Crashes) return;
    // Tells a variable that was never set (no value) from one set to an empty string.
    const auto value = [&state](const std::string& name) -> std::optional<std::string> {
      const auto found = state.Variables.find(name);
      if (found == state.Variables.end()) return std::nullopt;
      return found->second;
    };
    // What the server needs before it runs.
    const std::optional<std::string> gametype = value("gametype");
    // A gametype of "0" passes; "-1" or no gametype at all is an error.
    if (execution.HasConfig && (!gametype || ServerSignedNumber(*gametype) < 0))
      Find(TFindingKind::Error, execution.FileName, 0,
           "You need to specify at least the gametype before zserv will run.",
           gametype ? "gametype " + *gametype + " is below 0" : "gametype is set nowhere");
    // Arguments that the configuration sets again: it runs after them.
    for (const auto& [name, position] : state.SetByArgument) {
      const auto at = state.SetAt.find(name);
      // SetAt holds the last place that set the variable. When that is still the command line,
      // nothing in the configuration overrode the argument.
      if (at == state.SetAt.end() || at->second.File == CommandLineName) continue;
      const auto held = value(name);
      Find(TFindingKind::Warning, Cmd(), position, "",
           "+" + name + " is set again by " + at->second.File + ":" +
               std::to_string(at->second.Line) + ", which the server runs after the arguments" +
               (held ? ": it ends " + *held : std::string()));
    }
    CheckMaps(state);
    // Advice the server does not give. The password itself is never shown.
    const std::optional<std::string> rcon = value("rcon_password");
    if (!rcon || rcon->empty()) {
      Find(TFindingKind::Note, rcon ? state.SetAt.at("rcon_password").File : execution.FileName,
           rcon ? state.SetAt.at("rcon_password").Line : 0, "",
           "rcon_password is empty: nobody can administer the server remotely");
    } else if (std::any_of(PlaceholderPasswords.begin(), PlaceholderPasswords.end(),
                           [&rcon](std::string_view p) { return SameName(*rcon, p); })) {
      // Relies on SetAt having a place for each variable that has a value: at() throws for a name
      // it does not hold.
      const TSetPlace& at = state.SetAt.at("rcon_password");
      Find(TFindingKind::Note, at.File, at.Line, "",
           "rcon_password is a well-known placeholder: anyone who tries it controls the server");
    }
  }

  void CheckMaps(const TServerState& state) {
    std::string start;
    // Stays at the command line, with no position, unless the start map comes from the rotation,
    // whose maps have places of their own.
    TSetPlace startAt{Cmd(), 0};
    // The order of choice for the start map: the first map of the rotation, then StartMap, then
    // -warp, then MAP01. So -warp has no effect here once the configuration adds a map.
    if (!state.Maps.empty()) {
      start = state.Maps[0];
      startAt = state.MapPlaces[0];
    } else if (!state.StartMap.empty()) {
      start = state.StartMap;
    } else if (Line.Warp) {
      start = *Line.Warp;
    } else {
      start = "MAP01";
    }
    if (WadsKnown && EmptyMaps.count(UpperAZ(start)))
      Find(TFindingKind::Error, startAt.File, startAt.Line,
           "Map error: bad or missing SSECTORS lump",
           "the start map " + start + " of " + MapWad[UpperAZ(start)] +
               " has empty lumps: the server stops");
    // Upper-case names seen: a rotation is long and names few, so a hash table.
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < state.Maps.size(); ++i) {
      const std::string key = UpperAZ(state.Maps[i]);
      // MapPlaces runs parallel to Maps: the same index gives the place that added the map.
      const TSetPlace& at = state.MapPlaces[i];
      // The first map is the start map, already reported above as an error, so only the later ones
      // get this warning.
      if (i > 0 && WadsKnown && EmptyMaps.count(key))
        Find(TFindingKind::Warning, at.File, at.Line, "",
             state.Maps[i] + " of " + MapWad[key] +
                 " has empty lumps: the server stops on such a map at start, and what it does "
                 "when the rotation reaches it was not measured");
      // Each repeat after the first gets its own note, whatever its case: MAP01, MAP02, map01
      // gives one note, at the third.
      if (!seen.insert(key).second)
        Find(TFindingKind::Note, at.File, at.Line, "",
             state.Maps[i] + " is in the rotation more than once");
    }
    // The maps the server drops were looked for here.
    if (WadsKnown)
      for (TDiagnostic& d : Check.Findings)
        if (d.Message.rfind("addmap: No map ", 0) == 0 ||
            d.Message.rfind("Can't find map ", 0) == 0)
          d.Detail = "no loaded WAD holds it; looked in " + Joined(Check.Wads);
  }

  TCommandLine Line;
  std::string ServerDir;
  TLaunchCheck Check;
  // True once the IWAD was read as a real WAD. Without it LoadedMaps lacks the game's own maps,
  // and a map not in it would wrongly seem missing.
  bool WadsKnown = false;
  bool Quiet = false;  // the findings are not kept
  // Compared through HoldsMap, while the two containers below are looked up by the name from
  // UpperAZ.
  std::vector<std::string> LoadedMaps;
  std::set<std::string> EmptyMaps;            // upper case
  std::map<std::string, std::string> MapWad;  // upper-case map: the WAD it comes from
};

}  // namespace

bool TLaunchCheck::HasError() const {
  return std::any_of(Findings.begin(), Findings.end(),
                     [](const TDiagnostic& d) { return d.Kind == TFindingKind::Error; });
}

TLaunchCheck CheckLaunch(const std::vector<std::string>& args, const std::string& serverDir,
                         std::optional<std::string_view> configText,
                         const std::atomic<bool>* cancel) {
  return TChecker(args, serverDir).Run(configText, cancel);
}

TServerState LaunchValues(const std::vector<std::string>& args, const std::string& serverDir,
                          std::optional<std::string_view> configText,
                          const std::atomic<bool>* cancel,
                          const std::function<void(std::string_view)>& complaints) {
  // With empty complaints, Run gathers findings as CheckLaunch does, but only the state is
  // returned either way.
  return TChecker(args, serverDir).Run(configText, cancel, complaints).State;
}

std::string FindingsText(const TLaunchCheck& check) {
  std::string text;
  for (const TDiagnostic& d : check.Findings) text.append(FindingLine(d)) += '\n';
  return text;
}

int CheckStatus(const TLaunchCheck& check) {
  // One error outweighs any number of warnings and notes, so it is looked for first.
  if (check.HasError()) return 3;
  return check.Findings.empty() ? 0 : 1;
}
