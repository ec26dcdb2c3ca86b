// The choices of the last start, kept in the editor's state: what vostrel-cli run starts again.
#pragma once

#include <string>
#include <string_view>

#include "core/run/URunParams.h"

// The ticked PWADs and arguments and the Additional Arguments' lines of the start, stored in
// the state file beside the settings; false when that file could not be written.
bool SaveLastStart(std::string_view stateFile, const TRunChoices& choices);
// The choices stored there, the configuration left empty; nothing ticked when none are.
TRunChoices LoadLastStart(std::string_view stateFile);
