// What the server ends up with once it has run a launch: the "+" arguments of its command line,
// then its configuration and every file that runs: its variables, the map rotation and the
// aliases, what it complained of on the way, and what it made otherwise of what was written.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// How much a finding matters: the server will not start; it starts otherwise than written;
// advice the server does not give.
enum class TFindingKind { Error, Warning, Note };

// A complaint of the server, or what the check finds, at the line that caused it.
struct TDiagnostic {
  std::string File;  // as the routing names it: the configuration as given, included files resolved
  int Line = 0;      // 1-based; 0 for the file as a whole
  std::string
      Message;  // the server's own text, e.g. Unknown command "NAME"; empty when it is silent
  TFindingKind Kind = TFindingKind::Warning;
  std::string Detail;  // what the check adds: what the server ends with, what it runs instead
};

// Where a setting or a map entry was made.
struct TSetPlace {
  std::string File;
  int Line = 0;
};

struct TServerState {
  // Variables the launch set (the server's own and those "set" created), by their lower-case
  // names, with their values; flag variables are folded into the flags words.
  std::map<std::string, std::string> Variables;
  // The flags words dmflags, dmflags2 and dmflags3 (index 1 to 3), and whether each was set
  // by itself or by one of its flag variables.
  uint32_t FlagsWords[4] = {};
  bool FlagsWordSet[4] = {};
  std::vector<std::string> Maps;               // the rotation, in order
  std::vector<TSetPlace> MapPlaces;            // where each entry of Maps was added
  std::map<std::string, std::string> Aliases;  // lower-case name: the command it runs
  std::vector<TDiagnostic> Diagnostics;
  // Where each variable (lower-case name, flags words by their name) was set last.
  std::map<std::string, TSetPlace> SetAt;
  // Variables a "+" argument set, with the position of the first that did.
  std::map<std::string, int> SetByArgument;
  std::string StartMap;  // chosen by "+map" while the rotation was empty
  bool Crashes = false;  // the server crashes on reading the configuration
};

// Aliases run aliases at most this many levels deep; a deeper run does nothing.
inline constexpr int MaxAliasDepth = 8;

// The server reads a line in pieces of at most this many bytes, each a command line of its own.
inline constexpr size_t ServerPieceSize = 4094;

// The name under which findings of the command line stand, their line the argument's position.
inline constexpr std::string_view CommandLineName = "command line";

// A "+" argument of the command line: its command's words (the first without the "+") and the
// position of its first word among the server's arguments (1-based).
struct TPlusCommand {
  std::vector<std::string> Words;
  int Position = 0;
};

// A launch as the executor runs it.
struct TExecution {
  std::vector<TPlusCommand> PlusCommands;  // run first, in order
  std::string_view Text;                   // the configuration's bytes as the server reads them
  std::string FileName;
  bool HasConfig = true;  // false: the configuration is missing, nothing of it runs
  std::string DoomDir;    // relative exec paths are resolved against it; ends with its separator
  // The maps of the loaded WADs when they are known: an addmap of another map is refused.
  const std::vector<std::string>* LoadedMaps = nullptr;
  // When set and true, the execution stops at the next line and its state is of no use.
  const std::atomic<bool>* Cancel = nullptr;
  // When set, the complaints the server prints go here as DiagnosticsText writes them, in
  // pieces of whole lines as they come, and the state holds no diagnostic, no place of a
  // setting or map (SetAt, SetByArgument, MapPlaces stay empty): what the server ends with
  // and prints, and nothing of the check.
  std::function<void(std::string_view)> Complaints;
};

// Runs the launch as the server would: the "+" arguments, then the configuration's lines in
// order, "exec" files read from disk, aliases defined and run (an "exec" reached through an
// alias is not followed), the server's byte rules, set-once variables, clamps and couplings.
TServerState ExecuteLaunch(const TExecution& execution);

// A configuration alone, without arguments or WADs.
TServerState ExecuteConfiguration(std::string_view text, std::string_view fileName,
                                  std::string_view doomDir,
                                  const std::atomic<bool>* cancel = nullptr);

// The state as vostrel-cli values prints it: "name<TAB>value" for each variable, sorted by name
// (the set flags words among them), then "map<TAB>NAME" for each rotation entry, then
// "alias<TAB>NAME<TAB>COMMAND" sorted by name; each line ended by LF.
std::string ValuesText(const TServerState& state);
// "FILE:LINE: message" of one diagnostic.
std::string DiagnosticLine(const TDiagnostic& diagnostic);
// DiagnosticLine for each complaint the server prints, each line ended by LF.
std::string DiagnosticsText(const TServerState& state);
// "FILE:LINE: kind: message detail" of one finding; "FILE: kind: ..." without a line.
std::string FindingLine(const TDiagnostic& finding);
