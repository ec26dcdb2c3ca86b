// Executing a configuration as the server does, to tell what it ends up with: every line's
// commands in order, exec followed into files, aliases defined and run, flag variables folded
// into their flags words, and the server's complaints with the line that caused them.
#include "core/route/UValues.h"

#include <optional>

#include "core/route/URouteCfg.h"
#include "core/text/UCustomString.h"
#include "core/text/ULineReader.h"
#include "core/text/UServerFacts.h"
#include "core/text/UServerLine.h"
#include "core/text/UTxtFile.h"

namespace {

class TExecutor {
 public:
  TExecutor(std::string_view doomDir, const std::atomic<bool>* cancel)
      : DoomDir(doomDir), Cancel(cancel) {}

  void RunText(std::string_view text, const std::string& file, int depth) {
    TLineReader reader(text, TLineReader::TRules::EditorRules);
    TServerLine line;
    int number = 0;
    for (std::string_view bytes; reader.Next(bytes);) {
      if (Cancel && Cancel->load(std::memory_order_relaxed)) return;
      ++number;
      line.Read(bytes);
      for (const TServerCommand& command : line.Commands())
        RunCommand(line, command, {file, number, depth}, 0);
    }
  }

  TServerState State;

 private:
  // Where a command stands: the file and line that ran it, and how deep its file is.
  struct TPlace {
    const std::string& File;
    int Line;
    int Depth;
  };

  void Complain(const TPlace& place, std::string message) {
    State.Diagnostics.push_back({place.File, place.Line, std::move(message)});
  }

  // aliasDepth: 0 for a command of a file, n inside the n-th nested alias run.
  void RunCommand(const TServerLine& line, const TServerCommand& command, const TPlace& place,
                  int aliasDepth) {
    const TCommandReading reading = ReadCommand(line, command);
    const auto words = line.Words(command);
    switch (reading.Kind) {
      case TCommandKind::Exec:
        if (aliasDepth == 0)
          for (size_t i = 1; i < words.size(); ++i) Exec(line.Value(words[i]), place);
        return;
      case TCommandKind::Set:
        Assign(LowerAZ(line.Value(*reading.Name)), line.Value(*reading.Value));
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
        RunServerCommand(line, words);
        return;
      case TCommandKind::Assign:
      case TCommandKind::Query:
        break;
    }
    const std::string written = line.Value(words[0]);
    const std::string name = LowerAZ(written);
    if (const auto alias = State.Aliases.find(name); alias != State.Aliases.end()) {
      RunAlias(alias->second, place, aliasDepth + 1);
      return;
    }
    if (!IsServerVariable(name) && !State.Variables.count(name)) {
      Complain(place, "Unknown command \"" + written + "\"");
      return;
    }
    if (reading.Kind == TCommandKind::Assign) Assign(name, line.Value(*reading.Value));
  }

  // The map rotation's commands change the rotation; the server's other commands change
  // nothing that this view shows.
  void RunServerCommand(const TServerLine& line, std::span<const TServerWord> words) {
    if (line.NameIs(words[0], "addmap") && words.size() > 1)
      State.Maps.push_back(line.Value(words[1]));
    else if (line.NameIs(words[0], "clearmaplist"))
      State.Maps.clear();
  }

  void RunAlias(const std::string& commands, const TPlace& place, int aliasDepth) {
    if (aliasDepth > MaxAliasDepth) return;
    // The definition may change while it runs (an alias that redefines itself): run a copy.
    const std::string text = commands;
    TServerLine line;
    line.Read(text);
    for (const TServerCommand& command : line.Commands())
      RunCommand(line, command, place, aliasDepth);
  }

  void Exec(const std::string& argument, const TPlace& place) {
    // The work is bounded as the routing's is: by depth and by the bytes read.
    if (place.Depth >= MaxRouteDepth || BytesRead > MaxRoutingRead) return;
    const std::string path = AbsoluteCfgPath(argument, DoomDir);
    const std::optional<std::string> content = ReadRegularFile(path, MaxDocumentSize);
    if (!content) {
      Complain(place, "Could not open \"" + argument + "\"");
      return;
    }
    BytesRead += content->size();
    RunText(*content, path, place.Depth + 1);
  }

  // Sets a variable; a flags word takes the number, a flag variable its bit.
  void Assign(const std::string& name, const std::string& value) {
    if (const uint8_t word = FlagsWordNamed(name)) {
      State.FlagsWords[word] = static_cast<uint32_t>(ServerNumber(value));
      State.FlagsWordSet[word] = true;
    } else if (const std::optional<TFlagVariable> flag = FlagVariableNamed(name)) {
      uint32_t& bits = State.FlagsWords[flag->Word];
      bits = ServerNumber(value) != 0 ? (bits | flag->Bit) : (bits & ~flag->Bit);
      State.FlagsWordSet[flag->Word] = true;
    } else {
      State.Variables[name] = value;
    }
  }

  std::string DoomDir;
  const std::atomic<bool>* Cancel;
  size_t BytesRead = 0;
};

}  // namespace

TServerState ExecuteConfiguration(std::string_view text, std::string_view fileName,
                                  std::string_view doomDir, const std::atomic<bool>* cancel) {
  TExecutor executor(doomDir, cancel);
  executor.RunText(text, std::string(fileName), 1);
  return std::move(executor.State);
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
  for (const TDiagnostic& d : state.Diagnostics) text.append(DiagnosticLine(d)) += '\n';
  return text;
}
