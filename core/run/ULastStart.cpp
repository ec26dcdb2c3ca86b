// The last start's ticks under two keys of the state file.
#include "core/run/ULastStart.h"

#include "core/settings/UState.h"

namespace {

constexpr std::string_view TickedPwadsKey = "run.pwads.ticked";
constexpr std::string_view TickedArgsKey = "run.args.ticked";

}  // namespace

// Read, changed and written here rather than merged: a merge cannot empty a list, and a start
// with nothing ticked must forget the ticks of the one before.
bool SaveLastStart(std::string_view stateFile, const TRunChoices& choices) {
  TState state = LoadState(stateFile);
  return state.SetList(TickedPwadsKey, choices.CheckedPwads) &&
         state.SetList(TickedArgsKey, choices.CheckedArgs) && SaveState(stateFile, state);
}

TRunChoices LoadLastStart(std::string_view stateFile) {
  const TState state = LoadState(stateFile);
  TRunChoices choices;
  choices.CheckedPwads = state.GetList(TickedPwadsKey);
  choices.CheckedArgs = state.GetList(TickedArgsKey);
  return choices;
}
