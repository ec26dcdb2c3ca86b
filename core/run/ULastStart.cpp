// The last start's choices under three keys of the state file.
#include "core/run/ULastStart.h"

#include "core/settings/UState.h"

namespace {

constexpr std::string_view KeyPwads = "laststart.pwads";
constexpr std::string_view KeyArgs = "laststart.args";
constexpr std::string_view KeyLines = "laststart.lines";

}  // namespace

// Read, changed and written here rather than merged: a merge cannot empty a list, and a start
// with nothing ticked must forget the ticks of the one before.
bool SaveLastStart(std::string_view stateFile, const TRunChoices& choices) {
  TState state = LoadState(stateFile);
  bool storable = state.SetList(KeyPwads, choices.CheckedPwads);
  storable = state.SetList(KeyArgs, choices.CheckedArgs) && storable;
  storable = state.SetList(KeyLines, choices.AddArgLines) && storable;
  return storable && SaveState(stateFile, state);
}

TRunChoices LoadLastStart(std::string_view stateFile) {
  const TState state = LoadState(stateFile);
  TRunChoices choices;
  choices.CheckedPwads = state.GetList(KeyPwads);
  choices.CheckedArgs = state.GetList(KeyArgs);
  choices.AddArgLines = state.GetList(KeyLines);
  return choices;
}
