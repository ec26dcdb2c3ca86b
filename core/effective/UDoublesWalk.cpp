// The forward pass that finds the alias runs of a text.
#include "core/effective/UDoublesWalk.h"

#include "core/text/ULineReader.h"

// Commands are taken left to right, so Runs grows sorted by line, then command;
// TDoublesWalk::IsAliasRun pops from its back and relies on that order.
void TAliasRunFinder::Line(std::string_view line, size_t index) {
  if (MarkStart(line) != std::string_view::npos) return;
  Reading.Read(line);
  const auto commands = Reading.Commands();
  for (size_t c = 0; c < commands.size(); ++c) {
    const TCommandReading command = ReadCommand(Reading, commands[c]);
    const auto key = [&] { return TKey{TKeySpace::Alias, Names.Of(Reading, *command.Name)}; };
    if (command.Kind == TCommandKind::AliasDefine || command.Kind == TCommandKind::AliasRemove)
      Defined.Set(key(), command.Kind == TCommandKind::AliasDefine);
    else if ((command.Kind == TCommandKind::Assign || command.Kind == TCommandKind::Query) &&
             Defined.Get(key()))
      Runs.push_back({index, c});
  }
}

std::vector<TAliasRun> AliasRuns(std::string_view text) {
  TAliasRunFinder finder;
  TLineReader reader(text, TLineReader::TRules::LineAtRules);
  size_t index = 0;
  for (std::string_view line; reader.Next(line); ++index) finder.Line(line, index);
  // A local's member is not moved implicitly: without std::move the vector would be copied.
  return std::move(finder.Runs);
}
