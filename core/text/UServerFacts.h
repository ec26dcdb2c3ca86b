// What the ZDaemon 1.10 server knows, measured on the real server: its console variables, its
// console commands, and the flag variables that are bits of the dmflags words.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The server's variables (its cvarlist) and commands (its cmdlist), lower case, sorted.
std::span<const std::string_view> ServerVariables();
std::span<const std::string_view> ServerCommands();

// Whether a name, in any letter case, is one of the server's variables or commands.
bool IsServerVariable(std::string_view name);
bool IsServerCommand(std::string_view name);

// Variables whose later value may not replace the one before, in any letter case: those the
// server lets be set only once (the first value stays), those it takes only within a range
// (another value leaves the one before), and those it never lets be set.
bool IsSetOnceVariable(std::string_view name);
struct TAcceptedRange {
  int32_t Low;
  int32_t High;
};
std::optional<TAcceptedRange> AcceptedRangeOf(std::string_view name);
bool IsWriteProtected(std::string_view name);
// Any of the three.
bool IsGuardedVariable(std::string_view name);

// A flag variable: setting it to a number other than 0 sets one bit of a flags word, 0 clears it.
struct TFlagVariable {
  std::string_view Name;  // lower case, e.g. "sv_weaponstay"
  uint8_t Word;           // 1: dmflags, 2: dmflags2, 3: dmflags3
  uint32_t Bit;           // the bit's value, a power of two
};

// Every flag variable, by word and then by bit.
std::span<const TFlagVariable> FlagVariables();
// The flag variable of that name (any letter case), if it is one.
std::optional<TFlagVariable> FlagVariableNamed(std::string_view name);
// The flags word a name (any letter case) stands for: 1 "dmflags", 2 "dmflags2", 3 "dmflags3";
// 0 for any other name.
uint8_t FlagsWordNamed(std::string_view name);
// The name of a flags word: "dmflags", "dmflags2" or "dmflags3".
std::string_view FlagsWordName(uint8_t word);
