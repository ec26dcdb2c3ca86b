// The entries ticked at the last start, kept in the editor's state: the Run dialog ticks them
// again, and vostrel-cli run starts with them.
#pragma once

#include <string>
#include <string_view>

#include "core/run/URunParams.h"

// The ticked PWADs and arguments of choices, stored in the state file beside the settings (what
// else the file keeps stays); false when that file could not be written.
bool SaveLastStart(std::string_view stateFile, const TRunChoices& choices);
// The choices of the entries stored there, nothing typed and the configuration left empty;
// nothing ticked when none are stored.
TRunChoices LoadLastStart(std::string_view stateFile);
