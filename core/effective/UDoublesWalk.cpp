// The forward pass that finds the alias runs of a text.
#include "core/effective/UDoublesWalk.h"

#include "core/text/ULineReader.h"

// The alias runs of a text in order. An alias is run by a command whose first word names it
// after its definition and before its removal, and that is no command of the server's.
std::vector<TAliasRun> AliasRuns(std::string_view text, TNames& names) {
  std::vector<TAliasRun> runs;
  TKeyMap defined;
  TServerLine reading;
  TLineReader reader(text, TLineReader::TRules::LineAtRules);
  size_t index = 0;
  for (std::string_view line; reader.Next(line); ++index) {
    if (MarkStart(line) != std::string_view::npos) continue;
    reading.Read(line);
    const auto commands = reading.Commands();
    for (size_t c = 0; c < commands.size(); ++c) {
      const TCommandReading command = ReadCommand(reading, commands[c]);
      const auto key = [&] { return TKey{TKeySpace::Alias, names.Of(reading, *command.Name)}; };
      if (command.Kind == TCommandKind::AliasDefine || command.Kind == TCommandKind::AliasRemove)
        defined.Set(key(), command.Kind == TCommandKind::AliasDefine);
      else if ((command.Kind == TCommandKind::Assign || command.Kind == TCommandKind::Query) &&
               defined.Get(key()))
        runs.push_back({index, c});
    }
  }
  return runs;
}
