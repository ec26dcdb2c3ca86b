// What the server ends up with once it has executed a configuration and every file it runs:
// its variables, the map rotation and the aliases, and what it complained of on the way.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A complaint of the server, at the line that caused it.
struct TDiagnostic {
  std::string File;  // as the routing names it: the configuration as given, included files resolved
  int Line = 0;      // 1-based
  std::string Message;  // the server's own text, e.g. Unknown command "NAME"
};

struct TServerState {
  // Variables the configuration set (the server's own and those "set" created), by their
  // lower-case names, with their values; flag variables are folded into the flags words.
  std::map<std::string, std::string> Variables;
  // The flags words dmflags, dmflags2 and dmflags3 (index 1 to 3), and whether each was set
  // by itself or by one of its flag variables.
  uint32_t FlagsWords[4] = {};
  bool FlagsWordSet[4] = {};
  std::vector<std::string> Maps;               // the rotation, in order
  std::map<std::string, std::string> Aliases;  // lower-case name: the command it runs
  std::vector<TDiagnostic> Diagnostics;
};

// Aliases run aliases at most this many levels deep; a deeper run does nothing.
inline constexpr int MaxAliasDepth = 8;

// Executes a configuration text named fileName as the server would: its lines in order, "exec"
// files read from disk (relative paths against doomDir, which ends with its separator), aliases
// defined and run; an "exec" reached through an alias is not followed. When cancel is set and
// becomes true, the execution stops at the next line and its state is of no use.
TServerState ExecuteConfiguration(std::string_view text, std::string_view fileName,
                                  std::string_view doomDir,
                                  const std::atomic<bool>* cancel = nullptr);

// The state as vostrel-cli values prints it: "name<TAB>value" for each variable, sorted by name
// (the set flags words among them), then "map<TAB>NAME" for each rotation entry, then
// "alias<TAB>NAME<TAB>COMMAND" sorted by name; each line ended by LF.
std::string ValuesText(const TServerState& state);
// "FILE:LINE: message" of one diagnostic.
std::string DiagnosticLine(const TDiagnostic& diagnostic);
// DiagnosticLine for each diagnostic, each line ended by LF.
std::string DiagnosticsText(const TServerState& state);
