// The launch description and the arguments it gives the server.
#include "core/run/ULaunch.h"

#include "core/text/UServerLine.h"

// Gathers the run dialog's choices into a TLaunch and derives the server's arguments from it.
// LaunchArguments fixes their order, and LaunchParameters quotes that same list, so both forms
// agree. The two queries below only read the words and change nothing.
TLaunch LaunchOf(const std::string& doomDir, const std::string& servExe,
                 const TRunChoices& choices) {
  TLaunch launch;
  launch.ServerDir = doomDir;
  launch.ServerExe = servExe;
  launch.ConfigFile = choices.RunFileName;
  launch.Pwads = choices.CheckedPwads;
  const auto addWords = [&launch](const std::vector<std::string>& items) {
    // A line "+map MAP01" becomes two words here; LaunchArguments then passes each on unsplit.
    for (const std::string& item : items)
      for (std::string& word : SplitWords(item)) launch.Args.push_back(std::move(word));
  };
  addWords(choices.AddArgLines);
  addWords(choices.CheckedArgs);
  return launch;
}

std::vector<std::string> LaunchArguments(const TLaunch& launch) {
  std::vector<std::string> args = {"-cfg", launch.ConfigFile};
  args.insert(args.end(), launch.Args.begin(), launch.Args.end());
  // Two PWADs give "-file a.wad -file b.wad".
  for (const std::string& pwad : launch.Pwads) args.insert(args.end(), {"-file", pwad});
  return args;
}

std::string LaunchParameters(const TLaunch& launch) {
  std::string params;
  for (const std::string& arg : LaunchArguments(launch))
    params.append(" ").append(QuotedForCommandLine(arg));
  return params;
}

std::optional<std::string> FirstOptionValue(const std::vector<std::string>& args,
                                            std::string_view option) {
  for (size_t i = 0; i < args.size(); ++i)
    if (SameName(args[i], option)) {
      // The next word is returned whatever it is: "-iwad -port" gives "-port" for "-iwad".
      if (i + 1 < args.size()) return args[i + 1];
      return std::nullopt;
    }
  return std::nullopt;
}

bool HasPlusArgument(const TLaunch& launch) {
  // A lone "+" does not count.
  for (const std::string& arg : launch.Args)
    if (arg.size() > 1 && arg[0] == '+') return true;
  return false;
}
