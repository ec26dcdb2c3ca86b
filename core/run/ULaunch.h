// One launch of the server: what runs where, on which configuration, with which WADs and
// arguments. The start, the command shown before it and the check of the launch are all built
// from this one description.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/run/URunParams.h"

struct TLaunch {
  std::string ServerDir;   // the working directory: the DOOM directory, ending with its separator
  std::string ServerExe;   // the executable's file name inside it
  std::string ConfigFile;  // the configuration the server reads, named by -cfg
  std::vector<std::string> Pwads;  // each given with -file, in order
  // Every other argument, one word each, in the order given: the lines of the Additional
  // Arguments, then the ticked entries.
  std::vector<std::string> Args;
};

// The launch of the run dialog's choices, with the server of the settings.
TLaunch LaunchOf(const std::string& doomDir, const std::string& servExe,
                 const TRunChoices& choices);

// The arguments the server gets, without the program itself: "-cfg" and the configuration
// first, so that the server reads exactly that file; then the other arguments, each once; then
// "-file" before each PWAD, where no word after it can be taken for one more PWAD.
std::vector<std::string> LaunchArguments(const TLaunch& launch);

// The same arguments as one parameter string for a start that takes one (the Windows shell):
// each argument after one space, quoted where the C runtime would split it.
std::string LaunchParameters(const TLaunch& launch);

// Whether an argument is a console command or variable ("+map", "+set"), which the server runs
// before the configuration.
bool HasPlusArgument(const TLaunch& launch);

// The word after the first occurrence of an option ("-iwad", "-port"), in any letter case; the
// server takes the first. Nothing when the option is absent or stands last.
std::optional<std::string> FirstOptionValue(const std::vector<std::string>& args,
                                            std::string_view option);
